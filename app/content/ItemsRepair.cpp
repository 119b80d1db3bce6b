// Repair of the movie the workspace shows: a movie whose file has moved is found again
// (the user picks the file, and it is taken only when it holds the same movie), and a
// movie whose subtitles cannot be read gets another text encoding.
#include "app/content/ItemsDataSource.h"
#include "platform/DialogStart.h"
#include "platform/FilePanel.h"
#include "platform/Workers.h"

#include "library/BrowserDataSource.h"
#include "views/ImageBrowserView.h"
#include "library/ImportMovie.h"
#include "app/content/ItemsModel.h"
#include "platform/media/MediaFile.h"
#include "platform/PathPresence.h"
#include "platform/StandardPaths.h"
#include "subtitles/ZTSubTitle.h"
#include "utilities/PlaybackDefaults.h"
#include "views/ZTAlertWindow.h"
#include "app/content/ZTCollectionViewItem.h"
#include "utilities/ZTFunctions.h"
#include "utilities/ZTMovieFunctions.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>

namespace {

// What the check of a chosen file found.
enum RelocationOutcome { NotAMovie = 0, OtherMovie = 1, SameMovie = 2 };

// The missing movie view's Search button, while that view is shown.
QPushButton* searchButtonOf(QWidget* view)
{
    return view ? view->findChild<QPushButton*>(QStringLiteral("movieSearchButton")) : nullptr;
}

// The facts of the missing movie as its record holds them: plain values, so the check
// can run away from the main thread without touching the library.
struct StoredFacts {
    int width = 0;
    int height = 0;
    float duration = 0;
    QString format;
    bool hasSize = false;
    long long size = 0;
};

// Opens the chosen file and compares it with the record's facts, computed the way the
// import computed them (so a file the import made the record from always matches).
RelocationOutcome checkMovieFile(const QString& path, const StoredFacts& stored)
{
    const std::unique_ptr<MediaFile> movie = MediaFile::open(path);
    if (!movie || !movie->hasVideo())
        return NotAMovie;
    const Value facts = ImportMovie::movieFacts(*movie);
    const bool same = stored.width == facts.value(QStringLiteral("Width")).toInt() &&
                      stored.height == facts.value(QStringLiteral("Height")).toInt() &&
                      stored.duration == float(facts.value(QStringLiteral("Duration")).toDouble()) &&
                      stored.format == facts.value(QStringLiteral("Format")).toString() && stored.hasSize &&
                      stored.size == facts.value(QStringLiteral("Size")).toInt64();
    return same ? SameMovie : OtherMovie;
}

QString defaultChooseMovieFile(const QString& message, const QString& extension, const QString& startFolder)
{
    FilePanel panel(QApplication::activeWindow(), message, startFolder);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setOption(QFileDialog::ReadOnly, true);  // no new folders
    panel->setLabelText(QFileDialog::Accept, ZTLocalizedString("Choose"));
    if (!extension.isEmpty()) {
        // The filter is named as the import chooser names its own; the prompt is the title.
        QStringList patterns{QStringLiteral("*.") + extension.toLower()};
        if (extension.toUpper() != extension.toLower())
            patterns << QStringLiteral("*.") + extension.toUpper();
        panel->setNameFilter(QStringLiteral("%1 (%2)").arg(ZTLocalizedString("MovieFilesFilter"), patterns.join(QLatin1Char(' '))));
    }
    if (panel.exec() != QDialog::Accepted || panel->selectedFiles().isEmpty())
        return {};
    return panel->selectedFiles().first();
}

QPushButton* taggedButton(const QString& title, const QString& name, int tag)
{
    auto* b = new QPushButton(title);
    b->setObjectName(name);
    b->setProperty("tag", tag);
    return b;
}

}  // namespace

QStringList ItemsDataSource::checkAcceptableQTFormatList()
{
    return ZTCheckQuickTimeFormatList();
}

void ItemsDataSource::runRepairAlert(const QString& message)
{
    const QString title = ZTLocalizedString("Alert");
    if (m_repairHooks.alert) {
        m_repairHooks.alert(title, message);
        return;
    }
    ZTAlertWindow::runNotice(title, message);
}

// ---- the missing movie ----

QWidget* ItemsDataSource::makeMissingMovieButtons(bool silent)
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    QList<QPushButton*> buttons;
    // A movie whose drive did not answer may only be asleep: its drive is asked again first.
    if (silent)
        buttons << taggedButton(ZTLocalizedString("LookAgain"), QStringLiteral("movieLookAgainButton"), 2);
    QPushButton* search = taggedButton(ZTLocalizedString("Search"), QStringLiteral("movieSearchButton"), 1);
    // A file being checked cannot be searched for twice.
    search->setEnabled(!m_relocatingItem);
    buttons << search << taggedButton(ZTLocalizedString("MissingRemove"), QStringLiteral("movieRemoveButton"), 0);
    for (QPushButton* b : std::as_const(buttons)) {
        const int tag = b->property("tag").toInt();
        connect(b, &QPushButton::clicked, this, [this, tag] { controlMissingMovieAction(tag); });
        row->addWidget(b);
    }
    return box;
}

bool ItemsDataSource::movieDriveIsSilent(const ZTItem& item) const
{
    for (int r = 0; r < m_items.size(); ++r)
        if (m_items[r].itemDict().sameObject(item.itemDict()))
            return m_model->moviePresence(r) == ItemsModel::Presence::Silent;
    return false;
}

void ItemsDataSource::lookAgainAction()
{
    QWidget* view = currentWorkspaceView();
    const QList<ZTItem> sel = selectedItems();
    auto* button = view ? view->findChild<QPushButton*>(QStringLiteral("movieLookAgainButton")) : nullptr;
    if (sel.size() != 1 || !button)
        return;
    button->setEnabled(false);
    const QString path = StandardPaths::expandTilde(sel.first().moviePath());
    // Asked off the main thread, as the grid asks; the answer goes with the view.
    PathPresence::ask({path}, view, [this, view](const QHash<QString, PathPresence::Found>& found) {
        // The grid's badge follows; a movie there now replaces this view at once.
        m_model->takeAnswers(found);
        // Still this view: shown again with what the drive said now (gone, or still silent).
        if (currentWorkspaceView() == view)
            selectionDidChange();
    }, ItemsModel::answerLimit());
}

void ItemsDataSource::controlMissingMovieAction(int tag)
{
    if (tag == 2) {
        lookAgainAction();
        return;
    }
    if (tag != 1) {
        deleteItemAction();  // asks, then removes the selected movies
        return;
    }
    const QList<ZTItem> sel = selectedItems();
    if (sel.isEmpty() || m_relocatingItem)
        return;
    const ZTItem item = sel.first();
    const QFileInfo stored(item.moviePath());
    const QString message = ZTLocalizedString("SearchQuickTimeFile").arg(stored.fileName());
    const auto& choose = m_repairHooks.chooseMovieFile ? m_repairHooks.chooseMovieFile : defaultChooseMovieFile;
    // The panel lists its folder on this thread: the movie's folder once its drive has
    // answered, else the home folder.
    const QString chosen = choose(message, stored.suffix(), DialogStart::folder(stored.absolutePath()));
    if (chosen.isEmpty())
        return;
    if (!checkAcceptableQTFormatList().contains(QFileInfo(chosen).suffix().toLower())) {
        relocationChecked(chosen, NotAMovie);
        return;
    }
    // Opening a movie can take a while (a large file, a slow disk): the check runs on a
    // worker, with the record's facts as plain values.
    StoredFacts facts;
    facts.width = item.width();
    facts.height = item.height();
    facts.duration = item.duration();
    facts.format = item.format();
    const Value size = item.size();
    facts.hasSize = size.isNumber();
    facts.size = size.toInt64();
    m_relocatingItem = item;
    if (auto* search = searchButtonOf(currentWorkspaceView()))
        search->setEnabled(false);
    QPointer<ItemsDataSource> self(this);
    Workers::pool()->start([self, chosen, facts] {
        const int outcome = checkMovieFile(chosen, facts);
        QMetaObject::invokeMethod(
            self, [self, chosen, outcome] {
                if (self)
                    self->relocationChecked(chosen, outcome);
            },
            Qt::QueuedConnection);
    });
}

void ItemsDataSource::relocationChecked(const QString& chosen, int outcome)
{
    const std::optional<ZTItem> item = std::exchange(m_relocatingItem, std::nullopt);
    if (auto* search = searchButtonOf(currentWorkspaceView()))
        search->setEnabled(true);
    if (outcome == NotAMovie) {
        runRepairAlert(ZTLocalizedString("InvalidQuickTimeFormat").arg(QFileInfo(chosen).fileName()));
        emit movieRelocationChecked(false);
        return;
    }
    if (outcome != SameMovie || !item) {
        runRepairAlert(ZTLocalizedString("RelocatedOriginalFailedMsg"));
        emit movieRelocationChecked(false);
        return;
    }
    Value record = item->itemDict();
    const QString oldBaseName = item->name();
    record.set(QStringLiteral("MoviePath"), Value(StandardPaths::abbreviateWithTilde(QFileInfo(chosen).absoluteFilePath())));
    // The title is the user's: it follows the file only while it was the file's name
    // (as the import sets it), never replacing one the user or a lookup gave.
    if (item->itemName() == oldBaseName)
        record.set(QStringLiteral("Name"), Value(QFileInfo(chosen).completeBaseName()));
    if (m_delegate)
        m_delegate->saveLibrary();
    // Shown again from the start: the pane replaces the missing-movie view with the movie.
    int row = -1;
    for (int i = 0; i < m_items.size() && row < 0; ++i)
        if (m_items[i].itemDict().sameObject(record))
            row = i;
    if (row >= 0) {
        m_model->itemChanged(row, true);
        m_grid->setSelectionIndexes({}, false);
        m_grid->setSelectionIndexes({row}, false);
    }
    emit movieRelocationChecked(true);
}

// ---- the subtitle encoding ----

QWidget* ItemsDataSource::makeEncodingChoice(const ZTItem& item)
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* popup = new QComboBox;
    popup->setObjectName(QStringLiteral("encodingPopupButton"));
    // The subtitle encodings as everywhere else they are offered, the IANA name as data.
    for (const auto& [title, iana] : ZTCollectionViewItem::textEncodingMenu())
        popup->addItem(title, iana);
    m_encodingPopup = popup;
    // The recorded encoding gave nothing: the one the file beside the movie reads in is
    // proposed, as wherever else an encoding is asked for.
    const QString file = ZTSubTitle::fileBesideMovie(item.moviePath());
    changeTextEncoding(ZTSubTitle::proposedEncoding(file, item.encodingType(), PlaybackDefaults::subtitleEncoding())
                           .value_or(item.encodingType()));
    connect(popup, &QComboBox::activated, this, [this, popup](int index) {
        changeTextEncoding(popup->itemData(index).toString());
    });
    row->addWidget(popup, 1);
    QPushButton* cancel = taggedButton(ZTLocalizedString("Cancel"), QStringLiteral("encodingCancelButton"), 0);
    QPushButton* save = taggedButton(ZTLocalizedString("Save"), QStringLiteral("encodingOKButton"), 1);
    save->setDefault(true);
    for (QPushButton* b : {cancel, save}) {
        const int tag = b->property("tag").toInt();
        connect(b, &QPushButton::clicked, this, [this, tag] { changeEncodingAction(tag); });
        row->addWidget(b);
    }
    return box;
}

void ItemsDataSource::changeTextEncoding(const QString& ianaName)
{
    if (!m_encodingPopup)
        return;
    const int index = m_encodingPopup->findData(ianaName);
    if (index >= 0)
        m_encodingPopup->setCurrentIndex(index);
}

void ItemsDataSource::changeEncodingAction(int tag)
{
    if (tag != 1) {
        m_grid->setSelectionIndexes({}, false);  // nothing is stored
        return;
    }
    const QVector<int> rows = m_grid->selectionIndexes();
    if (rows.isEmpty() || rows.first() < 0 || rows.first() >= m_items.size() || !m_encodingPopup)
        return;
    const QString iana = m_encodingPopup->currentData().toString();
    if (iana.isEmpty())
        return;
    const int row = rows.first();
    ZTItem item = m_items[row];
    item.setEncodingType(iana);
    if (m_delegate)
        m_delegate->saveLibrary();
    m_model->itemChanged(row, false);
    m_grid->setSelectionIndexes({}, false);
    m_grid->setSelectionIndexes({row}, false);
    clickToPlayAction();  // the movie opens again, now in the new encoding
}

QComboBox* ItemsDataSource::encodingPopupButton() const
{
    return m_encodingPopup;
}
