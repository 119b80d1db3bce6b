#pragma once
// Generating the EPUB book from the pane: the start-up checks (a cover is needed), the
// save panel with the proposed name, then the export sheet (status, progress, Cancel)
// while the book is written on a worker from a snapshot taken here. The sheet is modal
// for the pane's window, so the book does not change while it is written; the previous
// file at the destination stays until the new book is complete.
#include "book/EpubWriter.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class BookFolder;
class EpubExport;
class QDialog;
class QLabel;
class ZTMButton;
class ZTProgressIndicator;

class BookExportController : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<bool(const QString& title, const QString& message, bool showCancel)> alert;
        std::function<QString(const QString& message, const QString& folder, const QString& proposedName)> chooseSavePath;
        std::function<void()> openCoverPanel;  // after the missing-cover alert
    };
    BookExportController(QWidget* window, Hooks hooks, QObject* parent = nullptr);
    ~BookExportController() override;

    // Runs the whole road for `book`; answers at once, the export goes on behind the sheet.
    void generate(const BookFolder& book);
    void cancelGenerationAction();
    bool isRunning() const;

    // The name offered in the save panel: "<title>.epub", else the untitled name.
    static QString proposedName(const BookFolder& book);

    QDialog* sheet() const { return mBookExportPanel; }
    QLabel* statusField() const { return mBookExportStatusField; }
    ZTProgressIndicator* progressView() const { return mBookExportProgressView; }
    ZTMButton* cancelButton() const { return mBookExportCancelBtn; }

signals:
    // The export ended (finished, cancelled or failed); the sheet is gone.
    void exportEnded(const EpubWriter::Result& result, const QString& destination);

private:
    void buildSheet();
    void assignAttributeString(const QString& status, int percent);
    void sheetDidEnd(const EpubWriter::Result& result);

    QPointer<QWidget> m_window;
    Hooks m_hooks;
    std::unique_ptr<EpubExport> m_export;
    QString m_destination;
    QDialog* mBookExportPanel = nullptr;
    QLabel* mBookExportTitleMsgField = nullptr;
    QLabel* mBookExportStatusField = nullptr;
    ZTProgressIndicator* mBookExportProgressView = nullptr;
    ZTMButton* mBookExportCancelBtn = nullptr;
};
