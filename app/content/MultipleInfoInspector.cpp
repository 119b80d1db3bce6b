/*
 * Provides one application-modal dialog, shared through sharedController, for editing several
 * movies at once. Each row pairs a check box with a pop-up, text field, synopsis view or artwork
 * well, and editing a control ticks its box. showInspector preselects pop-ups from a dictionary
 * keyed by result keys, as sharedPopUpValues builds from movie records. OK gathers the ticked,
 * non-empty values into a dictionary, adds a temporary JPEG path for ticked artwork, closes the
 * window and posts UpdateSelectedItems. The lookup, through a hook or a MovieDBController sheet,
 * fills the controls and ticks their rows through readMetadataInDict.
 */
#include "app/content/MultipleInfoInspector.h"

#include "app/content/ArtworkHandOver.h"
#include "platform/AtomicFile.h"
#include "library/MetadataLists.h"
#include "library/windows/MovieDBController.h"
#include "platform/NotificationCenter.h"
#include "controls/PopUpButton.h"
#include "platform/SafeImageReader.h"
#include "views/ZTBackgroundView.h"
#include "utilities/ZTDefaultLists.h"
#include "utilities/ZTFunctions.h"
#include "utilities/ZTImageExtension.h"
#include "controls/ZTMButton.h"
#include "utilities/ZTNotifications.h"
#include "views/ZTPlainLabel.h"
#include "controls/ZTProCheckboxButton.h"
#include "views/ZTScaleImageView.h"
#include "views/ZTWindowFrame.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The placeholder title at index 0 of every pop-up. It is stripped from the lists so it never
// appears twice, and a selected placeholder counts as no value.
const QString kNoValue = QStringLiteral("-------");

// The QPointer goes null by itself once the dialog is deleted on close, so sharedController then
// builds a new one.
QPointer<MultipleInfoInspector>& sharedInstance()
{
    static QPointer<MultipleInfoInspector> instance;
    return instance;
}

// One row of the window: result key, label key, and what kind of control it has.
enum class Kind { PopUp, Synopsis, Text, Artwork };
// key is at once the control's object name, the key into mChecks, mPopUps and mFields, and the key
// in the posted dictionary. label is a localization key.
struct Row {
    const char* key;
    const char* label;
    Kind kind;
};

// The rows in window order. The content-rating row is labelled as a content rating,
// not as the star rating.
const Row kRows[] = {
    {"studio", "StudioMsg", Kind::PopUp},
    {"genre", "GenreMsg", Kind::PopUp},
    {"rated", "RatedMsg", Kind::PopUp},
    {"kind", "VideoKindMsg", Kind::PopUp},
    {"synopsis", "SynopsisMsg", Kind::Synopsis},
    {"year", "YearMsg", Kind::Text},
    {"director", "DirectorMsg", Kind::Text},
    {"actor", "ActorMsg", Kind::Text},
    {"producer", "ProducerMsg", Kind::Text},
    {"show", "ShowMsg", Kind::Text},
    {"seasonNumber", "SeasonNumberMsg", Kind::Text},
    {"episodeID", "EpisodeIDMsg", Kind::Text},
    {"episodeNumber", "EpisodeNumberMsg", Kind::Text},
    {"comment", "CommentMsg", Kind::Text},
    {"copyright", "CopyrightMsg", Kind::Text},
    {"description", "DescriptionMsg", Kind::Text},
    {"artwork", "ArtworkMsg", Kind::Artwork},
};

// The index of the entry equal to `value` ignoring case, else 0 ("-------").
int indexIgnoringCase(const PopUpButton* p, const QString& value)
{
    // The search starts at 1 to skip the placeholder, so 0 doubles as "not found".
    for (int i = 1; i < p->numberOfItems(); ++i)
        if (PopUpButton::titleOfItem(p->itemAtIndex(i)).compare(value, Qt::CaseInsensitive) == 0)
            return i;
    return 0;
}

// Keeps only the ASCII digits 0 to 9: "19a8-" gives "198".
QString digitsOf(const QString& text)
{
    QString out;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out += c;
    return out;
}

}  // namespace

// While the hook is set, searchItemAction calls it and uses its dictionary at once instead of
// opening the sheet. It is static, so it applies to every instance.
std::function<Value()>& MultipleInfoInspector::lookupHook()
{
    static std::function<Value()> hook;
    return hook;
}

// Built once, in kRows order, from the same keys the dialog's rows use.
const QStringList& MultipleInfoInspector::resultKeys()
{
    static const QStringList keys = [] {
        QStringList k;
        for (const Row& r : kRows)
            k << QString::fromLatin1(r.key);
        return k;
    }();
    return keys;
}

MultipleInfoInspector* MultipleInfoInspector::sharedController()
{
    if (!sharedInstance())
        sharedInstance() = new MultipleInfoInspector();
    return sharedInstance();
}

MultipleInfoInspector* MultipleInfoInspector::existingController() { return sharedInstance(); }

// WA_DeleteOnClose makes each close delete the dialog. The shared pointer is cleared in closeEvent
// and in the destructor.
MultipleInfoInspector::MultipleInfoInspector() : QDialog(nullptr)
{
    setObjectName(QStringLiteral("MultipleInfoInspector"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    MultipleInfoInspectorNib();
    ZTWindowFrame::install(this, ZTWindowFrame::WindowStyle);
}

// The pointer is cleared only when it is still this one, because a newer dialog may have been
// created between the close and the deferred deletion.
MultipleInfoInspector::~MultipleInfoInspector()
{
    if (sharedInstance() == this)
        sharedInstance() = nullptr;
    // Covers a lookup downloaded are of no further use.
    ZTEmptyImageCacheFolder();
}

// Lays out one grid line per kRows entry, with the label in column 0, the check box in column 1
// and the control in the stretching column 2. The buttons sit in a row below.
void MultipleInfoInspector::MultipleInfoInspectorNib()
{
    setWindowTitle(ZTLocalizedString("MultipleItemInfo"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto* background = new InspectorBg(this);
    background->setDrawTopLine(true);
    root->addWidget(background, 1);
    auto* grid = new QGridLayout(background);
    grid->setColumnStretch(2, 1);

    int line = 0;
    for (const Row& r : kRows) {
        const QString key = QString::fromLatin1(r.key);
        QLabel* label = ZTPlainLabel(ZTLocalizedString(QString::fromLatin1(r.label)), background, 10, true);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* box = new ZTProCheckboxButton(background);
        // Each box is named after its row key plus "Check", and the handlers below look it up by
        // the bare key.
        box->setObjectName(key + QStringLiteral("Check"));
        box->setCheckable(true);
        box->setFixedSize(16, 16);
        mChecks.insert(key, box);

        QWidget* control = nullptr;
        switch (r.kind) {
        case Kind::PopUp: {
            auto* p = new ZTProPopUpButton(background);
            p->setUseHUDStyle(false);
            p->setObjectName(key);
            mPopUps.insert(key, p);
            control = p;
            break;
        }
        case Kind::Synopsis:
            mSynopsisTextView = new QPlainTextEdit(background);
            mSynopsisTextView->setObjectName(key);
            mSynopsisTextView->setTabChangesFocus(true);
            mSynopsisTextView->setFixedHeight(64);
            // The synopsis row is ticked exactly while its text is non-empty.
            connect(mSynopsisTextView, &QPlainTextEdit::textChanged, this, [this, box] {
                box->setChecked(!mSynopsisTextView->toPlainText().isEmpty());
            });
            control = mSynopsisTextView;
            break;
        case Kind::Text: {
            auto* field = new QLineEdit(background);
            field->setObjectName(key);
            mFields.insert(key, field);
            // The year field gets its own filtering handler; the other fields tick on any
            // non-empty text.
            if (key == QLatin1String("year"))
                connect(field, &QLineEdit::textChanged, this, &MultipleInfoInspector::yearDidChange);
            else
                connect(field, &QLineEdit::textChanged, this, [this, field, box] { updateFieldValue(field, box); });
            control = field;
            break;
        }
        case Kind::Artwork:
            mImageView = new ZTScaleImageView(background);
            mImageView->setObjectName(key);
            mImageView->setFixedSize(120, 120);
            // Dropping or setting a picture in the well ticks the artwork row, and clearing it
            // unticks the row.
            mImageView->setDelegate([this](ZTScaleImageView*) { imageDidChanged(); });
            control = mImageView;
            break;
        }
        // One-line controls centre their label and box vertically; the taller synopsis and artwork
        // rows align them to the top.
        grid->addWidget(label, line, 0, r.kind == Kind::PopUp || r.kind == Kind::Text ? Qt::AlignVCenter : Qt::AlignTop);
        grid->addWidget(box, line, 1, r.kind == Kind::PopUp || r.kind == Kind::Text ? Qt::AlignVCenter : Qt::AlignTop);
        grid->addWidget(control, line, 2, r.kind == Kind::Artwork ? Qt::AlignLeft : Qt::Alignment());
        ++line;
    }

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(10, 6, 10, 10);
    auto makeButton = [&](const QString& name, const char* titleKey, int tag, bool highlighted) {
        auto* b = new ZTMButton(this);
        b->setObjectName(name);
        b->setTag(tag);
        b->setPosition(3, highlighted);
        b->setTurnOffRollOver(true);
        b->setButtonTitle(ZTLocalizedString(titleKey), true);
        buttons->addWidget(b);
        return b;
    };
    mGetMetaButton = makeButton(QStringLiteral("Lookup"), "MetadataFromTagChimp", 1, false);
    buttons->addStretch();
    mCancelButton = makeButton(QStringLiteral("Cancel"), "Cancel", 0, false);
    mOKButton = makeButton(QStringLiteral("OK"), "OK", 1, true);
    // Escape presses Cancel.
    mCancelButton->setKeyEquivalent(QStringLiteral("\x1b"));
    connect(mGetMetaButton, &QAbstractButton::clicked, this, &MultipleInfoInspector::searchItemAction);
    connect(mCancelButton, &QAbstractButton::clicked, this, [this] { saveAction(0); });
    connect(mOKButton, &QAbstractButton::clicked, this, [this] { saveAction(1); });
    root->addLayout(buttons);

    // Runs after the loop, because it fills the pop-ups the loop created.
    fillPopUps();
    resize(520, 640);
}

// Each of the four pop-ups gets the placeholder first, then its list without any placeholder
// entry, and starts on the placeholder.
void MultipleInfoInspector::fillPopUps()
{
    MetadataLists& lists = MetadataLists::shared();
    const QList<QPair<QString, QStringList>> entries = {{"studio", lists.studios()},
                                                        {"genre", lists.genres()},
                                                        {"rated", ZTDefaultRatedList()},
                                                        {"kind", ZTDefaultVideoKindList()}};
    for (const auto& e : entries) {
        PopUpButton* p = mPopUps[e.first];
        p->removeAllItems();
        p->addItemWithTitle(kNoValue);
        QStringList names = e.second;
        names.removeAll(kNoValue);
        p->addItemsWithTitles(names);
        p->selectItemAtIndex(0);
    }
}

// Rebuilt from the current genre list, so a genre just appended by a lookup is present. An empty
// or unknown select leaves the placeholder chosen.
void MultipleInfoInspector::fillGenrePopUp(const QString& select)
{
    PopUpButton* g = mPopUps[QStringLiteral("genre")];
    g->removeAllItems();
    g->addItemWithTitle(kNoValue);
    QStringList names = MetadataLists::shared().genres();
    names.removeAll(kNoValue);
    g->addItemsWithTitles(names);
    g->selectItemAtIndex(select.isEmpty() ? 0 : indexIgnoringCase(g, select));
}

// Finds the bottom buttons by their object names; any other name gives null.
ZTMButton* MultipleInfoInspector::button(const QString& name) const
{
    if (name == QLatin1String("OK"))
        return mOKButton;
    if (name == QLatin1String("Cancel"))
        return mCancelButton;
    if (name == QLatin1String("Lookup"))
        return mGetMetaButton;
    return nullptr;
}

// A pop-up value is returned only when the first record has a non-empty, non-placeholder value and
// every record holds exactly that string. Records with Studio "A" and "A" give studio "A"; "A" and
// "a", or a record without Studio, give nothing. No records give an empty dictionary.
Value MultipleInfoInspector::sharedPopUpValues(const QList<Value>& records)
{
    static const std::pair<const char*, const char*> popUps[] = {
        {"studio", "Studio"}, {"genre", "Genre"}, {"rated", "Rated"}, {"kind", "VideoKind"}};
    Value shared = Value::dict();
    if (records.isEmpty())
        return shared;
    for (const auto& [result, record] : popUps) {
        const QString first = records.first().value(QLatin1String(record)).toString();
        if (first.isEmpty() || first == kNoValue)
            continue;
        const bool alike = std::all_of(records.begin(), records.end(), [&](const Value& r) {
            return r.value(QLatin1String(record)).toString() == first;
        });
        if (alike)
            shared.set(QLatin1String(result), Value(first));
    }
    return shared;
}

// Nothing here ticks a pop-up's box, so a preselected shared value is shown but not written on OK
// unless its row is ticked.
void MultipleInfoInspector::showInspector(const Value& shared)
{
    for (auto it = mPopUps.cbegin(); it != mPopUps.cend(); ++it) {
        const QString value = shared.value(it.key()).toString();
        if (value.isEmpty())
            continue;
        PopUpButton* p = it.value();
        int index = indexIgnoringCase(p, value);
        // A value the list does not hold (yet) is still what the movies have.
        if (index == 0) {
            // The value is appended at the end of the list and selected there.
            p->addItemWithTitle(value);
            index = p->numberOfItems() - 1;
        }
        p->selectItemAtIndex(index);
    }

    // Application-modal without blocking: the content pane keeps running its loop.
    setWindowModality(Qt::ApplicationModal);
    QDialog::show();
    raise();
    activateWindow();
}

// ---- Automatic ticking ----------------------------------------------------------------

bool MultipleInfoInspector::checkSignedNumber(const QString& text)
{
    // True only for non-empty text made wholly of ASCII digits, so "-1990" is false because '-' is
    // not a digit.
    return !text.isEmpty() && digitsOf(text) == text;
}

void MultipleInfoInspector::updateFieldValue(QLineEdit* field, ZTProCheckboxButton* box)
{
    box->setChecked(!field->text().isEmpty());
}

// setText below emits textChanged, which calls this handler again; mFilteringYear makes that
// nested call return at once. All-digit text passes untouched, even "00". Other text keeps only
// its digits: "19x84" becomes "1984". Digits that are all zeros, as in "0-0", empty the field and
// untick the row.
void MultipleInfoInspector::yearDidChange()
{
    if (mFilteringYear)
        return;
    QLineEdit* field = mFields[QStringLiteral("year")];
    ZTProCheckboxButton* box = mChecks[QStringLiteral("year")];
    const QString text = field->text();
    if (text.isEmpty()) {
        box->setChecked(false);
        return;
    }
    if (checkSignedNumber(text)) {
        box->setChecked(true);
        return;
    }
    // Digits only, wherever the other characters came in (typed, pasted in the middle):
    // what is left when they are taken out, emptied when it reads as no year at all.
    QString digits = digitsOf(text);
    // This test is also true for an empty digit string, which stays empty.
    if (digits.count(QLatin1Char('0')) == digits.size())
        digits.clear();
    mFilteringYear = true;
    // The cursor is clamped to the new length: at 5 after "19x84", it lands at 4 in "1984".
    const int cursor = field->cursorPosition();
    field->setText(digits);
    field->setCursorPosition(std::min<int>(cursor, int(digits.size())));
    mFilteringYear = false;
    box->setChecked(!digits.isEmpty());
}

void MultipleInfoInspector::imageDidChanged()
{
    // The artwork row stays ticked only while the well holds an image.
    mChecks[QStringLiteral("artwork")]->setChecked(!mImageView->image().isNull());
}

// ---- OK and Cancel ---------------------------------------------------------------------

Value MultipleInfoInspector::tickedValues() const
{
    // Only ticked rows are read. A placeholder pop-up or an empty text yields an empty value,
    // which is dropped, so a ticked empty row changes nothing in the movies. The artwork row adds
    // nothing here; saveAction adds it.
    Value dict = Value::dict();
    for (const Row& r : kRows) {
        const QString key = QString::fromLatin1(r.key);
        if (!mChecks[key]->isChecked())
            continue;
        QString value;
        switch (r.kind) {
        case Kind::PopUp: {
            const QString title = mPopUps[key]->titleOfSelectedItem();
            if (title != kNoValue)
                value = title;
            break;
        }
        case Kind::Synopsis: value = mSynopsisTextView->toPlainText(); break;
        case Kind::Text: value = mFields[key]->text(); break;
        case Kind::Artwork: break;
        }
        if (!value.isEmpty())
            dict.set(key, Value(value));
    }
    return dict;
}

void MultipleInfoInspector::saveAction(int tag)
{
    // Tag 1 is OK; any other tag closes without posting.
    if (tag == 1) {
        Value dict = tickedValues();
        if (mChecks[QStringLiteral("artwork")]->isChecked() && !mImageView->image().isNull()) {
            // The ticked picture is encoded as JPEG and written to "artwork.jpg" in the temporary
            // folder. Its path goes into the dictionary only when the encoding is non-empty and
            // the write succeeds.
            const QString path = QDir(ZTDefaultTempFolder()).filePath(QStringLiteral("artwork.jpg"));
            const QByteArray jpeg = ZTImageExtension::JPEGRepresentation(mImageView->image());
            if (!jpeg.isEmpty() && AtomicFile::write(path, jpeg))
                dict.set(QStringLiteral("artwork"), Value(path));
        }
        // The window goes first: the content pane's work on the selection follows.
        close();
        // Nothing is posted when no ticked row produced a value.
        if (!dict.isEmpty())
            NotificationCenter::defaultCenter().postNotification(
                ZTNotification::UpdateSelectedItems, dict);
        return;
    }
    close();
}

void MultipleInfoInspector::closeEvent(QCloseEvent* event)
{
    // Clearing the pointer here, before the deferred deletion, lets sharedController build a fresh
    // dialog straight away.
    if (sharedInstance() == this)
        sharedInstance() = nullptr;
    QDialog::closeEvent(event);
}

// ---- Online lookup ---------------------------------------------------------------------

void MultipleInfoInspector::searchItemAction()
{
    // A hook's result is used synchronously, and an empty or non-dictionary result is ignored.
    if (lookupHook()) {
        const Value result = lookupHook()();
        if (result.isDict() && !result.isEmpty())
            readMetadataInDict(result);
        return;
    }
    auto* sheet = new MovieDBController(this);
    // The sheet must survive its own close so its metaDictionary can be read in the finished
    // handler; it is deleted later there.
    sheet->setAttribute(Qt::WA_DeleteOnClose, false);
    sheet->setWindowModality(Qt::WindowModal);
    QPointer<MultipleInfoInspector> self(this);
    // self guards the inspector having gone before the sheet finished; only a non-empty dictionary
    // is read.
    connect(sheet, &QDialog::finished, this, [self, sheet](int) {
        const Value result = sheet->metaDictionary();
        sheet->deleteLater();
        if (self && result.isDict() && !result.isEmpty())
            self->readMetadataInDict(result);
    });
    sheet->open();
}

// Lookup keys map onto rows as follows: rating to rated, comments to comment, showName to show,
// season to seasonNumber, episode to episodeNumber, shortDescription to description, and
// longDescription to synopsis. Each string value found is placed in its control, and its row is
// ticked.
void MultipleInfoInspector::readMetadataInDict(const Value& dict)
{
    if (!dict.isDict())
        return;
    auto tick = [&](const char* key) { mChecks[QString::fromLatin1(key)]->setChecked(true); };
    auto choose = [&](const char* resultKey, const char* popKey) {
        const Value v = dict.value(QString::fromLatin1(resultKey));
        if (!v.isString())
            return;
        PopUpButton* p = mPopUps[QString::fromLatin1(popKey)];
        // A value the list lacks selects the placeholder at index 0, yet the row is still ticked;
        // tickedValues then leaves it out.
        p->selectItemAtIndex(indexIgnoringCase(p, v.toString()));
        tick(popKey);
    };
    auto text = [&](const char* resultKey, const char* fieldKey) {
        const Value v = dict.value(QString::fromLatin1(resultKey));
        if (!v.isString())
            return;
        QLineEdit* f = mFields[QString::fromLatin1(fieldKey)];
        f->clear();
        f->setText(v.toString());
        tick(fieldKey);
    };
    choose("rating", "rated");
    choose("kind", "kind");
    const Value genre = dict.value(QStringLiteral("genre"));
    const QString genreName = genre.isString() ? genre.toString().trimmed() : QString();
    // The genre is trimmed and ticked here, but selected only at the end, by fillGenrePopUp, after
    // the list may have grown.
    if (!genreName.isEmpty()) {
        tick("genre");
        // A new genre joins the list; its owner writes the file and announces it.
        MetadataLists::shared().appendGenreIfMissing(genreName);
    }
    const Value date = dict.value(QStringLiteral("releasedDate"));
    // Only the year of a valid date value is used: a 2004-06-01 release fills "2004". The text
    // change also runs yearDidChange.
    if (date.isDate() && date.toDate().isValid()) {
        QLineEdit* year = mFields[QStringLiteral("year")];
        year->clear();
        year->setText(QString::number(date.toDate().date().year()));
        tick("year");
    }
    text("director", "director");
    text("producer", "producer");
    text("actor", "actor");
    text("shortDescription", "description");
    const Value longDescription = dict.value(QStringLiteral("longDescription"));
    if (longDescription.isString()) {
        mSynopsisTextView->setPlainText(longDescription.toString());
        tick("synopsis");
    }
    text("copyright", "copyright");
    text("comments", "comment");
    text("showName", "show");
    text("season", "seasonNumber");
    text("episode", "episodeNumber");
    text("episodeID", "episodeID");
    const Value artwork = dict.value(QStringLiteral("artwork"));
    // The row is ticked whenever a path is given, even if the file is missing or unreadable. In
    // that case the well keeps its earlier picture, or stays empty, and OK writes no artwork.
    if (artwork.isString()) {
        const QString path = artwork.toString();
        if (QFileInfo(path).isFile()) {
            const QImage image = SafeImageReader::readImage(path);
            if (!image.isNull())
                mImageView->setImage(image);
            // The picture now lives in the well; the file the lookup left in Temp is
            // deleted (OK writes its own).
            ZTRemoveHandedOverFile(path);
        }
        tick("artwork");
    }
    // Rebuilding last lets the pop-up include a genre the lookup just appended and select it,
    // matched ignoring case.
    fillGenrePopUp(genreName);
}
