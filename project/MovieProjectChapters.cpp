// The project pane's chapter tab: the chapter table and its cell, adding at the current
// position, adding every N seconds on a worker with a progress sheet, the copy of the
// movie's own chapters on first opening, renaming and removing.
#include "project/MovieProjectViewController.h"

#include "platform/media/MediaFile.h"
#include "platform/player/DriveReading.h"
#include "platform/SafeImageReader.h"
#include "project/ProjectChapters.h"
#include "platform/StandardPaths.h"
#include "project/ZTChapterCell.h"
#include "utilities/ZTFunctions.h"
#include "controls/ZTMButton.h"
#include "player/ZTProMovieSliderView.h"
#include "controls/ZTProgressIndicator.h"

#include <QDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// The gear menu's intervals, in seconds.
constexpr int kIntervals[] = {60, 120, 300, 600};
constexpr int kThumbSize = 80;
}  // namespace

void MovieProjectViewController::makeChapterView() {
    mChapterView = new QWidget(mMainView);
    mChapterView->setObjectName(QStringLiteral("mChapterView"));
    mChapterView->setFixedWidth(159);
    auto* layout = new QVBoxLayout(mChapterView);
    layout->setContentsMargins(0, 0, 0, 0);
    mChapterTableView = new QTableWidget(0, 1, mChapterView);
    mChapterTableView->setObjectName(QStringLiteral("mChapterTableView"));
    layout->addWidget(mChapterTableView);
    mChapterView->hide();
}

void MovieProjectViewController::makeChapterMakeWindow() {
    mChapterMakeWindow = new QDialog(mMainView);
    mChapterMakeWindow->setObjectName(QStringLiteral("mChapterMakeWindow"));
    mChapterMakeWindow->setWindowModality(Qt::WindowModal);
    mChapterMakeWindow->setFixedSize(360, 110);
    auto* layout = new QVBoxLayout(mChapterMakeWindow);
    mChapterMakeField = new QLabel(mChapterMakeWindow);
    mChapterMakeField->setObjectName(QStringLiteral("mChapterMakeField"));
    mChapterMakeField->setTextFormat(Qt::PlainText);
    QFont bold = mChapterMakeField->font();
    bold.setBold(true);
    mChapterMakeField->setFont(bold);
    mChapterMakeField->setText(ZTLocalizedString("AddChapter"));
    layout->addWidget(mChapterMakeField);
    mChapterProgressView = new ZTProgressIndicator(mChapterMakeWindow);
    mChapterProgressView->setObjectName(QStringLiteral("mChapterProgressView"));
    mChapterProgressView->setMinValue(0);
    mChapterProgressView->setMaxValue(100);
    mChapterProgressView->setDoubleValue(0);
    layout->addWidget(mChapterProgressView);
    mChapterCancelBtn = new ZTMButton(mChapterMakeWindow);
    mChapterCancelBtn->setObjectName(QStringLiteral("mChapterCancelBtn"));
    mChapterCancelBtn->setPosition(3, false);
    mChapterCancelBtn->setButtonTitle(ZTLocalizedString("Cancel"), false);
    layout->addWidget(mChapterCancelBtn, 0, Qt::AlignRight);
    connect(mChapterCancelBtn, &QAbstractButton::clicked, this, [this] { cancelChapter(); });
    // Closing the sheet (Escape) is a cancel too: the worker must not go on unseen.
    connect(mChapterMakeWindow, &QDialog::rejected, this, [this] { cancelChapter(); });
}

void MovieProjectViewController::setupTableView() {
    auto* cell = new ZTChapterCell(mChapterTableView);
    mChapterTableView->setItemDelegateForColumn(0, cell);
    mChapterTableView->horizontalHeader()->setStretchLastSection(true);
    mChapterTableView->verticalHeader()->hide();
    mChapterTableView->verticalHeader()->setDefaultSectionSize(ZTChapterCell::kRowHeight);
    mChapterTableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mChapterTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    mChapterTableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    mChapterTableView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    mChapterTableView->setShowGrid(false);
    mChapterTableView->setWordWrap(false);
    mChapterTableView->setHorizontalHeaderItem(0, new QTableWidgetItem(ZTLocalizedString("Chapter")));

    connect(mChapterTableView, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Renaming in place: an empty title, or the same one, changes nothing.
        const int row = item->row();
        if (row < 0 || size_t(row) >= mChapterArray.size()) return;
        Value entry = mChapterArray.at(size_t(row));
        const QString title = item->text();
        const QString old = entry.value(QStringLiteral("title")).toString();
        if (title.isEmpty() || title == old) {
            if (title != old) {
                const QSignalBlocker block(mChapterTableView);
                item->setText(old);
            }
            return;
        }
        entry.set(QStringLiteral("title"), Value(title));
        updateChaperInformation();
    });
    connect(mChapterTableView, &QTableWidget::itemSelectionChanged, this, [this] {
        const QModelIndexList rows = mChapterTableView->selectionModel()->selectedRows();
        if (rows.size() != 1 || !mMovieView) return;
        const int row = rows.first().row();
        if (row >= 0 && size_t(row) < mChapterArray.size())
            mMovieView->moveToPlayedFrame(mChapterArray.at(size_t(row)).value(QStringLiteral("time")).toInt64());
    });

    // The context menu and the gear menu.
    mChapterTableView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(mChapterTableView, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        QMenu menu;
        const bool any = !mChapterTableView->selectionModel()->selectedRows().isEmpty();
        QAction* edit = menu.addAction(ZTLocalizedString("EditChapter"), this, [this] { editChapterAction(); });
        QAction* remove = menu.addAction(ZTLocalizedString("RemoveChapter"), this, [this] { removeChapterAction(); });
        edit->setEnabled(any);
        remove->setEnabled(any);
        menu.exec(mChapterTableView->viewport()->mapToGlobal(p));
    });
    m_chapterGearMenu->clear();
    for (int seconds : kIntervals) {
        QAction* a = m_chapterGearMenu->addAction(seconds >= 120 ? ZTLocalizedString("ChapterEveryMinutes").arg(seconds / 60)
                                                                 : ZTLocalizedString("ChapterEverySeconds").arg(seconds));
        a->setData(seconds);
        connect(a, &QAction::triggered, this, [this, seconds] { addChapterWithIntervalAction(seconds); });
    }
    m_chapterGearMenu->addSeparator();
    QAction* edit = m_chapterGearMenu->addAction(ZTLocalizedString("EditChapter"), this, [this] { editChapterAction(); });
    edit->setObjectName(QStringLiteral("editChapterAction"));
    QAction* remove = m_chapterGearMenu->addAction(ZTLocalizedString("RemoveChapter"), this, [this] { removeChapterAction(); });
    remove->setObjectName(QStringLiteral("removeChapterAction"));
    connect(m_chapterGearMenu, &QMenu::aboutToShow, this, [this, edit, remove] {
        const bool any = !mChapterTableView->selectionModel()->selectedRows().isEmpty();
        edit->setEnabled(any);
        remove->setEnabled(any);
    });
}

int32_t MovieProjectViewController::movieTimeScale() const {
    return mMovieView ? mMovieView->currentQTTime().scale : 0;
}

QString MovieProjectViewController::timeCodeAsString(int64_t value, int32_t scale) const {
    if (value <= 0 || scale <= 0) return QStringLiteral("00:00:00:00");
    return movieTimeString(MediaTime{value, scale}, mMovieView ? mMovieView->currentFps() : 0.0, true);
}

QImage MovieProjectViewController::chapterThumbnail(const Value& entry) {
    // The chapter's own picture in the chapter folder; decoded once per file version.
    const QString path = ProjectChapters::imagePath(mChapterPath, entry.value(QStringLiteral("time")).toInt64());
    const QFileInfo info(path);
    if (!info.isFile()) return QImage();
    const qint64 modified = info.lastModified().toMSecsSinceEpoch();
    auto it = m_thumbs.find(path);
    if (it != m_thumbs.end() && it->second.modified == modified) return it->second.image;
    SafeImageReader reader(path);
    const QSize size = reader.size();
    if (size.isValid()) reader.setScaledSize(size.scaled(kThumbSize, kThumbSize, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    m_thumbs[path] = Thumb{modified, image};
    return image;
}

void MovieProjectViewController::reloadChapterTable() {
    if (!mChapterTableView) return;
    const QSignalBlocker block(mChapterTableView);
    const int count = int(mChapterArray.size());
    mChapterTableView->setRowCount(count);
    const int32_t scale = movieTimeScale();
    for (int row = 0; row < count; ++row) {
        const Value entry = mChapterArray.at(size_t(row));
        QTableWidgetItem* item = mChapterTableView->item(row, 0);
        if (!item) {
            item = new QTableWidgetItem;
            mChapterTableView->setItem(row, 0, item);
        }
        item->setText(entry.value(QStringLiteral("title")).toString());
        item->setData(ZTChapterCell::ImageRole, chapterThumbnail(entry));
        item->setData(ZTChapterCell::TimeStringRole, timeCodeAsString(entry.value(QStringLiteral("time")).toInt64(), scale));
        item->setData(ZTChapterCell::IndexRole, row + 1);
        item->setData(ZTChapterCell::BorderRole, true);
    }
    mChapterTableView->horizontalHeaderItem(0)->setText(count > 0 ? ZTLocalizedString("Chapters").arg(count)
                                                                   : ZTLocalizedString("Chapter"));
}

void MovieProjectViewController::setChapterArray(const Value& chapters) {
    mChapterArray = chapters.isArray() ? chapters : Value::array();
    reloadChapterTable();
    emit chaptersChanged();
}

void MovieProjectViewController::updateChaperInformation() {
    if (mChapterPath.isEmpty() || m_chapterWriteRefused) return;
    QString error;
    if (!ProjectChapters::save(mChapterPath, mChapterArray, &error))
        alert(QStringLiteral("Alert"), ZTLocalizedString("ChapterSaveErr").arg(error), false);
    emit chaptersChanged();
}

void MovieProjectViewController::selectAndEditRow(int row, bool edit) {
    if (row < 0 || row >= mChapterTableView->rowCount()) return;
    QTableWidgetItem* item = mChapterTableView->item(row, 0);
    // Rows just added are laid out later; the scroll range must take them in now, or a
    // row added at the end stays below the visible part with its title editor.
    mChapterTableView->doItemsLayout();
    mChapterTableView->scrollToItem(item);
    {
        const QSignalBlocker block(mChapterTableView);
        mChapterTableView->clearSelection();
    }
    if (edit) {
        // The edited row is the current one, so that the title typed there is stored
        // with it when the list changes next (commitChapterTitle()).
        mChapterTableView->selectionModel()->setCurrentIndex(mChapterTableView->indexFromItem(item),
                                                             QItemSelectionModel::NoUpdate);
        mChapterTableView->editItem(item);
    }
}

// A title being typed belongs to the chapter its editor was opened on: it is stored
// before the list changes under it, since adding or removing a chapter moves the rows.
void MovieProjectViewController::commitChapterTitle() {
    if (!mChapterTableView || !mChapterTableView->currentIndex().isValid()) return;
    mChapterTableView->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void MovieProjectViewController::addChapterAction() {
    if (!mMovieView || !mMovieView->isMovieLoaded()) return;
    if (mMovieView->playRate()) stopAction(nullptr);
    if (mChapterPath.isEmpty() || !QFileInfo(mChapterPath).isDir()) return;
    // The view's logical time: after steps it is the start of the frame on screen.
    const int64_t t = mMovieView->currentTime().value;
    if (ProjectChapters::containsTime(mChapterArray, t)) {
        alert(QStringLiteral("Alert"), ZTLocalizedString("ChapterDupErr"), false);
        return;
    }
    // The picture is decoded off the GUI thread (the movie's drive may have fallen asleep
    // since it opened); the chapter is added once it is written.
    const QPointer<MovieProjectViewController> self(this);
    const QString folder = mChapterPath;
    const QString movie = mMovieView->moviePath();
    mMovieView->makeChapterShot(
        folder,
        [self, folder, t](bool written) {
            // Still the list the picture was made for, and no chapter of that time meanwhile.
            if (!written || !self || self->mChapterPath != folder ||
                ProjectChapters::containsTime(self->mChapterArray, t))
                return;
            self->chapterShotWritten(t);
        },
        [self, movie] {
            if (self)
                self->alert(QStringLiteral("Alert"), ZTLocalizedString("MovieDriveSilentErr").arg(QFileInfo(movie).fileName()),
                            false);
        });
}

void MovieProjectViewController::chapterShotWritten(int64_t t) {
    commitChapterTitle();
    const int row = ProjectChapters::insertSorted(
        mChapterArray, ProjectChapters::makeEntry(ZTLocalizedString("untitled"), t, mChapterPath));
    m_thumbs.erase(ProjectChapters::imagePath(mChapterPath, t));
    reloadChapterTable();
    updateChaperInformation();
    selectAndEditRow(row, true);
}

void MovieProjectViewController::addChapterWithIntervalAction(int seconds) {
    if (seconds <= 1 || !mMovieView || !mMovieView->isMovieLoaded() || m_chapterMaker) return;
    if (mMovieView->playRate()) stopAction(nullptr);
    const MediaTime duration = mMovieView->currentQTTime();
    const std::vector<int64_t> points = ProjectChapters::intervalPoints(0, duration.value, seconds, duration.scale);
    if (points.empty()) {
        const QString message = seconds > 119 ? ZTLocalizedString("ChapterAddByMinError").arg(seconds / 60)
                                              : ZTLocalizedString("ChapterAddBySecError").arg(seconds);
        alert(QStringLiteral("ChapterAddError"), message, false);
        return;
    }
    std::vector<ProjectChapterMaker::Point> named;
    named.reserve(points.size());
    // Titles count every point, those already in the list too.
    for (size_t i = 0; i < points.size(); ++i)
        named.push_back({points[i], ZTLocalizedString("ChapterIndex").arg(int(i + 1))});
    startChapterMaker(std::move(named), true);
}

void MovieProjectViewController::loadChaptersInMovie() {
    if (!mMovieView || !mMovieView->isMovieLoaded() || m_chapterMaker) return;
    // The movie's own chapters are read off the GUI thread: its drive may have fallen
    // asleep since it opened.
    const QString path = mMovieView->moviePath();
    const int32_t scale = movieTimeScale();
    const quint64 asked = ++m_movieChaptersQuestion;
    DriveReading::read<std::vector<ProjectChapterMaker::Point>>(
        this,
        [path, scale] {
            std::vector<ProjectChapterMaker::Point> points;
            if (const std::unique_ptr<MediaFile> media = MediaFile::open(path))
                for (const MediaChapter& c : media->chapters()) points.push_back({c.start.convertedTo(scale).value, c.name});
            return points;
        },
        [this, asked, path](std::vector<ProjectChapterMaker::Point> points) {
            // Still the movie the chapters were read for.
            if (asked != m_movieChaptersQuestion || !mMovieView || mMovieView->moviePath() != path) return;
            // Pictures being made meanwhile (the user was quicker than the drive): the
            // movie's chapters are copied the next time, but a movie without any has its
            // empty list written now, as it would have been.
            if (m_chapterMaker && !points.empty()) return;
            movieChaptersRead(std::move(points));
        });
}

void MovieProjectViewController::movieChaptersRead(std::vector<ProjectChapterMaker::Point> points) {
    if (points.empty()) {
        // Nothing to copy: the empty list is the project's list from now on.
        updateChaperInformation();
        return;
    }
    startChapterMaker(std::move(points), false);
}

void MovieProjectViewController::startChapterMaker(std::vector<ProjectChapterMaker::Point> points, bool intervalSheet) {
    // The movie's own chapters are taken as they are; intervals skip times in the list.
    const std::vector<int64_t> existing = intervalSheet ? ProjectChapters::times(mChapterArray) : std::vector<int64_t>();
    m_chapterMaker = std::make_unique<ProjectChapterMaker>(mMovieView->moviePath(), mChapterPath, movieTimeScale(),
                                                           std::move(points), existing);
    ProjectChapterMaker* maker = m_chapterMaker.get();
    connect(maker, &ProjectChapterMaker::pictureDone, this,
            [this, intervalSheet](const ProjectChapterMaker::Result& r) {
                if (intervalSheet) {
                    mChapterProgressView->setTotalCount(r.total);
                    mChapterProgressView->setCurrentIndex(r.index);
                    mChapterProgressView->setDoubleValue(double(int64_t(r.index) * 100 / std::max(1, r.total)));
                }
                if (r.skipped || !r.written) return;
                // The list as it is now: the editor may have added this time meanwhile.
                if (intervalSheet && ProjectChapters::containsTime(mChapterArray, r.point.time)) return;
                commitChapterTitle();
                const int row = ProjectChapters::insertSorted(
                    mChapterArray, ProjectChapters::makeEntry(r.point.title, r.point.time, mChapterPath));
                m_thumbs.erase(r.imagePath);
                reloadChapterTable();
                if (intervalSheet) {
                    updateChaperInformation();
                    selectAndEditRow(row, false);
                }
            });
    connect(maker, &ProjectChapterMaker::finished, this, [this, intervalSheet](bool cancelled) {
        // The copy of the movie's chapters is written once, whole; a copy cut short by
        // closing the pane never reaches here and is tried again next time.
        if (!intervalSheet) {
            emit chaptersChanged();
            updateChaperInformation();
        }
        chapterMakerFinished();
        (void)cancelled;
    });
    if (intervalSheet) {
        mChapterProgressView->setMinValue(0);
        mChapterProgressView->setMaxValue(100);
        mChapterProgressView->setDoubleValue(0);
        mChapterProgressView->setTotalCount(maker->total());
        mChapterMakeWindow->show();
        m_chapterSheetShown = true;
    }
    maker->start();
}

void MovieProjectViewController::chapterMakerFinished() {
    if (m_chapterSheetShown) {
        m_chapterSheetShown = false;
        {
            const QSignalBlocker block(mChapterMakeWindow);
            mChapterMakeWindow->hide();
        }
        mChapterProgressView->setCurrentIndex(0);
        mChapterProgressView->setTotalCount(0);
        mChapterProgressView->setMinValue(0);
        mChapterProgressView->setMaxValue(100);
        mChapterProgressView->setDoubleValue(0);
    }
    // Deleted from the event loop: this runs inside one of its signals.
    if (m_chapterMaker) m_chapterMaker.release()->deleteLater();
}

void MovieProjectViewController::cancelChapter() {
    if (m_chapterMaker) m_chapterMaker->cancel();
}

void MovieProjectViewController::editChapterAction() {
    const QModelIndexList rows = mChapterTableView->selectionModel()->selectedRows();
    if (rows.isEmpty()) return;
    int first = rows.first().row();
    for (const QModelIndex& i : rows) first = std::min(first, i.row());
    selectAndEditRow(first, true);
}

void MovieProjectViewController::removeChapterAction() {
    const QModelIndexList selected = mChapterTableView->selectionModel()->selectedRows();
    const int n = int(selected.size());
    if (n == 0) return;
    const QString message = ZTLocalizedString(n == 1 ? "ChapterDelete" : "ChaptersDelete").arg(n);
    if (!alert(QStringLiteral("Alert"), message, true)) return;
    std::vector<int> rows;
    for (const QModelIndex& i : selected) rows.push_back(i.row());
    commitChapterTitle();
    ProjectChapters::removeRows(mChapterArray, rows, mChapterPath);
    reloadChapterTable();
    updateChaperInformation();
    const QSignalBlocker block(mChapterTableView);
    mChapterTableView->clearSelection();
}

QDialog* MovieProjectViewController::chapterMakeWindow() const { return mChapterMakeWindow; }
