/*
 * Runs the trailer pane's two page commands over one trailer folder. Both first refuse a page
 * whose custom element is not well-formed, then have TrailerPageWriter write the page with the
 * movie facts read once in the constructor. The preview adds the sample movie and opens the page.
 * Publishing first checks the poster and the cut, asks for a folder, and then queues the movie's
 * conversion into that folder. Each question to the user, and opening the page, goes through the
 * environment's function when one is set, and through the real alert window, save panel or desktop
 * otherwise.
 */
#include "trailer/TrailerPagePublisher.h"

#include "platform/FilePanel.h"
#include "platform/graphics/BundleResources.h"
#include "project/ExportJobList.h"
#include "trailer/TrailerFolder.h"
#include "trailer/TrailerPageWriter.h"
#include "views/ZTAlertWindow.h"
#include "utilities/ZTFunctions.h"
#include "utilities/ZTMovieFunctions.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QRadioButton>
#include <QStandardPaths>
#include <QVBoxLayout>

TrailerPagePublisher::TrailerPagePublisher(const TrailerFolder& folder, Environment environment)
    : m_folder(folder), m_env(std::move(environment)) {
    // m_facts is set only here, so both actions use the movie's facts as they stood when the
    // publisher was made.
    const ZTItem item = folder.item();
    m_facts = TrailerPageMarkup::MovieFacts::fromItem(&item);
}

bool TrailerPagePublisher::alert(const QString& message, bool showCancel) const {
    // When a test supplies its own alert, the real alert window never opens; either way the answer
    // is true for OK.
    if (m_env.alert) return m_env.alert(ZTLocalizedString("Alert"), message, showCancel);
    return ZTAlertWindow::runQuestion(ZTLocalizedString("Alert"), message, showCancel);
}

// Any row other than 1 or 2 gives the large preset 13, including -1, which QButtonGroup::checkedId
// answers when no row is checked.
int TrailerPagePublisher::exportIndexForRow(int row) {
    switch (row) {
    case 1: return 14;
    case 2: return 15;
    default: return 13;
    }
}

QString TrailerPagePublisher::previewPath(const TrailerFolder& folder) {
    return QDir(folder.item().trailerPath()).filePath(QStringLiteral("Preview"));
}

bool TrailerPagePublisher::refuseMalformedCustomElement() const {
    QString error;
    // n is the 1-based position of the first malformed custom element among all elements, or 0
    // when there is none; if the third element is malformed, n is 3 and the message names 3.
    const int n = TrailerPageWriter::malformedCustomElement(m_folder.elements(), &error);
    if (n) alert(ZTLocalizedString("PageCustomHTMLErr").arg(QString::number(n), error));
    return n != 0;
}

bool TrailerPagePublisher::previewAction() {
    if (refuseMalformedCustomElement()) return false;
    const QString path = previewPath(m_folder);
    QString error;
    const QString sample = BundleResources::pathForResource(QStringLiteral("trailer"), QStringLiteral("mov"));
    // The page is written before the sample is looked up, so when the sample is missing the
    // Preview folder already holds the new page and the action still reports failure.
    bool ok = TrailerPageWriter::generateHTMLInPath(m_folder, m_facts, path, &error);
    if (ok && sample.isEmpty()) {
        error = QStringLiteral("the sample movie is missing from the program");
        ok = false;
    }
    // The sample goes in as trailer.mov beside index.html, replacing any earlier copy.
    if (ok) ok = TrailerPageWriter::copyReplacing(sample, QDir(path).filePath(QStringLiteral("trailer.mov")), &error);
    if (!ok) {
        alert(ZTLocalizedString("PagePreviewErr").arg(error));
        return false;
    }
    const QUrl page = QUrl::fromLocalFile(QDir(path).filePath(QStringLiteral("index.html")));
    // The opener's result is ignored: the preview counts as done once it is written.
    if (m_env.openUrl) m_env.openUrl(page);
    else ZTOpenWithDesktop(page);
    return true;
}

QString TrailerPagePublisher::publishAction() {
    // The poster must be a picture, and the cut must hold something to convert.
    const QString poster = QDir(m_folder.item().trailerPath()).filePath(QStringLiteral("poster.png"));
    // The same composition is checked here and later handed to the export request, so the two
    // cannot differ.
    const MovieComposition edit = m_folder.composition();
    if (!QFileInfo(poster).isFile() || !QImageReader(poster).canRead() || edit.duration() <= 0) {
        alert(ZTLocalizedString("PublishError"));
        return QString();
    }
    if (refuseMalformedCustomElement()) return QString();
    QString error;

    const ZTItem item = m_folder.item();
    const QString name = TrailerPageWriter::folderNameForTitle(item.itemName(), item.name());
    const std::optional<Choice> choice =
        m_env.choosePublishLocation ? m_env.choosePublishLocation(name) : runSavePanel(nullptr, name);
    // A cancel or an empty answer returns quietly, without an alert.
    if (!choice || choice->path.isEmpty()) return QString();
    // A relative answer is made absolute against the current directory before any check uses it.
    const QString path = QFileInfo(choice->path).absoluteFilePath();

    // An existing file at the chosen path is refused before anything is asked or created.
    if (QFileInfo(path).exists() && !QFileInfo(path).isDir()) {
        alert(ZTLocalizedString("PageFolderIsFile").arg(path));
        return QString();
    }
    // Only a folder that is not empty and has no index.html of ours needs confirmation; Cancel
    // makes the alert answer false, and nothing is written.
    if (TrailerPageWriter::needsConfirmation(path) && !alert(ZTLocalizedString("PageFolderNotOurs").arg(path), true))
        return QString();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(path)) {
        alert(ZTLocalizedString("FileSaveErr"));
        return QString();
    }
    if (!TrailerPageWriter::generateHTMLInPath(m_folder, m_facts, path, &error)) {
        alert(ZTLocalizedString("PageWriteErr").arg(path, error));
        return QString();
    }

    ExportJobList::TrailerExport request;
    request.edit = edit;
    request.destinationFolder = path;
    request.exportIndex = exportIndexForRow(choice->sizeRow);
    request.movieName = item.name();
    const QString job = ExportJobList::trailerExportAction(request);
    // An empty job path means the job could not be queued; the message names the application
    // support folder.
    if (job.isEmpty())
        alert(ZTLocalizedString("PageJobWriteErr").arg(ZTDefaultAppSupportFolder()));
    return job;
}

std::optional<TrailerPagePublisher::Choice> TrailerPagePublisher::runSavePanel(QWidget* parent, const QString& suggestedName) {
    // In the documents folder once its drive has answered.
    FilePanel panel(parent, ZTLocalizedString("ChoosePublishLocation"),
                    QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // Our own panel: the desktop's cannot take the size rows below it.
    panel->setOption(QFileDialog::DontUseNativeDialog);
    // Writing into a folder that is not a page of ours is asked about afterwards.
    panel->setOption(QFileDialog::DontConfirmOverwrite);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    panel->setLabelText(QFileDialog::FileName, ZTLocalizedString("PublishAs"));
    panel->selectFile(suggestedName);

    // The accessory, its layout and the button group are children of the dialog, so they are
    // deleted along with it.
    auto* accessory = new QWidget(panel.panel());
    accessory->setObjectName(QStringLiteral("publishAccessoryView"));
    auto* column = new QVBoxLayout(accessory);
    auto* sizeField = new QLabel(ZTLocalizedString("SizeToPublish"), accessory);
    sizeField->setTextFormat(Qt::PlainText);
    column->addWidget(sizeField);
    auto* rows = new QButtonGroup(accessory);
    int id = 0;
    for (const char* key : {"weblargedesc", "webmediumdesc", "websmalldesc"}) {
        auto* row = new QRadioButton(ZTLocalizedString(key), accessory);
        row->setObjectName(QStringLiteral("publishSizeRow%1").arg(id));
        rows->addButton(row, id++);
        column->addWidget(row);
    }
    // Row 0 starts checked, so if the user changes nothing the answer is the large size.
    rows->button(0)->setChecked(true);
    // When the panel's layout is not a grid, the rows are never placed and the answer stays at row
    // 0.
    if (auto* grid = qobject_cast<QGridLayout*>(panel->layout())) grid->addWidget(accessory, grid->rowCount(), 0, 1, -1);

    // Only the first selected path is used as the page's folder.
    if (panel.exec() != QDialog::Accepted || panel->selectedFiles().isEmpty()) return std::nullopt;
    return Choice{panel->selectedFiles().constFirst(), rows->checkedId()};
}
