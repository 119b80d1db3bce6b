#pragma once
// One EPUB export running on a worker thread: the pane takes the snapshot on the
// main thread, starts the export and shows the status reports, which arrive on the
// main thread in order. Cancelling is an atomic request that the worker polls
// between steps; the last signal is always finished().

#include "book/EpubWriter.h"

#include <QObject>
#include <QThread>

#include <atomic>
#include <memory>

class EpubExport : public QObject {
    Q_OBJECT
public:
    EpubExport(EpubBook book, QString destination, QObject* parent = nullptr);
    ~EpubExport() override;  // cancels a running export and waits for its worker

    void start();
    void cancel() { m_cancel.store(true); }
    bool isRunning() const { return m_thread && m_thread->isRunning(); }

signals:
    void progress(const QString& statusKey, int percent);
    void finished(const EpubWriter::Result& result);

private:
    EpubBook m_book;
    QString m_destination;
    std::atomic_bool m_cancel{false};
    std::unique_ptr<QThread> m_thread;
};
