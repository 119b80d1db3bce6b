/*
 * Drives an EPUB export of one book folder from a window. generate checks for a cover, asks for a
 * save path through a hook, snapshots the book and starts an EpubExport worker while a
 * window-modal sheet shows its progress. Progress signals update the sheet's status label and bar,
 * and both the Cancel button and a rejected sheet ask the worker to cancel. When finished arrives,
 * sheetDidEnd hides the sheet, reports a failure or left-out pictures through the alert hook and
 * emits exportEnded. generate ignores new requests while an export runs, and the sheet is built
 * once and reused.
 */
#include "book/BookExportController.h"

#include "book/BookFolder.h"
#include "book/EpubExport.h"

#include "platform/Plist.h"
#include "utilities/ZTFunctions.h"
#include "controls/ZTMButton.h"
#include "controls/ZTProgressIndicator.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QStandardPaths>
#include <QVBoxLayout>

// The hooks are optional callbacks; each use below checks its hook first, so a missing hook skips
// that step.
BookExportController::BookExportController(QWidget* window, Hooks hooks, QObject* parent)
    : QObject(parent), m_window(window), m_hooks(std::move(hooks)) {}

BookExportController::~BookExportController() {
    // Ending a running export waits for its worker (it stops at its next step).
    m_export.reset();
    // The sheet is deleted here because its Qt parent is the window, not this controller.
    delete mBookExportPanel;
}

// False before any export and once sheetDidEnd has handed the export off; otherwise the export
// object answers.
bool BookExportController::isRunning() const { return m_export && m_export->isRunning(); }

QString BookExportController::proposedName(const BookFolder& book) {
    // An unreadable metadata file and a blank title both lead to the localized untitled name; the
    // title "A/B" becomes "A-B.epub".
    const QString title = book.metadataReadable() ? book.metadata()["title"].toString().trimmed() : QString();
    // A title is a name, not a path: separators would send the file elsewhere.
    QString name = title;
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    return name.isEmpty() ? ZTLocalizedString("UntitledEpub") : name + QStringLiteral(".epub");
}

void BookExportController::buildSheet() {
    // The sheet is built on the first export; later exports reuse the same widgets and only reset
    // their state.
    if (mBookExportPanel)
        return;
    mBookExportPanel = new QDialog(m_window, Qt::Sheet);
    mBookExportPanel->setObjectName(QStringLiteral("bookExportPanel"));
    mBookExportPanel->setWindowModality(Qt::WindowModal);
    mBookExportPanel->setWindowTitle(ZTLocalizedString("GeneratingEPUB"));
    auto* column = new QVBoxLayout(mBookExportPanel);
    mBookExportTitleMsgField = new QLabel(ZTLocalizedString("GeneratingEPUB"), mBookExportPanel);
    mBookExportTitleMsgField->setTextFormat(Qt::PlainText);
    QFont bold = mBookExportTitleMsgField->font();
    bold.setPixelSize(11);
    bold.setBold(true);
    mBookExportTitleMsgField->setFont(bold);
    mBookExportStatusField = new QLabel(mBookExportPanel);
    mBookExportStatusField->setObjectName(QStringLiteral("bookExportStatusField"));
    mBookExportStatusField->setTextFormat(Qt::PlainText);
    QFont small = mBookExportStatusField->font();
    small.setPixelSize(10);
    mBookExportStatusField->setFont(small);
    mBookExportProgressView = new ZTProgressIndicator(mBookExportPanel);
    mBookExportProgressView->setObjectName(QStringLiteral("bookExportProgress"));
    mBookExportProgressView->setMinimumWidth(320);
    mBookExportCancelBtn = new ZTMButton(mBookExportPanel);
    mBookExportCancelBtn->setObjectName(QStringLiteral("bookExportCancelButton"));
    mBookExportCancelBtn->setPosition(3, false);
    mBookExportCancelBtn->setTitle(ZTLocalizedString("Cancel"));
    connect(mBookExportCancelBtn, &QAbstractButton::clicked, this, &BookExportController::cancelGenerationAction);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(mBookExportCancelBtn);
    column->addWidget(mBookExportTitleMsgField);
    column->addWidget(mBookExportStatusField);
    column->addWidget(mBookExportProgressView);
    column->addLayout(buttons);
    // Closing the sheet from the window manager is a cancel, not a way around it.
    connect(mBookExportPanel, &QDialog::rejected, this, &BookExportController::cancelGenerationAction);
}

void BookExportController::generate(const BookFolder& book) {
    if (isRunning())
        return;
    // Without a cover file nothing starts: the user is alerted and offered the cover panel
    // instead.
    if (!QFileInfo::exists(book.coverPath())) {
        if (m_hooks.alert)
            m_hooks.alert(ZTLocalizedString("Alert"), ZTLocalizedString("NoCoverImage"), false);
        if (m_hooks.openCoverPanel)
            m_hooks.openCoverPanel();
        return;
    }
    // The panel asks the folder's drive before it starts there (the desktop folder may lie
    // on a share that sleeps): nothing is asked of it here.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Falls back to the home folder when the platform reports no desktop location.
    if (folder.isEmpty())
        folder = QDir::homePath();
    const QString chosen = m_hooks.chooseSavePath ? m_hooks.chooseSavePath(ZTLocalizedString("ChooseSaveLocation"), folder, proposedName(book))
                                                  : QString();
    if (chosen.isEmpty())
        return;
    // The export writes to the path EpubWriter derives from the chosen one, and exportEnded later
    // reports that same path.
    m_destination = EpubWriter::destinationFor(chosen);
    // The snapshot: the worker never reads the pane or the live page list.
    EpubBook snapshot = EpubBook::fromFolder(book, ZTLocalizedString("Untitled"));

    buildSheet();
    // Each start re-enables Cancel and clears the status text and progress to 0 before the first
    // progress signal.
    mBookExportCancelBtn->setEnabled(true);
    assignAttributeString(QString(), 0);
    m_export = std::make_unique<EpubExport>(std::move(snapshot), m_destination);
    connect(m_export.get(), &EpubExport::progress, this, [this](const QString& key, int percent) {
        // Once the archive is being put together there is nothing left to cancel.
        if (percent >= 95)
            mBookExportCancelBtn->setEnabled(false);
        assignAttributeString(ZTLocalizedString(key), percent);
    });
    // Both signals are connected before start(), so no progress or finished signal can arrive
    // unheard.
    connect(m_export.get(), &EpubExport::finished, this, &BookExportController::sheetDidEnd);
    mBookExportPanel->show();
    m_export->start();
}

void BookExportController::assignAttributeString(const QString& status, int percent) {
    mBookExportStatusField->setText(status);
    mBookExportProgressView->setDoubleValue(percent);
}

void BookExportController::cancelGenerationAction() {
    if (m_export)
        m_export->cancel();
}

void BookExportController::sheetDidEnd(const EpubWriter::Result& result) {
    // The worker has ended once finished() arrives; the export goes on the next turn.
    if (m_export)
        m_export.release()->deleteLater();
    if (mBookExportPanel) {
        mBookExportPanel->hide();
        mBookExportCancelBtn->setEnabled(true);
        assignAttributeString(QString(), 0);
    }
    // A failure adds its error text under the generic message; a finished export with warnings
    // lists them one per line; any other outcome, or a finished export without warnings, shows no
    // alert.
    if (result.outcome == EpubWriter::Outcome::Failed && m_hooks.alert)
        m_hooks.alert(ZTLocalizedString("Alert"), ZTLocalizedString("BookGeneratingErr") + QStringLiteral("\n") + result.error, false);
    else if (result.outcome == EpubWriter::Outcome::Finished && !result.warnings.isEmpty() && m_hooks.alert)
        m_hooks.alert(ZTLocalizedString("Alert"), ZTLocalizedString("BookPicturesLeftOut").arg(result.warnings.join(QLatin1Char('\n'))), false);
    // Emitted for every outcome, after the sheet is hidden and any alert hook call has returned.
    emit exportEnded(result, m_destination);
}
