#pragma once
// The export queue as start-up sees it, until the queue itself is built: it keeps its
// delegate and never has a job running.
class BatchExportController;

class BatchExportDelegate {
public:
    virtual ~BatchExportDelegate() = default;
    // The queue started or stopped processing.
    virtual void updateBatchStatus(BatchExportController*) {}
    // A job was added to the queue.
    virtual void activeBatchWindow(BatchExportController*) {}
};

class BatchExportController {
public:
    // Kept, not owned.
    void setDelegate(BatchExportDelegate* delegate) { m_delegate = delegate; }
    BatchExportDelegate* delegate() const { return m_delegate; }
    bool isProcessing() const { return false; }
    int currentProcessingPercent() const { return 0; }
    void stopAllJobs() {}

private:
    BatchExportDelegate* m_delegate = nullptr;
};
