/*
 * Edits one movie record (the item's dictionary) in a single shared, application-modal dialog with
 * three tabbed pages, a thumbnail and Previous/Next/Lookup/Visit/Cancel/OK buttons.
 * setItemDictionary stores the item, refills the pop-ups and copies the record into the controls
 * with mFilling set, so change handlers do not write back while the controls are being filled. OK
 * copies the controls back through saveDataToItem and posts UpdateSavedItem. Keyword checks,
 * additions and lookup results for artwork and ids write to the record at once, which is why
 * Cancel restores exactly those keys. Previous/Next save the same way as OK and post SelectNewItem
 * with the new index. The static hooks replace the alert window, the lookup sheet and URL opening.
 */
#include "app/content/InfoInspector.h"

#include "app/content/KeywordChecklist.h"

#include "app/content/ArtworkHandOver.h"
#include "app/BrowserController.h"
#include "library/BrowserDataSource.h"
#include "library/MetadataLists.h"
#include "library/windows/MovieDBController.h"
#include "platform/NotificationCenter.h"
#include "platform/SafeImageReader.h"
#include "platform/UserDefaults.h"
#include "controls/PopUpButton.h"
#include "views/ZTAlertWindow.h"
#include "controls/ZTCalendarControl.h"
#include "utilities/ZTDefaultLists.h"
#include "utilities/ZTFunctions.h"
#include "utilities/ZTMovieFunctions.h"
#include "controls/ZTMButton.h"
#include "utilities/ZTNotifications.h"
#include "controls/ZTProCheckboxButton.h"
#include "controls/ZTProHeaderTabButton.h"
#include "views/ZTProToolTipWindow.h"
#include "controls/ZTRatingView.h"
#include "utilities/ZTStringExtension.h"
#include "views/ZTWindowFrame.h"
#include "views/ZTPlainLabel.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QUrl>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The first item of every pop-up, meaning "no value": selecting it removes the key on save, and it
// is stripped from the list names so it appears only once.
const QString kNoValue = QStringLiteral("-------");

// A QPointer, so it reads null once the dialog (deleted on close) is gone; closeEvent also clears
// it so the next sharedController builds a fresh dialog.
QPointer<InfoInspector>& sharedInstance()
{
    static QPointer<InfoInspector> instance;
    return instance;
}

// Text keys in the order OK writes them (the pop-ups, date, rating and synopsis first).
const QStringList& textKeys()
{
    // Each key must also have a field made by makeField: readDataFromItem and saveDataToItem index
    // mFields with operator[], which would insert an empty entry for a key with no field.
    static const QStringList keys = {"Album", "Author", "Comment", "Copyright", "Description", "Director", "Producer",
                                     "Artist", "Name", "Information", "Software", "Year", "Show", "SeasonNumber",
                                     "EpisodeID", "EpisodeNumber"};
    return keys;
}

// Null when there is no default browser controller; every caller treats null as "no library".
BrowserDataSource* library()
{
    BrowserController* b = BrowserController::defaultController();
    return b ? b->dataSource() : nullptr;
}

// The rows of the keyword list: the library's keyword store as sorted by KeywordChecklist, or an
// empty list without a library.
QStringList sharedKeywords()
{
    BrowserDataSource* lib = library();
    return lib ? KeywordChecklist::sortedStore(lib->keywords()) : QStringList();
}

// A null original means the key was absent when the record was read, so it is removed rather than
// stored as null.
void restoreKey(Value record, const QString& key, const Value& original)
{
    if (original.isNull())
        record.remove(key);
    else
        record.set(key, original);
}

}  // namespace

// When set, replaces the notice window in alert(); a function-local static, so it outlives any one
// dialog.
std::function<void(const QString&)>& InfoInspector::alertHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

// When set, showMetaQueryPanelAction calls it synchronously with the title text instead of opening
// the search sheet.
std::function<Value(const QString&)>& InfoInspector::lookupHook()
{
    static std::function<Value(const QString&)> hook;
    return hook;
}

std::function<void(const QUrl&)>& InfoInspector::openUrlHook()
{
    // Opens with the desktop by default; if the hook is cleared, visitTMDbAction opens nothing.
    static std::function<void(const QUrl&)> hook = [](const QUrl& url) { ZTOpenWithDesktop(url); };
    return hook;
}

InfoInspector* InfoInspector::sharedController()
{
    // Made on demand; existingController returns null instead when no dialog is open.
    if (!sharedInstance()) sharedInstance() = new InfoInspector();
    return sharedInstance();
}

InfoInspector* InfoInspector::existingController() { return sharedInstance(); }

// No parent and deleted on close, so each closing ends this instance; buildWindow must run before
// the frame is installed over the finished layout.
InfoInspector::InfoInspector() : QDialog(nullptr)
{
    setObjectName(QStringLiteral("InfoInspector"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    buildWindow();
    ZTWindowFrame::install(this, ZTWindowFrame::WindowStyle);
}

InfoInspector::~InfoInspector()
{
    // The calendar pop-over is a separate window, so it is deleted here if it is still open.
    if (mDetailCalendarWindow) delete mDetailCalendarWindow.data();
}

// ---- Building ---------------------------------------------------------------------

QLineEdit* InfoInspector::makeField(const QString& key, const QString& labelKey)
{
    // Registers the field under its record key, which is also its object name; the label key is
    // kept as a property. The form layout reparents it into its page.
    auto* f = new QLineEdit(this);
    f->setObjectName(key);
    f->setProperty("labelKey", labelKey);
    mFields.insert(key, f);
    return f;
}

QWidget* InfoInspector::labelled(QWidget* page, const QList<QPair<QString, QWidget*>>& rows)
{
    // Installs a form layout on `page`; an empty label key gives a blank label, any other is
    // localized and shown bold at 10 points, right-aligned.
    auto* form = new QFormLayout(page);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (const auto& row : rows) {
        QLabel* label = ZTPlainLabel(row.first.isEmpty() ? QString() : ZTLocalizedString(row.first), page);
        QFont f = label->font();
        f.setPointSize(10);
        f.setBold(true);
        label->setFont(f);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        form->addRow(label, row.second);
    }
    return page;
}

QWidget* InfoInspector::buildInfoPage()
{
    // All four pop-ups are made here, VideoKind among them, though buildVideoPage lays VideoKind
    // out on the video page.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("InfoView"));
    for (const char* key : {"Duration", "Size", "Format"}) {
        QLabel* l = ZTPlainLabel(QString(), page);
        l->setObjectName(QString::fromLatin1(key));
        mReadOnly.insert(QString::fromLatin1(key), l);
    }
    for (const char* key : {"Studio", "Genre", "Rated", "VideoKind"}) {
        auto* p = new ZTProPopUpButton(page);
        p->setUseHUDStyle(false);
        p->setObjectName(QString::fromLatin1(key));
        mPopUps.insert(QString::fromLatin1(key), p);
    }
    // Typed dates are checked only when editing finishes; releaseFieldEdited accepts them or puts
    // the last date back.
    mDetailsReleaseField = new QLineEdit(page);
    mDetailsReleaseField->setObjectName(QStringLiteral("ReleasedDate"));
    mDetailsReleaseField->setPlaceholderText(noDateText());
    connect(mDetailsReleaseField, &QLineEdit::editingFinished, this, &InfoInspector::releaseFieldEdited);
    mDetailShowCalendarBtn = new ZTMButton(page);
    mDetailShowCalendarBtn->setObjectName(QStringLiteral("ShowCalendar"));
    mDetailShowCalendarBtn->setToolTip(ZTLocalizedString("ChangeDate"));
    mDetailShowCalendarBtn->setButtonTitle(QStringLiteral("…"), true);
    mDetailShowCalendarBtn->setFixedWidth(40);
    connect(mDetailShowCalendarBtn, &QAbstractButton::clicked, this, &InfoInspector::showCalendarAction);
    auto* dateRow = new QWidget(page);
    auto* dl = new QHBoxLayout(dateRow);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->addWidget(mDetailsReleaseField, 1);
    dl->addWidget(mDetailShowCalendarBtn);
    mDetailsRatingIndicator = new ZTRatingView(page);
    mDetailsRatingIndicator->setObjectName(QStringLiteral("Rating"));
    mDetailsSynopsisTextView = new QPlainTextEdit(page);
    mDetailsSynopsisTextView->setObjectName(QStringLiteral("Synopsis"));
    mDetailsSynopsisTextView->setTabChangesFocus(true);

    // Rows in display order; the Name field is made and registered in this call.
    return labelled(page, {{"TitleMsg", makeField("Name", "TitleMsg")},
                           {"DurationShotMsg", mReadOnly["Duration"]},
                           {"FileSizeMsg", mReadOnly["Size"]},
                           {"FormatMsg", mReadOnly["Format"]},
                           {"StudioMsg", mPopUps["Studio"]},
                           {"GenreMsg", mPopUps["Genre"]},
                           {"ReleasedDateMsg", dateRow},
                           {"RatingMsg", mDetailsRatingIndicator},
                           {"RatedMsg", mPopUps["Rated"]},
                           {"SynopsisMsg", mDetailsSynopsisTextView}});
}

QWidget* InfoInspector::buildVideoPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("MetadataView"));
    mMetaKeywordTableView = new QListWidget(page);
    mMetaKeywordTableView->setObjectName(QStringLiteral("Keywords"));
    // Check changes made while filling (list rebuilds, programmatic checks) are ignored; a user's
    // click goes through setKeywordChecked, which writes the record at once.
    connect(mMetaKeywordTableView, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (mFilling) return;
        setKeywordChecked(mMetaKeywordTableView->row(item), item->checkState() == Qt::Checked);
    });
    mMetaNumberOfKeywordField = ZTPlainLabel(QString(), page);
    mMetaNumberOfKeywordField->setObjectName(QStringLiteral("KeywordCount"));
    {
        QFont f = mMetaNumberOfKeywordField->font();
        f.setPointSize(10);
        mMetaNumberOfKeywordField->setFont(f);
    }
    mAddKeywordField = new QLineEdit(page);
    mAddKeywordField->setObjectName(QStringLiteral("AddKeyword"));
    mAddKeywordField->setPlaceholderText(ZTLocalizedString("AddKeywordPlaceholdStr"));
    connect(mAddKeywordField, &QLineEdit::returnPressed, this, &InfoInspector::addNewKeywordAction);
    auto* addRow = new QWidget(page);
    auto* al = new QHBoxLayout(addRow);
    al->setContentsMargins(0, 0, 0, 0);
    al->addWidget(mAddKeywordField, 1);
    auto* add = new ZTMButton(addRow);
    // The button's title is set later, by setupButtons, under the name "Add".
    add->setTag(5);
    mButtons.insert(QStringLiteral("Add"), add);
    al->addWidget(add);
    connect(add, &QAbstractButton::clicked, this, &InfoInspector::addNewKeywordAction);
    auto* keywords = new QWidget(page);
    auto* kl = new QVBoxLayout(keywords);
    kl->setContentsMargins(0, 0, 0, 0);
    kl->addWidget(mMetaKeywordTableView, 1);
    kl->addWidget(mMetaNumberOfKeywordField);
    // The VideoKind pop-up made by buildInfoPage is placed here, on the video page.
    return labelled(page, {{"VideoKindMsg", mPopUps["VideoKind"]},
                           {"AlbumMsg", makeField("Album", "AlbumMsg")},
                           {"AuthorMsg", makeField("Author", "AuthorMsg")},
                           {"CommentMsg", makeField("Comment", "CommentMsg")},
                           {"Keywords", keywords},
                           {"EnterNewKeyword", addRow}});
}

QWidget* InfoInspector::buildAdvancedPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("AdvancedView"));
    return labelled(page, {{"CopyrightMsg", makeField("Copyright", "CopyrightMsg")},
                           {"DescriptionMsg", makeField("Description", "DescriptionMsg")},
                           {"DirectorMsg", makeField("Director", "DirectorMsg")},
                           {"ProducerMsg", makeField("Producer", "ProducerMsg")},
                           {"ActorMsg", makeField("Artist", "ActorMsg")},
                           {"InformationMsg", makeField("Information", "InformationMsg")},
                           {"SoftwareMsg", makeField("Software", "SoftwareMsg")},
                           {"YearMsg", makeField("Year", "YearMsg")},
                           {"ShowMsg", makeField("Show", "ShowMsg")},
                           {"SeasonNumberMsg", makeField("SeasonNumber", "SeasonNumberMsg")},
                           {"EpisodeIDMsg", makeField("EpisodeID", "EpisodeIDMsg")},
                           {"EpisodeNumberMsg", makeField("EpisodeNumber", "EpisodeNumberMsg")}});
}

void InfoInspector::buildWindow()
{
    // Top to bottom: the tab row, the thumbnail beside the stacked pages, the button row, plus the
    // hidden calendar view used by the pop-over.
    auto* root = new QVBoxLayout(this);
    auto* tabs = new QHBoxLayout;
    tabs->setSpacing(0);
    tabs->addStretch();
    const char* tabKeys[3] = {"InfoMsg", "VideoMsg", "AdvancedMsg"};
    // Tab i switches to page i, so the tab order must match the order the pages are added to the
    // stacked widget below.
    for (int i = 0; i < 3; ++i) {
        mTabs[i] = new ZTProHeaderTabButton(this);
        mTabs[i]->setObjectName(QString::fromLatin1(tabKeys[i]));
        mTabs[i]->setText(ZTLocalizedString(tabKeys[i]));
        mTabs[i]->setFixedSize(96, 24);
        connect(mTabs[i], &QAbstractButton::clicked, this, [this, i] { changeViewAction(i); });
        tabs->addWidget(mTabs[i]);
    }
    tabs->addStretch();
    root->addLayout(tabs);

    auto* middle = new QHBoxLayout;
    mImageView = new QLabel(this);
    mImageView->setObjectName(QStringLiteral("Thumbnail"));
    mImageView->setFixedSize(160, 120);
    mImageView->setAlignment(Qt::AlignCenter);
    middle->addWidget(mImageView, 0, Qt::AlignTop);
    mContentView = new QStackedWidget(this);
    mContentView->addWidget(buildInfoPage());
    mContentView->addWidget(buildVideoPage());
    mContentView->addWidget(buildAdvancedPage());
    middle->addWidget(mContentView, 1);
    root->addLayout(middle, 1);

    auto* bottom = new QHBoxLayout;
    // Each button is registered by name in mButtons; setupButtons and controlButtons look them up
    // by those names.
    auto addButton = [&](const QString& name, int tag) {
        auto* b = new ZTMButton(this);
        b->setObjectName(name);
        b->setTag(tag);
        b->setPosition(3, name == QLatin1String("OK"));
        b->setTurnOffRollOver(true);
        mButtons.insert(name, b);
        bottom->addWidget(b);
        return b;
    };
    // The tags passed to the actions match their meaning there: jumpIndexAction takes 1 as Next
    // and 0 as Previous, saveAction takes 1 as OK and 0 as Cancel.
    connect(addButton(QStringLiteral("Previous"), 0), &QAbstractButton::clicked, this, [this] { jumpIndexAction(0); });
    connect(addButton(QStringLiteral("Next"), 1), &QAbstractButton::clicked, this, [this] { jumpIndexAction(1); });
    connect(addButton(QStringLiteral("Lookup"), 0), &QAbstractButton::clicked, this,
            &InfoInspector::showMetaQueryPanelAction);
    connect(addButton(QStringLiteral("Visit"), 0), &QAbstractButton::clicked, this, &InfoInspector::visitTMDbAction);
    bottom->addStretch();
    connect(addButton(QStringLiteral("Cancel"), 0), &QAbstractButton::clicked, this, [this] { saveAction(0); });
    connect(addButton(QStringLiteral("OK"), 1), &QAbstractButton::clicked, this, [this] { saveAction(1); });
    // Cancel is given the Escape character as its key equivalent.
    mButtons[QStringLiteral("Cancel")]->setKeyEquivalent(QStringLiteral("\x1b"));
    root->addLayout(bottom);

    // The release-date pop-over's content: the calendar, its check box and Done.
    mCalendarView = new QWidget(this);
    // Parented to the dialog and hidden; showCalendarAction hands it to a tooltip window and
    // closeCalendarAction takes it back.
    mCalendarView->setObjectName(QStringLiteral("CalendarView"));
    mCalendarView->hide();
    auto* cl = new QVBoxLayout(mCalendarView);
    mCalendarControl = new ZTCalendarControl(mCalendarView);
    cl->addWidget(mCalendarControl);
    auto* cb = new QHBoxLayout;
    mCalendarEnableBtn = new ZTProCheckboxButton(mCalendarView);
    mCalendarEnableBtn->setCheckable(true);
    mCalendarEnableBtn->setIsHUDMode(true);
    mCalendarEnableBtn->setText(ZTLocalizedString("ChangeDate"));
    // Clicking the check box puts the record's stored date back into the field and calendar,
    // whatever state it is left in.
    connect(mCalendarEnableBtn, &QAbstractButton::clicked, this, &InfoInspector::resetDateFromRecord);
    cb->addWidget(mCalendarEnableBtn);
    auto* done = new ZTMButton(mCalendarView);
    done->setObjectName(QStringLiteral("Done"));
    done->setButtonTitle(ZTLocalizedString("Done"), false);
    connect(done, &QAbstractButton::clicked, this, &InfoInspector::closeCalendarAction);
    mButtons.insert(QStringLiteral("Done"), done);
    cb->addWidget(done);
    cl->addLayout(cb);
    connect(mCalendarControl, &ZTCalendarControl::calendarControlDidChangeDate, this, [this] {
        // Only while the check box is on does a chosen date reach the field.
        if (mFilling || !mCalendarEnableBtn->isChecked()) return;
        setReleaseDate(QDateTime(mCalendarControl->date(), QTime(0, 0)));
    });

    // Runs last because it indexes mButtons with operator[], which needs every titled button, Add
    // included, to exist already.
    setupButtons();
    resize(620, 520);
}

void InfoInspector::setupButtons()
{
    // Pairs of (button name, localization key of its title).
    const QList<QPair<QString, QString>> titles = {{"OK", "OK"},
                                                   {"Cancel", "Cancel"},
                                                   {"Next", "Next"},
                                                   {"Previous", "Previous"},
                                                   {"Lookup", "GetMetadataFromTagChimp"},
                                                   {"Visit", "VisitMovieDatabase"},
                                                   {"Add", "Add"}};
    for (const auto& t : titles) mButtons[t.first]->setButtonTitle(ZTLocalizedString(t.second), true);
}

void InfoInspector::fillPopUps()
{
    // Rebuilt on each record read so changes to the shared lists show up; item 0 is always
    // kNoValue, and kNoValue is removed from the names so it is not listed twice.
    MetadataLists& lists = MetadataLists::shared();
    const QList<QPair<QString, QStringList>> entries = {{"Studio", lists.studios()},
                                                        {"Genre", lists.genres()},
                                                        {"Rated", ZTDefaultRatedList()},
                                                        {"VideoKind", ZTDefaultVideoKindList()}};
    for (const auto& e : entries) {
        PopUpButton* p = mPopUps[e.first];
        p->removeAllItems();
        p->addItemWithTitle(kNoValue);
        QStringList names = e.second;
        names.removeAll(kNoValue);
        p->addItemsWithTitles(names);
    }
}

// ---- Record <-> controls -------------------------------------------------------------

void InfoInspector::setItemDictionary(const ZTItem& item, unsigned index, unsigned count, bool show)
{
    // mHasRecord is false when the item holds no dictionary; then reading, saving, keywords and
    // stepping all do nothing, but the window can still be shown. Index and count decide whether
    // Previous and Next are enabled.
    mItemDictionary = item;
    mHasRecord = item.itemDict().isDict();
    mCurrentItemIndex = index;
    mCurrentTotalCount = count;
    setWindowTitle(item.itemName());
    updateAllData();
    if (show) {
        // Goes to the info page and focuses the Name field.
        changeViewAction(0);
        // Application-modal but not blocking: the content pane's stepping answers arrive
        // through the running event loop.
        setWindowModality(Qt::ApplicationModal);
        QDialog::show();
        raise();
        activateWindow();
    }
}

void InfoInspector::updateAllData()
{
    // Pop-ups are filled before reading so the record's titles can be found in them; the check box
    // starts off so calendar clicks do not change the date until it is turned on.
    fillPopUps();
    readDataFromItem();
    mCalendarEnableBtn->setChecked(false);
    controlButtons(true);
}

void InfoInspector::readDataFromItem()
{
    if (!mHasRecord) return;
    // Held for the whole read so the keyword and calendar handlers triggered by filling do not
    // write back into the record.
    mFilling = true;
    const Value r = mItemDictionary.itemDict();
    for (auto it = mPopUps.cbegin(); it != mPopUps.cend(); ++it) {
        const Value v = r.value(it.key());
        const int idx = v.isString() ? it.value()->indexOfItemWithTitle(v.toString()) : -1;
        // Index 0 is kNoValue, so an absent, non-string or unlisted value shows "-------"; for
        // example a stored Genre missing from the genre list shows "-------", and OK then removes
        // the Genre key.
        it.value()->selectItemAtIndex(idx > 0 ? idx : 0);
    }
    const Value date = r.value(QStringLiteral("ReleasedDate"));
    setReleaseDate(date.isDate() ? date.toDate() : QDateTime());
    // Duration is stored in seconds and Size in bytes; both are formatted for display only and
    // never written back.
    mReadOnly["Duration"]->setText(ZTConvertSecsToString(float(r.value(QStringLiteral("Duration")).toDouble())));
    mReadOnly["Size"]->setText(ZTFormattedFileSizeWithBytes(r.value(QStringLiteral("Size")).toDouble()));
    mReadOnly["Format"]->setText(r.value(QStringLiteral("Format")).toString());
    const Value rating = r.value(QStringLiteral("Rating"));
    if (rating.isNumber()) mDetailsRatingIndicator->setRating(qRound(rating.toDouble()));
    mDetailsSynopsisTextView->setPlainText(r.value(QStringLiteral("Synopsis")).toString());
    // Null clears the field, a string is shown as it is, and a number is shown as an integer, so a
    // stored SeasonNumber of 2 shows "2".
    for (const QString& key : textKeys()) {
        const Value v = r.value(key);
        if (v.isNull())
            mFields[key]->clear();
        else if (v.isString())
            mFields[key]->setText(v.toString());
        else if (v.isNumber())
            mFields[key]->setText(QString::number(v.toInt64()));
    }
    // What Cancel puts back.
    mOriginalKeywords = r.value(QStringLiteral("Keywords"));
    mOriginalImdbID = r.value(QStringLiteral("imdbID"));
    mOriginalTagChimpID = r.value(QStringLiteral("tagChimpID"));
    mOriginalArtwork = r.value(QStringLiteral("artwork"));
    rebuildKeywordList();
    // The thumbnail comes from the item's thumbnail path, not from the record's artwork key.
    showThumbnail(mItemDictionary.thumbPath());
    mFilling = false;
}

void InfoInspector::saveDataToItem()
{
    // The reverse of readDataFromItem; keywords are not written here because each check already
    // wrote them.
    if (!mHasRecord) return;
    Value r = mItemDictionary.itemDict();
    for (const char* key : {"Studio", "Genre", "Rated"}) {
        const QString title = mPopUps[QString::fromLatin1(key)]->titleOfSelectedItem();
        // An empty title or "-------" removes the key, so "no value" is stored as an absent key,
        // never as the placeholder text.
        if (title.isEmpty() || title == kNoValue)
            r.remove(QString::fromLatin1(key));
        else
            r.set(QString::fromLatin1(key), Value(title));
    }
    // A field that does not hold a date was put back when the user left it; whatever
    // remains that is not a date keeps the stored date.
    releaseFieldEdited();
    // releaseFieldEdited runs first so text typed into the field without leaving it still counts.
    if (mShownDate.isValid())
        r.set(QStringLiteral("ReleasedDate"), Value(mShownDate));
    else
        r.remove(QStringLiteral("ReleasedDate"));
    // The rating is always written, as a float, even when the record had none.
    r.set(QStringLiteral("Rating"), Value(float(mDetailsRatingIndicator->rating())));
    const QString synopsis = mDetailsSynopsisTextView->toPlainText();
    if (synopsis.isEmpty())
        r.remove(QStringLiteral("Synopsis"));
    else
        r.set(QStringLiteral("Synopsis"), Value(synopsis));
    {
        const QString kind = mPopUps["VideoKind"]->titleOfSelectedItem();
        if (kind.isEmpty() || kind == kNoValue)
            r.remove(QStringLiteral("VideoKind"));
        else
            r.set(QStringLiteral("VideoKind"), Value(kind));
    }
    // Empty Name and Description keep their stored values; any other empty field removes its key,
    // so clearing Director deletes it while clearing Name leaves the old name.
    for (const QString& key : textKeys()) {
        const QString text = mFields[key]->text();
        if (!text.isEmpty())
            r.set(key, Value(text));
        else if (key != QLatin1String("Name") && key != QLatin1String("Description"))
            r.remove(key);
    }
    // Posted once the record holds the controls' values.
    NotificationCenter::defaultCenter().postNotification(ZTNotification::UpdateSavedItem);
}

void InfoInspector::setReleaseDate(const QDateTime& date)
{
    // The time is dropped to midnight; an invalid date becomes the null QDateTime that means "no
    // date".
    mShownDate = date.isValid() ? QDateTime(date.date(), QTime(0, 0)) : QDateTime();
    // With no date, the field shows noDateText, the same text releaseFieldEdited accepts as
    // "clear".
    mDetailsReleaseField->setText(mShownDate.isValid() ? mShownDate.toString(dateFormat()) : noDateText());
    // The calendar's own change signal is ignored while its date is set here; the earlier mFilling
    // is restored because callers may already be filling. With no date the calendar shows today,
    // but mShownDate stays null.
    const bool was = mFilling;
    mFilling = true;
    mCalendarControl->setDate(mShownDate.isValid() ? mShownDate.date() : QDate::currentDate());
    mFilling = was;
}

void InfoInspector::releaseFieldEdited()
{
    // Dates only: "--/--/----" (or nothing) clears the date, a date in the field's form
    // replaces it, and any other text puts the last date back.
    const QString text = mDetailsReleaseField->text().trimmed();
    if (text.isEmpty() || text == noDateText()) {
        setReleaseDate(QDateTime());
        return;
    }
    // Parsed only in dateFormat; text in any other form gives an invalid date, so mShownDate is
    // reapplied and the field is rewritten with the last date.
    const QDate d = QDate::fromString(text, dateFormat());
    setReleaseDate(d.isValid() ? QDateTime(d, QTime(0, 0)) : mShownDate);
}

void InfoInspector::showThumbnail(const QString& path)
{
    // The label's size is taken now, on the calling thread; the work reads and scales the image,
    // and the step it returns sets the pixmap, or clears it when the image could not be read.
    const QSize size = mImageView->size();
    mThumbnailWork.start([this, path, size]() -> LatestWork::Answer {
        const QImage image = SafeImageReader::readImage(path);
        const QImage scaled = image.isNull() ? QImage() : image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return [this, scaled] { mImageView->setPixmap(scaled.isNull() ? QPixmap() : QPixmap::fromImage(scaled)); };
    });
}

// ---- Keywords -------------------------------------------------------------------------

void InfoInspector::rebuildKeywordList()
{
    // Rows are every library keyword; a row is checked when the record's Keywords, split by
    // KeywordChecklist, contain it. The count label gets the checked count and then the total.
    const bool was = mFilling;
    mFilling = true;
    mMetaKeywordTableView->clear();
    const QStringList all = sharedKeywords();
    const QStringList mine = mHasRecord ? KeywordChecklist::split(mItemDictionary.itemDict().value(QStringLiteral("Keywords")))
                                        : QStringList();
    int checked = 0;
    for (const QString& k : all) {
        auto* item = new QListWidgetItem(k, mMetaKeywordTableView);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        const bool on = mine.contains(k);
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        if (on) ++checked;
    }
    mMetaNumberOfKeywordField->setText(ZTLocalizedString("CountOfKeyword").arg(QString::number(checked),
                                                                               QString::number(all.size())));
    mFilling = was;
}

void InfoInspector::setKeywordChecked(int row, bool checked)
{
    // Rows outside the list are ignored; the check state is set while filling so itemChanged does
    // not call back into this method.
    if (row < 0 || row >= mMetaKeywordTableView->count()) return;
    QListWidgetItem* item = mMetaKeywordTableView->item(row);
    const bool was = mFilling;
    mFilling = true;
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    mFilling = was;
    updateKeywords();
}

// Writes the Keywords key at once, not on OK: KeywordChecklist::join gets every row, the checked
// ones and the stored value. The list is then rebuilt from the record and the library.
void InfoInspector::updateKeywords()
{
    if (!mHasRecord) return;
    Value r = mItemDictionary.itemDict();
    QStringList rows, checked;
    for (int i = 0; i < mMetaKeywordTableView->count(); ++i) {
        QListWidgetItem* item = mMetaKeywordTableView->item(i);
        rows << item->text();
        if (item->checkState() == Qt::Checked) checked << item->text();
    }
    r.set(QStringLiteral("Keywords"), Value(KeywordChecklist::join(rows, checked, r.value(QStringLiteral("Keywords")))));
    rebuildKeywordList();
    NotificationCenter::defaultCenter().postNotification(ZTNotification::UpdateKeywordList);
}

void InfoInspector::alert(const QString& message)
{
    // The hook, when set, takes the message and no window is shown.
    if (alertHook()) {
        alertHook()(message);
        return;
    }
    ZTAlertWindow::runNotice(ZTLocalizedString("Alert"), message);
}

void InfoInspector::addNewKeywordAction()
{
    // Checks in order: empty text, a name that cannot be stored, no library (returns silently,
    // keeping the text), then duplicates.
    const QString keyword = mAddKeywordField->text().trimmed();
    BrowserDataSource* lib = library();
    if (keyword.isEmpty()) {
        alert(ZTLocalizedString("KeywordEmptyErr"));
        return;
    }
    // A keyword is stored in a comma-separated list: a comma or line break would split it.
    if (!MetadataLists::isStorableName(keyword)) {
        alert(ZTLocalizedString("KeywordCommaErr"));
        return;
    }
    if (!lib) return;
    Value dict = lib->keywords();
    // A duplicate is an exact key in the store or a case-insensitive match, so "drama" is refused
    // when "Drama" exists; the field is cleared either way.
    bool duplicate = dict.contains(keyword);
    for (const QString& k : sharedKeywords()) duplicate = duplicate || k.compare(keyword, Qt::CaseInsensitive) == 0;
    if (duplicate) {
        alert(ZTLocalizedString("KeywordDupErr").arg(keyword));
        mAddKeywordField->clear();
        return;
    }
    // The new keyword is stored with itself as its value; updateKeywords then rebuilds the list,
    // which picks it up from the library.
    dict.set(keyword, Value(keyword));
    mAddKeywordField->clear();
    updateKeywords();
}

// ---- Actions ----------------------------------------------------------------------------

void InfoInspector::saveAction(int tag)
{
    // Without a record both buttons only close. OK stamps DateModified and saves the controls;
    // Cancel only restores the keys written while editing, since every other change lived only in
    // the controls.
    if (mHasRecord) {
        Value r = mItemDictionary.itemDict();
        if (tag == 1) {
            r.set(QStringLiteral("DateModified"), Value(QDateTime::currentDateTime()));
            saveDataToItem();
        } else {
            // Exactly what was there when the record was read: absent keys stay absent.
            const QString artwork = r.value(QStringLiteral("artwork")).toString();
            restoreKey(r, QStringLiteral("Keywords"), mOriginalKeywords);
            restoreKey(r, QStringLiteral("imdbID"), mOriginalImdbID);
            restoreKey(r, QStringLiteral("tagChimpID"), mOriginalTagChimpID);
            restoreKey(r, QStringLiteral("artwork"), mOriginalArtwork);
            // A cover the lookup handed over through Temp is no longer wanted.
            if (!artwork.isEmpty() && Value(artwork) != mOriginalArtwork) ZTRemoveHandedOverFile(artwork);
            NotificationCenter::defaultCenter().postNotification(
                ZTNotification::UpdateKeywordList);
        }
    }
    finish();
}

void InfoInspector::finish()
{
    // The pop-over is closed first so the calendar view returns to the dialog before the dialog
    // closes.
    closeCalendarAction();
    close();
}

void InfoInspector::closeEvent(QCloseEvent* event)
{
    // Clearing the shared pointer here makes the next sharedController build a fresh dialog, since
    // this one is deleted on close.
    mMetaKeywordTableView->clear();
    if (sharedInstance() == this) sharedInstance() = nullptr;
    QDialog::closeEvent(event);
}

void InfoInspector::jumpIndexAction(int tag)
{
    if (!mHasRecord) return;
    Value r = mItemDictionary.itemDict();
    if (tag == 1) {
        // At either end nothing is saved or posted and the buttons are refreshed; for example
        // index 4 of 5 with Next gives 5 >= 5, and the dialog stays on the last item.
        if (mCurrentItemIndex + 1 >= mCurrentTotalCount) {
            controlButtons(true);
            return;
        }
    } else if (mCurrentItemIndex == 0) {
        // Nothing before the first item.
        controlButtons(true);
        return;
    }
    // Stepping saves the same way as OK before moving.
    r.set(QStringLiteral("DateModified"), Value(QDateTime::currentDateTime()));
    saveDataToItem();
    const unsigned next = tag == 1 ? mCurrentItemIndex + 1 : mCurrentItemIndex - 1;
    mCurrentItemIndex = next;
    // The notification may replace or close the dialog, so the buttons are only touched when it
    // still exists after posting.
    QPointer<InfoInspector> self(this);
    NotificationCenter::defaultCenter().postNotification(ZTNotification::SelectNewItem,
                                                         Value((long long)next));
    if (self) controlButtons(true);
}

void InfoInspector::controlButtons(bool enabled)
{
    // The four buttons are set together, then the ends override: index 0 disables Previous and the
    // last index disables Next, so with a count of 1 both are off.
    for (const char* name : {"Previous", "Next", "OK", "Cancel"}) mButtons[QString::fromLatin1(name)]->setEnabled(enabled);
    if (mCurrentItemIndex == 0) mButtons["Previous"]->setEnabled(false);
    if (mCurrentItemIndex + 1 >= mCurrentTotalCount) mButtons["Next"]->setEnabled(false);
}

void InfoInspector::changeEvent(QEvent* event)
{
    // The buttons follow the window's activation, except while the pop-over is open, because
    // showCalendarAction disabled them and closeCalendarAction turns them back on.
    if (event->type() == QEvent::ActivationChange && !mDetailCalendarWindow) controlButtons(isActiveWindow());
    QDialog::changeEvent(event);
}

void InfoInspector::changeViewAction(int page)
{
    // Out-of-range pages are clamped, so 5 shows the advanced page.
    page = std::clamp(page, 0, 2);
    mContentView->setCurrentIndex(page);
    // (placement, selected, divider) for each button, by chosen page.
    static const bool selected[3][3] = {{true, false, false}, {false, true, false}, {false, false, true}};
    static const bool divider[3][3] = {{false, true, false}, {false, true, false}, {true, false, false}};
    // Each tab gets its index, whether it is the chosen one, and its divider flag from the chosen
    // page's row; choosing page 2 puts the divider on tab 0.
    for (int i = 0; i < 3; ++i) mTabs[i]->setButtonMode(i, selected[page][i], divider[page][i]);
    // Focus goes to the first text field of the chosen page.
    QWidget* first = page == 0 ? mFields["Name"] : page == 1 ? mFields["Album"] : mFields["Copyright"];
    first->setFocus();
}

int InfoInspector::currentPage() const { return mContentView->currentIndex(); }

// These use value(), which returns null for an unknown key without inserting one, unlike the
// operator[] lookups used elsewhere.
QLineEdit* InfoInspector::field(const QString& key) const { return mFields.value(key); }
PopUpButton* InfoInspector::popUp(const QString& key) const { return mPopUps.value(key); }
QLabel* InfoInspector::readOnlyField(const QString& key) const { return mReadOnly.value(key); }
ZTMButton* InfoInspector::button(const QString& name) const { return mButtons.value(name); }
QWidget* InfoInspector::calendarPopover() const { return mDetailCalendarWindow; }

// ---- Release-date pop-over ------------------------------------------------------------

void InfoInspector::showCalendarAction()
{
    // Only one pop-over at a time; a second click while it is open does nothing.
    if (mDetailCalendarWindow) return;
    // The arrow points at the show button's centre, mapped into the window.
    const QPoint tip = mDetailShowCalendarBtn->mapTo(this, mDetailShowCalendarBtn->rect().center());
    // At least 230 by 210, whatever the calendar's size hint.
    mCalendarView->resize(mCalendarView->sizeHint().expandedTo(QSize(230, 210)));
    mCalendarView->show();
    ZTProToolTipWindow* w = ZTProToolTipWindow::create(mCalendarView, tip, this, 2, 0.0);
    // When no window is made, the buttons stay enabled and nothing more is done.
    if (!w) return;
    w->setViewMargin(2);
    w->setBorderWidth(2);
    w->setArrowBaseWidth(10);
    w->setArrowHeight(10);
    w->setCornerRadius(9);
    w->setBorderColor(Qt::white);
    QColor bg = QColor::fromRgbF(0.03f, 0.03f, 0.03f, 0.95f);
    w->setBackgroundColor(bg);
    mDetailCalendarWindow = w;
    // Previous, Next, OK and Cancel stay disabled while the pop-over is open, so the record cannot
    // be saved or stepped underneath it.
    controlButtons(false);
    w->fadeIn();
}

void InfoInspector::closeCalendarAction()
{
    // Does nothing when no pop-over is open, so finish can call it every time.
    if (!mDetailCalendarWindow) return;
    // The view goes back to the inspector before its holder goes.
    mCalendarView->hide();
    mCalendarView->setParent(this);
    mCalendarView->hide();
    ZTProToolTipWindow* w = mDetailCalendarWindow;
    // The pointer is cleared before activation, so the changeEvent that activateWindow may trigger
    // updates the buttons again.
    mDetailCalendarWindow = nullptr;
    w->close();
    w->deleteLater();
    activateWindow();
    controlButtons(true);
}

void InfoInspector::resetDateFromRecord()
{
    // Without a record, or with a stored value that is not a date, the field and calendar show no
    // date.
    const Value date = mHasRecord ? mItemDictionary.itemDict().value(QStringLiteral("ReleasedDate")) : Value();
    setReleaseDate(date.isDate() ? date.toDate() : QDateTime());
}

// ---- Online lookup --------------------------------------------------------------------

void InfoInspector::showMetaQueryPanelAction()
{
    // The search uses the Name field's current text, edits included, not the stored name.
    const QString keyword = mFields["Name"]->text();
    if (lookupHook()) {
        const Value result = lookupHook()(keyword);
        if (result.isDict() && !result.isEmpty()) applyNewMetadata(result);
        return;
    }
    auto* sheet = new MovieDBController(this);
    // Kept alive past closing so finished can still read its result; it is deleted later from that
    // handler, and the QPointer skips applying when the dialog is gone.
    sheet->setAttribute(Qt::WA_DeleteOnClose, false);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setSearchKeyword(keyword);
    QPointer<InfoInspector> self(this);
    connect(sheet, &QDialog::finished, this, [self, sheet](int) {
        const Value result = sheet->metaDictionary();
        sheet->deleteLater();
        if (self && result.isDict() && !result.isEmpty()) self->applyNewMetadata(result);
    });
    sheet->open();
}

void InfoInspector::visitTMDbAction()
{
    // The address is a setting; only a web address is opened, anything else (a local
    // file, a program's scheme) gives way to the usual home page.
    QUrl url(UserDefaults::standard().stringForKey(homePageKey()).trimmed(), QUrl::StrictMode);
    // Parsed strictly; an invalid address, one without a host, or a scheme other than http/https
    // falls back to defaultHomePage, so a bare name without a scheme, which parses as a host-less
    // path, is replaced.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        url = QUrl(defaultHomePage());
    if (openUrlHook())
        openUrlHook()(url);
}

void InfoInspector::applyNewMetadata(const Value& dict)
{
    // Fills the controls only, so most values reach the record on OK; artwork and the two id keys
    // go into the record at once, which is why Cancel restores them.
    if (!dict.isDict()) return;
    auto text = [&](const char* resultKey, const char* recordKey) {
        const Value v = dict.value(QString::fromLatin1(resultKey));
        // Only string results overwrite a field; a key missing from the result leaves the field as
        // it was.
        if (!v.isString()) return;
        QLineEdit* f = mFields[QString::fromLatin1(recordKey)];
        f->clear();
        f->setText(v.toString());
    };
    text("title", "Name");
    const Value date = dict.value(QStringLiteral("releasedDate"));
    // A valid date sets the release date and also replaces Year with its year, so a 1999 date
    // writes "1999" into Year.
    if (date.isDate() && date.toDate().isValid()) {
        setReleaseDate(date.toDate());
        mFields["Year"]->setText(QString::number(date.toDate().date().year()));
    }
    auto choose = [&](const char* resultKey, const char* popKey) {
        const Value v = dict.value(QString::fromLatin1(resultKey));
        if (!v.isString()) return;
        PopUpButton* p = mPopUps[QString::fromLatin1(popKey)];
        int found = 0;
        // Searches from index 1, ignoring case; a string that matches nothing selects index 0,
        // "-------", clearing the pop-up.
        for (int i = 1; i < p->numberOfItems(); ++i)
            if (PopUpButton::titleOfItem(p->itemAtIndex(i)).compare(v.toString(), Qt::CaseInsensitive) == 0) {
                found = i;
                break;
            }
        p->selectItemAtIndex(found);
    };
    choose("rating", "Rated");
    choose("kind", "VideoKind");
    text("director", "Director");
    text("producer", "Producer");
    text("actor", "Artist");
    text("shortDescription", "Description");
    const Value longDescription = dict.value(QStringLiteral("longDescription"));
    if (longDescription.isString()) mDetailsSynopsisTextView->setPlainText(longDescription.toString());
    text("copyright", "Copyright");
    text("comments", "Comment");
    text("showName", "Show");
    text("season", "SeasonNumber");
    text("episode", "EpisodeNumber");
    text("episodeID", "EpisodeID");
    if (mHasRecord) {
        Value r = mItemDictionary.itemDict();
        const Value artwork = dict.value(QStringLiteral("artwork"));
        // Artwork is taken only when the path names an existing file; then the thumbnail shows it
        // and the record gets the path.
        if (artwork.isString() && QFileInfo(artwork.toString()).isFile()) {
            showThumbnail(artwork.toString());
            r.set(QStringLiteral("artwork"), artwork);
        }
        for (const char* key : {"imdbID", "tagChimpID"}) {
            const Value v = dict.value(QString::fromLatin1(key));
            if (v.isString()) r.set(QString::fromLatin1(key), v);
        }
    }
    // The genre: added to the list when new (the list's owner writes and announces it),
    // then the pop-up is rebuilt and shows it, or "-------" when the result has none.
    const Value genre = dict.value(QStringLiteral("genre"));
    if (genre.isString() && !genre.toString().trimmed().isEmpty())
        MetadataLists::shared().appendGenreIfMissing(genre.toString());
    PopUpButton* g = mPopUps["Genre"];
    g->removeAllItems();
    g->addItemWithTitle(kNoValue);
    g->addItemsWithTitles(MetadataLists::shared().genres());
    int found = 0;
    if (genre.isString())
        for (int i = 1; i < g->numberOfItems(); ++i)
            if (PopUpButton::titleOfItem(g->itemAtIndex(i)).compare(genre.toString().trimmed(), Qt::CaseInsensitive) == 0) {
                found = i;
                break;
            }
    g->selectItemAtIndex(found);
}
