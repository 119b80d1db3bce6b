#include "app/content/ContentWorkspace.h"

#include "app/BrowserController.h"
#include "app/content/ContentTexts.h"
#include "app/content/ItemsDataSource.h"
#include "app/content/ItemsDragDrop.h"
#include "app/content/ItemsModel.h"
#include "app/content/ZTCollectionKeywordViewItem.h"
#include "app/content/ZTCollectionViewItem.h"
#include "controls/SearchField.h"
#include "controls/ZTMButton.h"
#include "library/BrowserDataSource.h"
#include "platform/NotificationCenter.h"
#include "platform/PathPresence.h"
#include "platform/player/DriveReading.h"
#include "project/MovieProjectViewController.h"
#include "trailer/MovieTrailerViewController.h"
#include "platform/Plist.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/NamedImage.h"
#include "utilities/ZTFunctions.h"
#include "utilities/ZTNotifications.h"
#include "views/ImageBrowserView.h"
#include "views/ZTCollectionView.h"
#include "views/ZTImageView.h"
#include "views/ZTPathNavView.h"
#include "views/ZTPlainLabel.h"
#include "views/ZTTransitionImageView.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <string_view>

namespace {

QLabel* whiteLabel(const QString& text, int pixelSize, bool bold)
{
    QLabel* l = ZTPlainLabel(text, nullptr);
    QFont f = l->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(pal);
    return l;
}

QWidget* darkPanel(const QString& name)
{
    auto* w = new QWidget;
    w->setObjectName(name);
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Colors::white(0.15));
    pal.setColor(QPalette::WindowText, Qt::white);
    w->setPalette(pal);
    return w;
}

// A poster or other picture shown at most `side` large; null when unreadable.
QPixmap loadPicture(const QString& path, int side)
{
    if (path.isEmpty())
        return {};
    QImage img = ThumbnailCache::decodeImageFile(path, side);
    return img.isNull() ? QPixmap() : QPixmap::fromImage(img);
}

// A poster drawn by the image view (orientation, resolution, frame, HD badge); a
// picture that cannot be read shows the program's no-poster picture instead (none
// while the picture is still being read).
class PosterView : public ZTImageView {
public:
    PosterView()
    {
        connect(this, &ZTImageView::imageChanged, this, [this] { setProperty("fallback", isFallback()); });
    }
    void setImagePath(const QString& path)
    {
        ZTImageView::setImagePath(path);
        setProperty("fallback", isFallback());
    }
    bool isFallback() const { return !isLoading() && currentCGImage().isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (!isFallback()) {
            ZTImageView::paintEvent(event);
            return;
        }
        const QImage img = fallbackThumbnail();
        if (img.isNull())
            return;
        QPainter p(this);
        const QSize size = img.size().scaled(rect().size() - QSize(20, 20), Qt::KeepAspectRatio).boundedTo(img.size() * 2);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size), img);
    }
};

}  // namespace

QPixmap namedPicture(const QString& name, int side)
{
    const Image img = NamedImage::image(name);
    if (img.isNull())
        return {};
    return QPixmap::fromImage(img.toImage(img.size().toSize().scaled(side, side, Qt::KeepAspectRatio)));
}

// The image shown for a movie without a readable poster.
QImage fallbackThumbnail()
{
    static const QImage img = [] {
        const Image named = NamedImage::image(QStringLiteral("no_poster"));
        return named.isNull() ? QImage() : named.toImage(QSize(140, 140));
    }();
    return img;
}

WorkspaceView workspaceFor(std::optional<NodeType> type, int count, bool movieExists)
{
    if (count == 0)
        return WorkspaceView::Empty;
    if (!isKnownNodeType(type))
        return count == 1 && type ? WorkspaceView::MissingMovie : WorkspaceView::Unchanged;
    switch (*type) {
    case NodeType::Folder:
        return count == 1 ? WorkspaceView::Movie : WorkspaceView::MultipleSelection;
    case NodeType::Project: case NodeType::SmartFolder:
        if (count > 1)
            return WorkspaceView::MultipleSelection;
        return movieExists ? WorkspaceView::Movie : WorkspaceView::MissingMovie;
    case NodeType::Book:
        return WorkspaceView::Book;
    case NodeType::Playlist:
        return count > 1 || movieExists ? WorkspaceView::Playlist : WorkspaceView::MissingMovie;
    case NodeType::Trailer:
        return count > 1 || movieExists ? WorkspaceView::Trailer : WorkspaceView::MissingMovie;
    }
    return WorkspaceView::Unchanged;
}

ContentWorkspace::ContentWorkspace(ItemsDataSource& pane) : m_pane(pane) {}

ContentWorkspace::~ContentWorkspace() = default;

void ContentWorkspace::buildWidget()
{
    m_workspace = new QWidget;
    m_workspace->setObjectName(QStringLiteral("workspaceView"));
    m_workspaceLayout = new QVBoxLayout(m_workspace);
    m_workspaceLayout->setContentsMargins(0, 0, 0, 0);
    m_workspaceLayout->setSpacing(0);
    m_workspace->setAutoFillBackground(true);
    QPalette wp = m_workspace->palette();
    wp.setColor(QPalette::Window, Colors::white(0.15));
    m_workspace->setPalette(wp);
}

void ContentWorkspace::closePanesForTeardown()
{
    m_project.reset();
    m_playlist.reset();
    m_trailer.reset();
    m_book.reset();
}

void ContentWorkspace::transport(TransportCommand command)
{
    if (m_project)
        m_project->transport(command);
    if (m_playlist)
        m_playlist->transport(command);
    if (m_trailer && command == TransportCommand::GotoBegin)
        m_trailer->gotoBeginTrailerAction();
    if (m_trailer && command == TransportCommand::GotoEnd)
        m_trailer->gotoEndTrailerAction();
}

void ContentWorkspace::deleteWidget()
{
    delete m_workspace.data();
}

void ContentWorkspace::updateCountField()
{
    const int total = int(m_pane.m_items.size());
    const std::optional<NodeType> type = m_pane.currentSelectedType();
    const int n = int(m_pane.m_grid->selectionIndexes().size());
    m_pane.m_countField->setText(type == NodeType::Playlist ? ContentTexts::countText(total, total)
                                                     : ContentTexts::countText(n, total));
}

void ContentWorkspace::selectionDidChange()
{
    if (m_pane.m_searchField->text().isEmpty())
        m_pane.hideToolWindow();
    const QList<ZTItem> selected = m_pane.selectedItems();
    const int n = int(selected.size());
    const std::optional<NodeType> type = m_pane.currentSelectedType();
    m_multipleText.clear();
    ++m_totalsGeneration;
    ++m_openGeneration;
    resetAllPanes();
    updateCountField();
    m_pane.refreshActions();
    // The file is looked at for one movie only; a missing poster alone is no missing movie
    // (the movie view shows the fallback). What the grid knows of it, as its cell shows
    // it: a movie not answered for yet counts as there, and its answer, when it comes,
    // turns the view (movieFilesChanged).
    const QList<int> rows = m_pane.m_grid->selectionIndexes();
    const bool movieExists = n == 1 && rows.size() == 1 && m_pane.m_model->movieIsHere(rows.first());
    showView(workspaceFor(type, n, movieExists), selected, movieExists);
}

void ContentWorkspace::showView(WorkspaceView view, const QList<ZTItem>& selected, bool movieHere)
{
    switch (view) {
    case WorkspaceView::Unchanged: break;
    case WorkspaceView::Empty: clearWorkspace(); break;
    case WorkspaceView::Movie: changeWorkspace(makeMovieView(selected.first())); break;
    case WorkspaceView::MissingMovie:
        changeWorkspace(makeMissingMovieView(selected.first(), m_pane.movieDriveIsSilent(selected.first())));
        break;
    case WorkspaceView::MultipleSelection: changeWorkspace(makeMultipleSelectionView(selected)); break;
    case WorkspaceView::Playlist: changeWorkspace(makePlaylistView()); break;
    case WorkspaceView::Trailer: changeWorkspace(makeTrailerView(selected.first(), movieHere)); break;
    case WorkspaceView::Book: changeWorkspace(makeBookView()); break;
    }
}

namespace {
// The object name of the view a workspace choice shows; empty for none.
QString viewName(WorkspaceView view)
{
    switch (view) {
    case WorkspaceView::Movie: return QStringLiteral("playView");
    case WorkspaceView::MissingMovie: return QStringLiteral("movieErrorView");
    case WorkspaceView::Playlist: return QStringLiteral("playlistView");
    case WorkspaceView::Trailer: return QStringLiteral("movieTrailerView");
    default: return QString();
    }
}
}  // namespace

// The grid re-checks the files of the movies it shows (a file relinked, a disk mounted
// again, a file deleted, a drive that did not answer) and reports each row whose answer
// changed. The one selected movie's view that depends on its file (info or "cannot be
// found", a playlist's or trailer's view) follows that answer at once, instead of waiting
// for the movie to be selected again. Open panes (project, playlist, trailer, book) are
// left as they are: they hold their own state and handle a missing file themselves.
void ContentWorkspace::movieFilesChanged(int firstRow, int lastRow)
{
    const QString shown = m_currentView ? m_currentView->objectName() : QString();
    const std::optional<NodeType> type = m_pane.currentSelectedType();
    // The playlist view offers the movies whose files are there: made again when one
    // comes or goes (once for all the rows of one answer), unless its player is open.
    if (shown == QLatin1String("playlistView") && !m_playlist && !m_playlistRebuildQueued) {
        m_playlistRebuildQueued = true;
        QTimer::singleShot(0, &m_pane, [this] {
            m_playlistRebuildQueued = false;
            if (m_currentView && m_currentView->objectName() == QLatin1String("playlistView") && !m_playlist)
                changeWorkspace(makePlaylistView());
        });
    }
    const QList<int> rows = m_pane.m_grid->selectionIndexes();
    if (rows.size() != 1 || rows.first() < firstRow || rows.first() > lastRow || rows.first() >= m_pane.m_items.size())
        return;
    // The model's answer, the one it just reported: the file is not looked at again.
    const bool movieExists = m_pane.m_model->movieIsHere(rows.first());
    const WorkspaceView wanted = workspaceFor(type, 1, movieExists), other = workspaceFor(type, 1, !movieExists);
    if (wanted == other || viewName(other).isEmpty() || shown != viewName(other))
        return;  // a folder's movie shows its info either way; a pane is up
    showView(wanted, {m_pane.m_items[rows.first()]}, movieExists);
}

void ContentWorkspace::changeWorkspace(QWidget* view)
{
    if (!view)
        return;
    if (m_currentView) {
        m_workspaceLayout->removeWidget(m_currentView);
        m_currentView->hide();
        m_currentView->deleteLater();
    }
    m_currentView = view;
    m_workspaceLayout->addWidget(view);
    view->show();
    m_workspace->update();
}

void ContentWorkspace::clearWorkspace()
{
    if (!m_currentView)
        return;
    m_workspaceLayout->removeWidget(m_currentView);
    m_currentView->hide();
    m_currentView->deleteLater();
    m_currentView = nullptr;
}

QWidget* ContentWorkspace::currentWorkspaceView() const
{
    return m_currentView;
}

QString ContentWorkspace::multipleSelectionText() const
{
    return m_multipleText;
}

QWidget* ContentWorkspace::makePathBar(bool withName)
{
    QStringList path = m_pane.m_itemPathArray;
    const QList<ZTItem> sel = m_pane.selectedItems();
    if (withName && sel.size() == 1)
        path << sel.first().itemName();
    auto* bar = new ZTPathNavView;
    bar->setObjectName(QStringLiteral("pathControl"));
    bar->setFixedHeight(int(ZTPathNavView::homeImage().height()));
    bar->setPathArray(path);
    return bar;
}

QWidget* ContentWorkspace::makeMovieView(const ZTItem& item)
{
    QWidget* view = darkPanel(QStringLiteral("playView"));
    auto* col = new QVBoxLayout(view);
    col->addWidget(makePathBar(true));
    auto* poster = new PosterView;
    poster->setObjectName(QStringLiteral("playImageView"));
    poster->setImagePath(item.thumbPath());
    poster->setMinimumHeight(120);
    col->addWidget(poster, 1);

    // The subtitle files beside the movie are asked about off the main thread; the line
    // is filled in when the answer comes.
    const QStringList besideMovie = ContentTexts::subtitleFilesToAsk(item);
    const ContentTexts::Summary summary = ContentTexts::movieSummary(
        item.itemDict(), besideMovie.isEmpty() ? ContentTexts::subtitleText(item, [](const QString&) { return false; }) : QString());
    QLabel* stars = whiteLabel(summary.stars, 12, true);
    stars->setObjectName(QStringLiteral("playRatingAndOtherField"));
    col->addWidget(stars);
    auto block = [](const QList<QList<QPair<QString, QString>>>& lines, const QString& name, Qt::Alignment align) {
        auto* w = new QWidget;
        w->setObjectName(name);
        auto* g = new QVBoxLayout(w);
        g->setContentsMargins(0, 0, 0, 0);
        g->setSpacing(1);
        for (const auto& line : lines) {
            auto* row = new QHBoxLayout;
            if (align & Qt::AlignRight)
                row->addStretch(1);
            for (const auto& pair : line) {
                QLabel* label = whiteLabel(pair.first, 9, true);
                QPalette pal = label->palette();
                pal.setColor(QPalette::WindowText, Colors::white(0.6));
                label->setPalette(pal);
                QLabel* value = whiteLabel(pair.second, 10, false);
                value->setObjectName(QStringLiteral("value"));
                row->addWidget(label);
                row->addWidget(value);
                row->addSpacing(8);
            }
            if (align & Qt::AlignLeft)
                row->addStretch(1);
            g->addLayout(row);
        }
        return w;
    };
    auto* blocks = new QHBoxLayout;
    blocks->addWidget(block(summary.left, QStringLiteral("playSummaryField"), Qt::AlignLeft), 1);
    blocks->addWidget(block(summary.right, QStringLiteral("playOtherSummaryField"), Qt::AlignRight), 1);
    col->addLayout(blocks);
    if (!besideMovie.isEmpty()) {
        const QList<QLabel*> values =
            view->findChild<QWidget*>(QStringLiteral("playOtherSummaryField"))->findChildren<QLabel*>(QStringLiteral("value"));
        QPointer<QLabel> subtitles = values.isEmpty() ? nullptr : values.last();
        PathPresence::ask(besideMovie, view, [subtitles, item](const QHash<QString, PathPresence::Found>& found) {
            if (subtitles)
                subtitles->setText(ContentTexts::subtitleText(item, [&found](const QString& path) { return found.value(path).isFile; }));
        }, ItemsModel::answerLimit());
    }
    auto* open = new QPushButton(ZTLocalizedString("OpenProject"));
    open->setObjectName(QStringLiteral("openProjectButton"));
    open->setEnabled(bool(m_pane.m_factory.project));
    QObject::connect(open, &QPushButton::clicked, &m_pane, &ItemsDataSource::clickToPlayAction);
    col->addWidget(open, 0, Qt::AlignHCenter);
    return view;
}

namespace {
// The buttons that open a node's pane: the program's own flat button, drawn alone.
ZTMButton* paneButton(const QString& name, const QString& title)
{
    auto* b = new ZTMButton;
    b->setObjectName(name);
    b->setPosition(3, false);
    b->setButtonTitle(title, true);
    return b;
}
}  // namespace

QWidget* ContentWorkspace::makePlaylistView()
{
    QWidget* view = darkPanel(QStringLiteral("playlistView"));
    auto* col = new QVBoxLayout(view);
    col->addWidget(makePathBar(false));
    // The movies whose poster and movie file are there: the slideshow shows their
    // posters, the entry list offers them for playback.
    // Whether a movie file is there is what the grid knows, asked off the main thread:
    // a movie becomes an entry once its drive answered that it is there (an entry reads
    // the folder beside its movie), and the view is made again as answers come. The
    // posters are the library's own files.
    QList<ZTItem> whole;
    QStringList posters;
    for (int row = 0; row < m_pane.m_items.size(); ++row) {
        const ZTItem& item = m_pane.m_items[row];
        if (m_pane.m_model->moviePresence(row) == ItemsModel::Presence::Here && QFileInfo::exists(item.thumbPath())) {
            whole << item;
            posters << item.thumbPath();
        }
    }
    auto* slides = new ZTTransitionImageView;
    slides->setObjectName(QStringLiteral("playlistImageView"));
    slides->setMinimumSize(160, 120);
    slides->setImageArray(posters);
    col->addWidget(slides, 1);
    // The node's movies, each ticked when it takes part in playback; the totals of the
    // ticked ones under them (ItemsPlaylist.cpp).
    col->addWidget(m_pane.m_dragDrop->makePlaylistCollection(whole), 1);
    auto* totals = new QHBoxLayout;
    for (const char* name : {"playlistFilesField", "playlistFilesMsgField", "playlistTimeField", "playlistSizeField"}) {
        QLabel* field = whiteLabel(QString(), 11, name == std::string_view("playlistFilesField"));
        field->setObjectName(QString::fromLatin1(name));
        totals->addWidget(field);
    }
    totals->addStretch(1);
    col->addLayout(totals);
    ZTMButton* play = paneButton(QStringLiteral("playlistPlayButton"), QString());
    QObject::connect(play, &QAbstractButton::clicked, &m_pane, &ItemsDataSource::clickToPlaylistAction);
    col->addWidget(play, 0, Qt::AlignHCenter);
    m_pane.showPlaylistTotals(view);
    return view;
}

QWidget* ContentWorkspace::makeTrailerView(const ZTItem& item, bool movieHere)
{
    QWidget* view = darkPanel(QStringLiteral("movieTrailerView"));
    auto* col = new QVBoxLayout(view);
    col->addWidget(makePathBar(true));
    QLabel* title = whiteLabel(item.itemName(), 22, true);
    title->setObjectName(QStringLiteral("movieTrailerTitle"));
    col->addWidget(title);
    auto* facts = new QHBoxLayout;
    QLabel* time = whiteLabel(item.durationAsString(), 11, false);
    time->setObjectName(QStringLiteral("movieTrailerTimeField"));
    QLabel* res = whiteLabel(item.movieSizeAsString(), 11, false);
    res->setObjectName(QStringLiteral("movieTrailerResolutionField"));
    facts->addWidget(time);
    facts->addWidget(res);
    if (item.isHD()) {
        QLabel* hd = whiteLabel(QStringLiteral("HD"), 11, true);
        hd->setObjectName(QStringLiteral("movieTrailerHDImageView"));
        facts->addWidget(hd);
    }
    facts->addStretch(1);
    col->addLayout(facts);
    auto* poster = new PosterView;
    poster->setObjectName(QStringLiteral("movieTrailerImageView"));
    QString picture;
    // The movie file as the grid knows it; the poster and the trailer's folder are the
    // library's own.
    if (movieHere && QFileInfo::exists(item.thumbPath())) {
        const QString trailer = item.trailerPath();
        if (!trailer.isEmpty() && !QFileInfo::exists(trailer))
            QDir().mkpath(trailer);
        else if (QFileInfo::exists(item.trailerPosterPath()))
            picture = item.trailerPosterPath();
        // The trailer's own poster is shown as it is; the movie's poster is framed.
        poster->setDrawBorder(picture.isEmpty());
        poster->setImagePath(picture.isEmpty() ? item.thumbPath() : picture);
        if (!picture.isEmpty() && poster->isFallback()) {
            poster->setDrawBorder(true);
            poster->setImagePath(item.thumbPath());
        }
    } else {
        poster->setImagePath(QString());
    }
    col->addWidget(poster, 1);
    ZTMButton* edit = paneButton(QStringLiteral("movieTrailerPlayButton"), ZTLocalizedString("EditTrailer"));
    // Not for a movie the grid knows is gone; one not answered for yet is asked first.
    edit->setEnabled(bool(m_pane.m_factory.trailer) && movieHere);
    QObject::connect(edit, &QAbstractButton::clicked, &m_pane, &ItemsDataSource::clickToMovieTrailerAction);
    col->addWidget(edit, 0, Qt::AlignHCenter);
    return view;
}

QWidget* ContentWorkspace::makeBookView()
{
    QWidget* view = darkPanel(QStringLiteral("movieBookView"));
    auto* col = new QVBoxLayout(view);
    col->addWidget(makePathBar(false));
    const QString folder = m_pane.currentSelectedItemPath();
    // Read afresh every time: the book pane rewrites these files on each save.
    auto* cover = new QLabel;
    cover->setObjectName(QStringLiteral("movieBookImageView"));
    cover->setAlignment(Qt::AlignCenter);
    QPixmap pic = folder.isEmpty() ? QPixmap() : loadPicture(QDir(folder).filePath(QStringLiteral("book.jpg")), 400);
    if (pic.isNull())
        pic = namedPicture(QStringLiteral("default_book"), 200);
    cover->setPixmap(pic);
    col->addWidget(cover, 1);
    QString title;
    int pages = 0;
    if (!folder.isEmpty()) {
        const Plist::ReadResult meta = Plist::readFile(QDir(folder).filePath(QStringLiteral("metadata.plist")));
        if (meta.error.isEmpty() && meta.value.value(QStringLiteral("title")).isString())
            title = meta.value.value(QStringLiteral("title")).toString();
        const Plist::ReadResult book = Plist::readFile(QDir(folder).filePath(QStringLiteral("book.plist")));
        if (book.error.isEmpty() && book.value.value(QStringLiteral("Book")).isArray())
            pages = int(book.value.value(QStringLiteral("Book")).size());
    }
    if (title.isEmpty())
        title = ZTLocalizedString("NoBookTitle");
    const QString pageText = QStringLiteral("%1 %2").arg(QString::number(pages), ZTLocalizedString(pages > 1 ? "BookPages" : "BookPage"));
    QLabel* text = whiteLabel(QStringLiteral("%1, %2").arg(title, pageText), 21, false);
    QFont f = text->font();
    f.setFamily(QStringLiteral("Futura"));
    f.setItalic(true);
    text->setFont(f);
    text->setObjectName(QStringLiteral("movieBookTextField"));
    col->addWidget(text);
    ZTMButton* edit = paneButton(QStringLiteral("movieBookEditButton"), ZTLocalizedString("EditMovieBook"));
    edit->setEnabled(bool(m_pane.m_factory.book) && !m_pane.m_items.isEmpty());
    QObject::connect(edit, &QAbstractButton::clicked, &m_pane, &ItemsDataSource::clickToMovieBookAction);
    col->addWidget(edit, 0, Qt::AlignHCenter);
    return view;
}

QWidget* ContentWorkspace::makeMultipleSelectionView(const QList<ZTItem>& selected)
{
    QWidget* view = darkPanel(QStringLiteral("multipleSelectionView"));
    auto* col = new QVBoxLayout(view);
    col->addWidget(makePathBar(false));
    QLabel* info = whiteLabel(QString(), 10, true);
    info->setObjectName(QStringLiteral("multipleSelectionInfoTextField"));
    col->addWidget(info);
    // The encoding list: one row per selected movie, for the language and encoding of
    // the subtitle file beside it. Each row reads its movie's folder, so a selection of
    // thousands lists the first few hundred rather than freezing the window.
    auto* encodings = new ZTProCollectionView(view);
    encodings->setObjectName(QStringLiteral("encodingCollectionView"));
    constexpr int kEncodingListRows = 300;
    for (int i = 0; i < std::min<int>(int(selected.size()), kEncodingListRows); ++i)
        encodings->addItem(new ZTCollectionViewItem(selected[i]));
    // Beside it the keyword list, one shown at a time.
    col->addWidget(makeMultipleSelectionCollections(selected, m_pane.m_delegate, encodings, m_pane.makeMultipleSelectionPopups()), 1);
    m_pane.m_dragDrop->acceptKeywordDrops(view);  // keywords dropped between the keyword rows
    // The totals count only movies whose files exist: thousands of file checks, asked off
    // the main thread (a drive that does not answer counts as gone); a newer selection
    // makes this answer stale.
    struct Entry {
        QString movie, poster;
        double seconds;
        double bytes;
    };
    auto entries = std::make_shared<std::vector<Entry>>();
    entries->reserve(size_t(selected.size()));
    for (const ZTItem& it : selected)
        entries->push_back({it.moviePath(), it.thumbPath(), double(it.duration()), it.size().toDouble()});
    const quint64 generation = m_totalsGeneration;
    const int n = int(selected.size());
    QStringList files;
    files.reserve(2 * selected.size());
    for (const Entry& e : *entries)
        files << e.movie << e.poster;
    QPointer<QLabel> field(info);
    PathPresence::ask(files, &m_pane, [this, entries, generation, n, field](const QHash<QString, PathPresence::Found>& found) {
        // The workspace goes with its pane, and the answer comes only while the pane stands.
        if (generation != m_totalsGeneration)
            return;
        double seconds = 0, bytes = 0;
        for (const Entry& e : *entries)
            if (found.value(e.movie).exists && found.value(e.poster).exists) {
                seconds += e.seconds;
                bytes += e.bytes;
            }
        m_multipleText = ZTLocalizedString("ItemWithTimeMsg")
                             .arg(QString::number(n), ZTConvertSecsToTimeString(float(seconds)), ZTFormattedFileSizeWithBytes(bytes));
        if (field)
            field->setText(m_multipleText);
        emit m_pane.multipleSelectionTotalsReady();
    }, ItemsModel::answerLimit());
    return view;
}

QWidget* ContentWorkspace::makeMissingMovieView(const ZTItem& item, bool silent)
{
    QWidget* view = darkPanel(QStringLiteral("movieErrorView"));
    auto* col = new QVBoxLayout(view);
    col->addStretch(1);
    QLabel* msg = whiteLabel(ZTLocalizedString(silent ? "MovieDriveSilent" : "FileNotFound"), 14, true);
    msg->setObjectName(QStringLiteral("movieErrorMsgField"));
    QLabel* detail = whiteLabel(ZTLocalizedString(silent ? "MovieDriveSilentErr" : "MovieNotFoundErr")
                                    .arg(QFileInfo(item.moviePath()).fileName()),
                                11, false);
    detail->setObjectName(QStringLiteral("movieErrorDetailField"));
    detail->setWordWrap(true);
    // Centred by the label itself: a wrapping label placed with an alignment gets its
    // one-line height and loses the rest of its text.
    detail->setAlignment(Qt::AlignHCenter);
    col->addWidget(msg, 0, Qt::AlignHCenter);
    col->addWidget(detail);
    col->addWidget(m_pane.makeMissingMovieButtons(silent), 0, Qt::AlignHCenter);
    col->addStretch(1);
    return view;
}

QWidget* ContentWorkspace::makeEncodingErrorView(const ZTItem& item)
{
    QWidget* view = darkPanel(QStringLiteral("encodingErrorView"));
    auto* col = new QVBoxLayout(view);
    col->addStretch(1);
    QLabel* msg = whiteLabel(ZTLocalizedString("SubtitleOpenErr").arg(item.itemName()), 12, true);
    msg->setObjectName(QStringLiteral("errorTextField"));
    msg->setWordWrap(true);
    col->addWidget(msg);
    auto* row = new QHBoxLayout;
    row->addWidget(whiteLabel(ZTLocalizedString("OldEncodingMsg"), 10, true));
    QLabel* old = whiteLabel(item.currentEncodingName(), 10, true);
    old->setObjectName(QStringLiteral("oldEncodingField"));
    row->addWidget(old);
    row->addStretch(1);
    col->addLayout(row);
    col->addWidget(m_pane.makeEncodingChoice(item));
    col->addStretch(1);
    return view;
}

// ---- hosted panes ----

HostedPane* ContentWorkspace::openPane() const
{
    if (m_project)
        return m_project.get();
    if (m_playlist)
        return m_playlist.get();
    if (m_trailer)
        return m_trailer.get();
    return m_book.get();
}

void ContentWorkspace::hostPane(HostedPane* pane, QWidget* playControl)
{
    QWidget* view = pane->view();
    if (view) {
        view->setParent(m_workspace);
        changeWorkspace(view);
        view->setFocus();
    }
    if (playControl && m_pane.m_browser) {
        m_playControlHost = playControl;
        BrowserController::changeView(m_pane.m_browser->toolControlView(), m_pane.m_toolStrip);
        if (QLayout* l = m_pane.m_toolStrip->layout())
            l->addWidget(playControl);
    }
    NotificationCenter::defaultCenter().postNotification(ZTNotification::UpdateControlView);
    m_pane.refreshActions();
}

void ContentWorkspace::resetAllPanes()
{
    resetProjectView();
    resetPlaylistView();
    resetMovieTrailerView();
    resetMovieBookView();
}

namespace {
// Stores the pane's state, takes its view out of the workspace and ends it.
template <typename P>
void closePane(std::unique_ptr<P>& pane, QPointer<QWidget>& current, QPointer<QWidget>& playControl)
{
    if (!pane)
        return;
    pane->save();
    if (QWidget* v = pane->view(); v && current == v)
        current = nullptr;
    if (playControl) {
        playControl->hide();
        playControl->setParent(nullptr);
        playControl = nullptr;
    }
    pane.reset();
}
}

void ContentWorkspace::resetProjectView() { closePane(m_project, m_currentView, m_playControlHost); }
void ContentWorkspace::resetPlaylistView() { closePane(m_playlist, m_currentView, m_playControlHost); }
void ContentWorkspace::resetMovieTrailerView() { closePane(m_trailer, m_currentView, m_playControlHost); }

void ContentWorkspace::resetMovieBookView()
{
    if (!m_book)
        return;
    closePane(m_book, m_currentView, m_playControlHost);
    NotificationCenter::defaultCenter().postNotification(ZTNotification::MovieBrowserQuit);
}

void ContentWorkspace::clickToPlayAction()
{
    m_pane.hideToolWindow();
    if (m_pane.m_delegate)
        m_pane.m_delegate->endEditingField();
    const QList<ZTItem> sel = m_pane.selectedItems();
    if (sel.isEmpty() || !m_pane.m_factory.project)
        return;
    // Captured now, not read again later. What the pane reads of the movie and of the
    // subtitle file beside it.
    const ZTItem item = sel.first();
    const QString path = item.moviePath();
    const bool hasCaption = MovieProjectViewController::hasCaption(item);
    const QString encoding = MovieProjectViewController::recordedEncoding(item);
    openOnceAnswered<MovieOpeningFiles>(
        item, [path, hasCaption, encoding] { return MovieProjectViewController::readOpeningFiles(path, hasCaption, encoding); },
        [this, item](const MovieOpeningFiles& files) { openProject(item, files); });
}

template <typename Facts>
void ContentWorkspace::openOnceAnswered(const ZTItem& item, std::function<Facts()> reading,
                                        std::function<void(const Facts&)> open)
{
    const quint64 generation = ++m_openGeneration;
    PathPresence::ask({item.moviePath()}, &m_pane,
                      [this, item, generation, reading = std::move(reading), open = std::move(open)](
                          const QHash<QString, PathPresence::Found>& found) {
        if (generation != m_openGeneration)
            return;  // another movie was opened meanwhile
        if (!found.value(item.moviePath()).exists) {
            const bool silent = !found.value(item.moviePath()).answered;
            QTimer::singleShot(300, &m_pane, [this, item, silent] { changeWorkspace(makeMissingMovieView(item, silent)); });
            return;
        }
        // Read off the GUI thread too: the drive answered a moment ago, but may have
        // fallen asleep since.
        DriveReading::read<Facts>(&m_pane, reading, [this, generation, open](Facts facts) {
            if (generation == m_openGeneration)
                open(facts);
        });
    }, ItemsModel::answerLimit());
}

void ContentWorkspace::openProject(const ZTItem& item, const MovieOpeningFiles& files)
{
    if (m_project)
        resetAllPanes();
    std::unique_ptr<ProjectPane> pane = m_pane.m_factory.project();
    if (!pane)
        return;
    pane->setMovieItem(item, files);
    if (!pane->canBePlay()) {
        pane.reset();
        changeWorkspace(makeEncodingErrorView(item));
        return;
    }
    m_project = std::move(pane);
    hostPane(m_project.get(), m_project->playControlView());
    m_project->playAction();
}

void ContentWorkspace::clickToPlaylistAction()
{
    if (m_pane.m_delegate)
        m_pane.m_delegate->endEditingField();
    // The slideshow stops before the player takes its place.
    if (m_currentView)
        if (auto* slides = m_currentView->findChild<ZTTransitionImageView*>(QStringLiteral("playlistImageView")))
            slides->removeAllObjects();
    if (!m_pane.m_factory.playlist || m_pane.m_items.isEmpty())
        return;
    if (m_playlist)
        resetAllPanes();
    m_playlist = m_pane.m_factory.playlist();
    if (!m_playlist)
        return;
    // The ticked entries in the order the user gave them; without the entry list, all.
    const QList<ZTItem> movies = m_pane.m_dragDrop->playlistView() ? m_pane.m_dragDrop->playlistMovies() : m_pane.m_items;
    m_playlist->setPlaylist(movies, m_pane.currentSelectedItemPath());
    hostPane(m_playlist.get(), m_playlist->playControlView());
}

void ContentWorkspace::clickToMovieTrailerAction()
{
    if (m_pane.m_delegate)
        m_pane.m_delegate->endEditingField();
    const QList<ZTItem> sel = m_pane.selectedItems();
    if (sel.isEmpty() || !m_pane.m_factory.trailer)
        return;
    const ZTItem item = sel.first();
    const QString path = item.moviePath();
    openOnceAnswered<TrailerOpeningFacts>(
        item, [path] { return MovieTrailerViewController::readOpeningFacts(path); },
        [this, item](const TrailerOpeningFacts& facts) { openTrailer(item, facts); });
}

void ContentWorkspace::openTrailer(const ZTItem& item, const TrailerOpeningFacts& facts)
{
    if (!facts.isFile) {
        changeWorkspace(makeMissingMovieView(item, false));
        return;
    }
    if (m_trailer)
        resetAllPanes();
    m_trailer = m_pane.m_factory.trailer();
    if (!m_trailer)
        return;
    hostPane(m_trailer.get(), nullptr);
    m_trailer->setItem(item, facts);
}

void ContentWorkspace::clickToMovieBookAction()
{
    if (m_pane.m_delegate)
        m_pane.m_delegate->endEditingField();
    if (!m_pane.m_factory.book)
        return;
    if (m_book)
        resetAllPanes();
    if (m_pane.m_items.isEmpty()) {
        clearWorkspace();
        NotificationCenter::defaultCenter().postNotification(ZTNotification::UpdateControlView);
        return;
    }
    m_book = m_pane.m_factory.book();
    if (!m_book)
        return;
    hostPane(m_book.get(), nullptr);
    m_book->setWorkingPath(m_pane.currentSelectedItemPath());
    m_book->setBookMovieArray(m_pane.m_items);
}

void ContentWorkspace::saveCurrentWorkspace()
{
    // The open pane stores its state; it is not closed, so playback goes on.
    if (HostedPane* pane = openPane())
        pane->save();
}

void ContentWorkspace::exportAction()
{
    if (m_project)
        m_project->exportAction();
}
