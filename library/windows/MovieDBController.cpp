/*
 * A modal dialog sends a search text to a configured metadata service and lists the matches
 * through MovieDBCellDelegate. It shows the selected match's fields and large cover, and on OK
 * hands the caller a dictionary in mMetaDictionary. searchAction starts a MovieDB::Search whose
 * progress signal updates the status line and the field's progress. Its finished signal reaches
 * searchFinished, which rebuilds the model through setMovieArray; selection changes then refill
 * the detail labels. The labels, kept in mValueFields by result key, are also what
 * closeControllerAction reads back, so the hand-over carries the texts as shown. The image cache
 * folder is created in the constructor and emptied in the destructor.
 */
#include "library/windows/MovieDBController.h"

#include "platform/AtomicFile.h"
#include "library/windows/MovieDBCell.h"
#include "library/MovieDBSearch.h"
#include "platform/graphics/NamedImage.h"
#include "controls/SpecialCells.h"
#include "platform/UserDefaults.h"
#include "views/ZTAlertWindow.h"
#include "views/ZTBackgroundView.h"
#include "utilities/ZTFunctions.h"
#include "utilities/ZTImageExtension.h"
#include "controls/ZTMButton.h"
#include "controls/ZTProHeaderTabButton.h"
#include "utilities/SettingsKeys.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Result keys shown in the detail area, with their label keys; nullptr starts a section.
struct DetailRow {
    // A null key marks a section heading that spans both grid columns; label is always a
    // localization key.
    const char* key;
    const char* label;
};
// The array's order is the grid's row order. Each non-null key gets one value label in
// mValueFields, which tableViewSelectionDidChange fills by that key.
const DetailRow kDetailRows[] = {
    {"movieTitle", "TitleMsg"},
    {"releaseDate", "ReleasedDateMsg"},
    {"rating", "RatingMsg"},
    {"genre", "GenreMsg"},
    {"kind", "VideoKindMsg"},
    {nullptr, "MovieDBStaffInfo"},
    {"director", "DirectorMsg"},
    {"producer", "ProducerMsg"},
    {"actor", "ActorMsg"},
    {nullptr, "MovieDBInformation"},
    {"shortDescription", "ShortDescriptionMsg"},
    {"longDescription", "LongDescriptionMsg"},
    {"copyright", "CopyrightMsg"},
    {"comments", "CommentMsg"},
    {nullptr, "MovieDBTVShow"},
    {"showName", "ShowMsg"},
    {"season", "SeasonNumberMsg"},
    {"episode", "EpisodeNumberMsg"},
    {"episodeID", "EpisodeIDMsg"},
};

// The hand-over keys and the result keys whose shown text they take.
const std::pair<const char*, const char*> kHandOver[] = {
    {"title", "movieTitle"},        {"rating", "rating"},
    {"kind", "kind"},               {"genre", "genre"},
    {"director", "director"},       {"producer", "producer"},
    {"actor", "actor"},             {"shortDescription", "shortDescription"},
    {"longDescription", "longDescription"}, {"copyright", "copyright"},
    {"comments", "comments"},       {"showName", "showName"},
    {"season", "season"},           {"episode", "episode"},
    {"episodeID", "episodeID"},
};

// PlainText keeps server text from being read as rich text; vertical centring is added to whatever
// alignment is given.
QLabel* plainLabel(QWidget* parent, int pointSize, bool bold, Qt::Alignment align) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setPointSize(pointSize);
    f.setBold(bold);
    l->setFont(f);
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}

}  // namespace

// When set, the hook's answer replaces the confirmation question in closeControllerAction; while
// it is empty the question is shown.
std::function<bool()>& MovieDBController::confirmHook() {
    static std::function<bool()> hook;
    return hook;
}

MovieDBController::MovieDBController(QWidget* parent) : QDialog(parent) {
    // A dialog with a parent blocks only that window; one without a parent blocks the whole
    // application.
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    mMetaDictionary = Value::dict();
    ZTCreateImageCacheFolder();
    MovieDBControllerNib();
    // Must follow the nib, since setSearchKeyword writes into mSearchField.
    setSearchKeyword(QStringLiteral(""));
}

MovieDBController::~MovieDBController() {
    // Abort first, so no cover write races the emptying of the cache.
    mSearch.reset();
    ZTEmptyImageCacheFolder();
}

// The search field, the button that starts or stops a search and the busy indicator.
QHBoxLayout* MovieDBController::buildSearchRow() {
    // Must run after mBackgroundView exists, which parents these widgets. The maximum of 100
    // matches the percent that the progress signal delivers.
    auto* searchRow = new QHBoxLayout;
    mSearchField = new ZTLoadingTextField(mBackgroundView);
    QFont sf = mSearchField->font();
    sf.setPointSize(12);
    sf.setBold(true);
    mSearchField->setFont(sf);
    mSearchField->setMaxValue(100.0);
    mSearchField->setAutoresetOnEditing(false);
    connect(mSearchField, &QLineEdit::returnPressed, this, [this] { searchAction(); });
    mSearchCancelBtn = new ZTMButton(mBackgroundView);
    mSearchCancelBtn->setFixedSize(28, 24);
    mSearchCancelBtn->setTurnOffRollOver(true);
    // The button starts a search when idle and stops the running one, so a query can
    // always be ended.
    connect(mSearchCancelBtn, &QAbstractButton::clicked, this, [this] {
        if (isSearching()) stopSearchAction();
        else searchAction();
    });
    mSearchIndicator = new QProgressBar(mBackgroundView);
    // A 0..0 range makes QProgressBar a busy indicator with no fixed amount; it stays hidden until
    // a search starts.
    mSearchIndicator->setRange(0, 0);
    mSearchIndicator->setFixedWidth(40);
    mSearchIndicator->setTextVisible(false);
    mSearchIndicator->hide();
    searchRow->addWidget(mSearchField, 1);
    searchRow->addWidget(mSearchCancelBtn);
    searchRow->addWidget(mSearchIndicator);
    return searchRow;
}

void MovieDBController::MovieDBControllerNib() {
    setWindowTitle(ZTLocalizedString("GetMetadataFromTagChimp"));
    resize(660, 560);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    mBackgroundView = new ZTColorBgView(this);
    mBackgroundView->setBackgroundColor(QColor::fromRgbF(0.78f, 0.78f, 0.78f, 1.0f));
    mBackgroundView->setFocusPolicy(Qt::ClickFocus);
    outer->addWidget(mBackgroundView);
    auto* root = new QVBoxLayout(mBackgroundView);
    root->setContentsMargins(12, 12, 12, 12);

    root->addLayout(buildSearchRow());
    mSearchStatusField = plainLabel(mBackgroundView, 10, false, Qt::AlignLeft);
    root->addWidget(mSearchStatusField);

    auto* body = new QHBoxLayout;
    auto* listColumn = new QVBoxLayout;
    mMovieTableView = new QListView(mBackgroundView);
    mModel = new QStandardItemModel(this);
    // The model must be set before connecting to selectionModel(), because setModel replaces the
    // view's selection model.
    mMovieTableView->setModel(mModel);
    mMovieTableView->setItemDelegate(new MovieDBCellDelegate(mMovieTableView));
    mMovieTableView->setUniformItemSizes(true);
    mMovieTableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mMovieTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    mMovieTableView->setMinimumWidth(260);
    connect(mMovieTableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { tableViewSelectionDidChange(); });
    listColumn->addWidget(mMovieTableView, 1);
    mSearchMsgField = plainLabel(mBackgroundView, 10, true, Qt::AlignRight);
    listColumn->addWidget(mSearchMsgField);
    body->addLayout(listColumn, 1);

    auto* detailColumn = new QVBoxLayout;
    auto* tabs = new QHBoxLayout;
    tabs->setSpacing(0);
    mMetadataTabBtn = new ZTProHeaderTabButton(mBackgroundView);
    mMetadataTabBtn->setText(ZTLocalizedString("MovieDBMetadataMsg"));
    mArtworkTabBtn = new ZTProHeaderTabButton(mBackgroundView);
    mArtworkTabBtn->setText(ZTLocalizedString("MovieDBArtworkMsg"));
    for (auto* b : {mMetadataTabBtn, mArtworkTabBtn}) {
        b->setFixedHeight(22);
        tabs->addWidget(b, 1);
    }
    connect(mMetadataTabBtn, &QAbstractButton::clicked, this, [this] { changeTabAction(false); });
    connect(mArtworkTabBtn, &QAbstractButton::clicked, this, [this] { changeTabAction(true); });
    detailColumn->addLayout(tabs);
    mMetadataBgView = new InspectorBg(mBackgroundView);
    mMetadataBgView->setDrawTopLine(true);
    auto* bgLayout = new QVBoxLayout(mMetadataBgView);
    // Page 0 is the metadata scroll area and page 1 the artwork; changeTabAction selects pages by
    // these indices.
    mMetadataPlaceHolderView = new QStackedWidget(mMetadataBgView);
    bgLayout->addWidget(mMetadataPlaceHolderView);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* metadataView = new QWidget;
    auto* grid = new QGridLayout(metadataView);
    mMetadataTitleField = plainLabel(metadataView, 13, true, Qt::AlignLeft);
    grid->addWidget(mMetadataTitleField, 0, 0, 1, 2);
    int row = 1;
    for (const DetailRow& d : kDetailRows) {
        if (!d.key) {
            grid->addWidget(plainLabel(metadataView, 11, true, Qt::AlignLeft), row, 0, 1, 2);
            // Headings are placed first and then labelled through itemAtPosition. The counter
            // advances for headings too, so the title takes row 0, the five fields rows 1–5 and
            // the first heading row 6.
            static_cast<QLabel*>(grid->itemAtPosition(row, 0)->widget())->setText(ZTLocalizedString(d.label));
        } else {
            QLabel* label = plainLabel(metadataView, 11, true, Qt::AlignRight);
            label->setText(ZTLocalizedString(d.label));
            QLabel* value = plainLabel(metadataView, 11, false, Qt::AlignLeft);
            value->setWordWrap(true);
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
            grid->addWidget(label, row, 0, Qt::AlignTop);
            grid->addWidget(value, row, 1);
            mValueFields.insert(QString::fromLatin1(d.key), value);
        }
        ++row;
    }
    // The empty stretch row after the last entry keeps the rows packed at the top, and column 1
    // takes the spare width.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    scroll->setWidget(metadataView);
    mMetadataPlaceHolderView->addWidget(scroll);

    auto* artworkView = new QWidget;
    auto* artLayout = new QVBoxLayout(artworkView);
    QLabel* artLabel = plainLabel(artworkView, 11, true, Qt::AlignLeft);
    artLabel->setText(ZTLocalizedString("ArtworkMsg"));
    mArtworkImageView = new QLabel(artworkView);
    mArtworkImageView->setAlignment(Qt::AlignCenter);
    mArtworkImageView->setMinimumSize(200, 200);
    mArtworkImageSizeField = plainLabel(artworkView, 11, false, Qt::AlignRight);
    artLayout->addWidget(artLabel);
    artLayout->addWidget(mArtworkImageView, 1);
    artLayout->addWidget(mArtworkImageSizeField);
    mMetadataPlaceHolderView->addWidget(artworkView);
    detailColumn->addWidget(mMetadataBgView, 1);
    body->addLayout(detailColumn, 1);
    root->addLayout(body, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    mCancelBtn = new ZTMButton(mBackgroundView);
    mCancelBtn->setPosition(3, false);
    mCancelBtn->setTitle(ZTLocalizedString("Cancel"));
    mCancelBtn->setTurnOffRollOver(true);
    // Tags 0 and 1 are the values closeControllerAction tests. OK starts disabled and is enabled
    // only by a valid selection.
    mCancelBtn->setTag(0);
    mCancelBtn->setKeyEquivalent(QStringLiteral("\033"));
    mOKBtn = new ZTMButton(mBackgroundView);
    mOKBtn->setPosition(3, true);
    mOKBtn->setTitle(ZTLocalizedString("OK"));
    mOKBtn->setTurnOffRollOver(true);
    mOKBtn->setTag(1);
    mOKBtn->setEnabled(false);
    for (auto* b : {mCancelBtn, mOKBtn}) {
        b->setFixedSize(90, 25);
        buttons->addWidget(b);
    }
    connect(mCancelBtn, &QAbstractButton::clicked, this, [this] { closeControllerAction(0); });
    connect(mOKBtn, &QAbstractButton::clicked, this, [this] { closeControllerAction(1); });
    root->addLayout(buttons);

    setupSearchCancelButton(false);
    resetTextFields();
    resetProgress();
    changeTabAction(false);
    // An empty list also runs tableViewSelectionDidChange, which leaves OK disabled.
    setMovieArray({});
}

void MovieDBController::setupSearchCancelButton(bool searching) {
    mSearchCancelBtn->setButtonImage(
        NamedImage::image(searching ? QStringLiteral("search_end_btn_cancel_n") : QStringLiteral("search_normal_btn")));
    mSearchCancelBtn->update();
}

// Emptying mArtwork here means OK without a selection never writes a cover file.
void MovieDBController::resetTextFields() {
    mMetadataTitleField->setText(ZTLocalizedString("MovieDBNoInformation"));
    for (QLabel* l : std::as_const(mValueFields)) l->clear();
    mArtwork = QImage();
    mArtworkImageView->clear();
    mArtworkImageSizeField->clear();
}

void MovieDBController::resetProgress() {
    mSearchField->setMaxValue(100.0);
    mSearchField->setCurrentValue(0);
}

void MovieDBController::setSearchKeyword(const QString& keyword) {
    mSearchKeyword = keyword;
    // The raw keyword is kept, but the field shows the filtered name, and searchAction reads the
    // field rather than mSearchKeyword.
    mSearchField->setText(MovieDB::filteringMovieName(keyword));
}

// This is false when no search object exists, so the button then starts a search.
bool MovieDBController::isSearching() const { return mSearch && mSearch->isRunning(); }

QLabel* MovieDBController::detailField(const QString& key) const { return mValueFields.value(key); }

void MovieDBController::setMovieArray(const QList<Value>& records) {
    mMovieArray = records;
    // The model is rebuilt from scratch. A thumbnail is attached only when coverArtSmall names an
    // existing file, so the delegate otherwise draws its placeholder.
    mModel->clear();
    for (const Value& r : records) {
        auto* item = new QStandardItem;
        item->setData(QVariant::fromValue(r), Qt::UserRole);
        const QString small = r.value(QStringLiteral("coverArtSmall")).toString();
        if (!small.isEmpty() && QFileInfo(small).isFile())
            item->setData(ZTImageExtension::imageByQuickLookWithPath(small, QSizeF(70, 70), false), Qt::DecorationRole);
        item->setSizeHint(QSize(0, 74));
        mModel->appendRow(item);
    }
    mSearchMsgField->setText(ZTLocalizedString("TotalCount").arg(records.size()));
    if (records.isEmpty()) mOKBtn->setEnabled(false);
    // Clearing the model drops the selection, so this resets the detail area and disables OK.
    tableViewSelectionDidChange();
}

void MovieDBController::searchAction() {
    mBackgroundView->setFocus();
    // A second start while a query runs is ignored; the button's stop path is the way out.
    if (isSearching()) return;
    const QString text = mSearchField->text();
    // Empty text only resets the controls and returns focus to the field; nothing is sent.
    if (text.isEmpty()) {
        resetProgress();
        mSearchIndicator->hide();
        setupSearchCancelButton(false);
        mSearchField->setFocus();
        return;
    }
    auto& defaults = UserDefaults::standard();
    const QUrl url = MovieDB::searchUrl(defaults.stringForKey(SettingsKey::ZTMovieDBServiceAddress),
                                        defaults.stringForKey(SettingsKey::ZTMovieDBServiceToken), text);
    if (url.isEmpty()) {
        // Without a service address there is nothing to ask, and no setting in the
        // preferences to send the user to: say so plainly.
        QTimer::singleShot(0, this, [] {
            ZTAlertWindow::runNotice(ZTLocalizedString("Alert"), ZTLocalizedString("MovieDBNotSetUp"));
        });
        return;
    }
    // The previous results and progress are cleared before the new query, so old rows never mix
    // with new ones.
    mMovieTableView->clearSelection();
    setMovieArray({});
    resetProgress();
    mSearchIndicator->show();
    setupSearchCancelButton(true);
    // One search object per query: replacing it aborts the older one, whose results are
    // never published.
    mSearch = std::make_unique<MovieDB::Search>(url, ZTDefaultImageCacheFolder());
    connect(mSearch.get(), &MovieDB::Search::progress, this, [this](const QString& title, int n, int total, int percent) {
        // For example, the third of 12 matches shows that match's title with 3 and 12, while
        // percent drives the field's progress fill.
        mSearchStatusField->setText(ZTLocalizedString("ItemLoadingMsg").arg(title, QString::number(n), QString::number(total)));
        mSearchField->setCurrentValue(percent);
    });
    connect(mSearch.get(), &MovieDB::Search::finished, this,
            [this](const QList<Value>& records, bool error) { searchFinished(records, error); });
    mSearch->start();
}

void MovieDBController::stopSearchAction() {
    // Completed records are taken before stopping, so a stopped query still lists what it had
    // finished; with no search object the list becomes empty.
    const QList<Value> sofar = mSearch ? mSearch->completedRecords() : QList<Value>();
    if (mSearch) mSearch->stop();
    resetProgress();
    mSearchStatusField->clear();
    mSearchIndicator->hide();
    setupSearchCancelButton(false);
    mSearchField->setFocus();
    setMovieArray(sofar);
}

void MovieDBController::searchFinished(const QList<Value>& records, bool error) {
    resetProgress();
    mSearchStatusField->clear();
    mSearchIndicator->hide();
    setupSearchCancelButton(false);
    mSearchField->setFocus();
    // Results are listed even when error is set, so any records delivered alongside an error still
    // appear.
    setMovieArray(records);
    // The alert runs after the network's delivery has returned, never inside it.
    if (error) QTimer::singleShot(0, this, [this] { showErrorMessage(); });
}

void MovieDBController::showErrorMessage() {
    ZTAlertWindow::runNotice(ZTLocalizedString("Alert"), ZTLocalizedString("MovieDBError"));
}

void MovieDBController::tableViewSelectionDidChange() {
    const QModelIndexList rows = mMovieTableView->selectionModel()->selectedRows();
    // A selected row outside mMovieArray is handled as no selection, which clears the details and
    // disables OK.
    if (rows.isEmpty() || rows.first().row() >= mMovieArray.size()) {
        resetTextFields();
        mOKBtn->setEnabled(false);
        return;
    }
    const Value r = mMovieArray.at(rows.first().row());
    mMetadataTitleField->setText(
        ZTLocalizedString("MovieDBMetadata").arg(r.value(QStringLiteral("movieTitle")).toString()));
    // Each label shows the record's text for its own key, so a field the match lacks is left
    // blank.
    for (auto it = mValueFields.cbegin(); it != mValueFields.cend(); ++it)
        it.value()->setText(r.value(it.key()).toString());
    mArtwork = QImage();
    const QString large = r.value(QStringLiteral("coverArtLarge")).toString();
    if (!large.isEmpty()) mArtwork = QImage(large);
    if (!mArtwork.isNull()) {
        mArtworkImageView->setPixmap(QPixmap::fromImage(
            mArtwork.scaled(mArtworkImageView->size().boundedTo(QSize(400, 400)), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        mArtworkImageSizeField->setText(QStringLiteral("(%1 x %2)").arg(mArtwork.width()).arg(mArtwork.height()));
    } else {
        mArtworkImageView->clear();
        mArtworkImageSizeField->clear();
    }
    mOKBtn->setEnabled(true);
}

void MovieDBController::changeTabAction(bool artwork) {
    mMetadataTabBtn->setButtonMode(0, !artwork, artwork);
    mArtworkTabBtn->setButtonMode(2, artwork, false);
    // Only the stacked page is switched here; the two buttons' modes just mark which tab is
    // active.
    mMetadataPlaceHolderView->setCurrentIndex(artwork ? 1 : 0);
}

void MovieDBController::closeControllerAction(int tag) {
    if (tag == 1) {
        const QModelIndexList rows = mMovieTableView->selectionModel()->selectedRows();
        Value dict = Value::dict();
        if (!rows.isEmpty() && rows.first().row() < mMovieArray.size()) {
            const Value r = mMovieArray.at(rows.first().row());
            // Empty label texts are skipped, so the dictionary holds only the fields the match
            // actually filled.
            for (const auto& [out, in] : kHandOver) {
                const QString text = mValueFields.value(QLatin1String(in))->text();
                if (!text.isEmpty()) dict.set(QLatin1String(out), Value(text));
            }
            // Only a yyyy-MM-dd text gives a valid date: "2010-07-16" becomes midnight of that
            // day, while "2010" yields an invalid date and no releasedDate entry.
            QDateTime released = QDateTime(QDate::fromString(mValueFields.value("releaseDate")->text().trimmed(),
                                                            QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
            if (released.isValid()) dict.set(QStringLiteral("releasedDate"), Value(released));
            // These two IDs come from the record itself, not from a label, since no label shows
            // them.
            for (const char* key : {"imdbID", "tagChimpID"}) {
                const QString v = r.value(QLatin1String(key)).toString();
                if (!v.isEmpty()) dict.set(QLatin1String(key), Value(v));
            }
        }
        // An empty dictionary is accepted without asking, and the caller then receives an empty
        // result.
        if (dict.size() > 0) {
            const bool confirmed = confirmHook() ? confirmHook()()
                                                 : ZTAlertWindow::runQuestion(ZTLocalizedString("Alert"),
                                                                              ZTLocalizedString("ApplyNewMetadata"));
            if (!confirmed) {
                // A refused result is never handed over later by Cancel.
                mMetaDictionary = Value::dict();
                return;
            }
            // The artwork goes under a name of ours in Temp; the inspector that applies it owns the file.
            if (!mArtwork.isNull()) {
                const QString path = QDir(ZTDefaultTempFolder()).filePath(ZTUUID() + QStringLiteral(".jpg"));
                // The artwork key is added only when the JPEG was written; a failed write still
                // hands over the text fields.
                if (AtomicFile::write(path, ZTImageExtension::JPEGRepresentation(mArtwork)))
                    dict.set(QStringLiteral("artwork"), Value(path));
            }
        }
        mMetaDictionary = dict;
        accept();
        return;
    }
    // Cancel stops a running query first and always leaves an empty dictionary behind before
    // rejecting.
    if (isSearching()) stopSearchAction();
    mMetaDictionary = Value::dict();
    reject();
}
