/*
 * Builds and drives one row of the several-movie encoding list: a background that fills grey while
 * selected, the movie name, a subtitle summary, and pop-ups for language and encoding. The
 * constructor lays out the row. awakeFromNib then fills the pop-ups, asks about the files beside
 * the movie when it has no subtitle store, and shows the values. setupAllValues selects the
 * encoding and starts a worker proposal whose answer lands in m_proposed. Choosing an encoding
 * test-reads the beside file before the choice is stored, and every refusal goes through runAlert,
 * which can be replaced.
 */
#include "app/content/ZTCollectionViewItem.h"

#include "platform/CharsetDetection.h"
#include "platform/MainThread.h"
#include "platform/TextEncoding.h"
#include "platform/Workers.h"
#include "views/ZTAlertWindow.h"
#include "utilities/ZTDefaultLists.h"
#include "utilities/PlaybackDefaults.h"
#include "utilities/ZTFunctions.h"
#include "subtitles/ZTSubTitle.h"
#include "views/ZTPlainLabel.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>

namespace {
// One alert replacement is shared by every row and made on first use. It stays empty until
// setAlertFunction gives one, so runAlert falls back to the alert window.
ZTCollectionViewItem::AlertFunction& alertFunction() {
    static ZTCollectionViewItem::AlertFunction f;
    return f;
}

// The vertical centring is always added, so callers pass only the horizontal alignment.
QLabel* field(QWidget* parent, int size, bool bold, Qt::Alignment alignment) {
    // Movie names and file texts are shown as they are, never as markup.
    QLabel* label = ZTPlainLabel(QString(), parent, size, bold);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}
}  // namespace

// Only records the flag and schedules a repaint; paintEvent reads it.
void ZTCollectionBGView::setSelected(bool selected) {
    mIsSelected = selected;
    update();
}

// An unselected background paints nothing at all; a selected one fills its whole rect with one
// flat grey.
void ZTCollectionBGView::paintEvent(QPaintEvent*) {
    if (!mIsSelected) return;
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgbF(0.71f, 0.71f, 0.71f, 1.0f));
}

// The order matters: awakeFromNib fills and connects the pop-ups that CollectionViewItem creates,
// so it must run second.
ZTCollectionViewItem::ZTCollectionViewItem(const ZTItem& item, QWidget* parent) : CollectionItemView(parent), m_item(item) {
    CollectionViewItem();
    awakeFromNib();
}

void ZTCollectionViewItem::setAlertFunction(AlertFunction alert) { alertFunction() = std::move(alert); }

// Every message gets the same title. A set alert function receives both strings, and the alert
// window is then not shown.
void ZTCollectionViewItem::runAlert(const QString& message) {
    const QString title = ZTLocalizedString("Alert");
    if (alertFunction()) {
        alertFunction()(title, message);
        return;
    }
    ZTAlertWindow::runNotice(title, message);
}

// Name across all four columns on grid row 0; the label and summary on row 1; language and
// encoding, each after its label, on row 2. Columns 1 and 3 stretch 1:2, so the encoding pop-up
// takes twice the spare width of the language pop-up.
void ZTCollectionViewItem::CollectionViewItem() {
    setMinimumHeight(58);
    mBgView = new ZTCollectionBGView(this);
    auto* grid = new QGridLayout(mBgView);
    grid->setContentsMargins(10, 4, 10, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    mFileNameField = field(mBgView, 11, true, Qt::AlignLeft);
    mSubtitleMsgField = field(mBgView, 9, true, Qt::AlignRight);
    mSubtitleField = field(mBgView, 9, true, Qt::AlignLeft);
    mLanguageMsgField = field(mBgView, 9, true, Qt::AlignRight);
    mEncodingMsgField = field(mBgView, 9, true, Qt::AlignRight);
    mLanguagePopupBtn = new QComboBox(mBgView);
    mEncodingPopupBtn = new QComboBox(mBgView);
    // The longest language and encoding names would make a row wider than the pane and
    // cut its right edge off; the pop-ups take the row's width instead (their menus show
    // the names whole).
    for (QComboBox* box : {mLanguagePopupBtn, mEncodingPopupBtn}) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(6);
    }
    grid->addWidget(mFileNameField, 0, 0, 1, 4);
    grid->addWidget(mSubtitleMsgField, 1, 0);
    grid->addWidget(mSubtitleField, 1, 1, 1, 3);
    grid->addWidget(mLanguageMsgField, 2, 0);
    grid->addWidget(mLanguagePopupBtn, 2, 1);
    grid->addWidget(mEncodingMsgField, 2, 2);
    grid->addWidget(mEncodingPopupBtn, 2, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 2);
    // The outer layout has zero margins, so the background covers the whole row and the selection
    // fill reaches its edges.
    auto* outer = new QGridLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(mBgView, 0, 0);
}

// Entries with an empty IANA name are skipped, so every menu item carries a non-empty name as its
// data.
std::vector<std::pair<QString, QString>> ZTCollectionViewItem::textEncodingMenu() {
    std::vector<std::pair<QString, QString>> menu;
    for (const TextEncoding::Entry& e : TextEncoding::subtitleEncodings())
        if (*e.ianaName) menu.emplace_back(QString::fromLatin1(e.displayName), QString::fromLatin1(e.ianaName));
    return menu;
}

// m_updating is raised while the pop-ups are cleared and refilled, and the connections are made
// only afterwards, so filling is never taken for a user choice; activated fires only on user
// selection anyway.
void ZTCollectionViewItem::awakeFromNib() {
    m_updating = true;
    mEncodingPopupBtn->clear();
    for (const auto& [title, iana] : textEncodingMenu()) mEncodingPopupBtn->addItem(title, iana);
    mLanguagePopupBtn->clear();
    mLanguagePopupBtn->addItems(ZTDefaultCountryList());
    m_updating = false;
    connect(mLanguagePopupBtn, &QComboBox::activated, this, [this] { changeLanguageAction(); });
    connect(mEncodingPopupBtn, &QComboBox::activated, this, [this](int index) { changeEncodingAction(index); });
    // The ask callback refreshes the row once the beside files are known; the call below shows
    // whatever is known now.
    if (!m_item.hasSubtitle()) m_beside.ask(m_item.moviePath(), this, [this] { setupAllValues(); });
    setupAllValues();
}

QString ZTCollectionViewItem::summary() const { return m_beside.status(m_item); }

// Prefers the proposed IANA name, found by item data. Example: m_proposed empty gives -1, so the
// recorded encoding's display name is matched exactly instead; if that also fails, index -1 leaves
// the pop-up empty.
void ZTCollectionViewItem::selectCurrentEncoding() {
    m_updating = true;
    const int proposed = m_proposed.isEmpty() ? -1 : mEncodingPopupBtn->findData(m_proposed);
    mEncodingPopupBtn->setCurrentIndex(proposed >= 0 ? proposed
                                                     : mEncodingPopupBtn->findText(m_item.currentEncodingName(), Qt::MatchExactly));
    m_updating = false;
}

// A movie with a subtitle store, or with no file beside it, gets no proposal and keeps showing the
// recorded encoding.
void ZTCollectionViewItem::proposeEncoding() {
    if (m_item.hasSubtitle()) return;
    const QString file = m_beside.file(m_item.moviePath());
    if (file.isEmpty()) return;
    // A row for each of hundreds of selected movies: the files are read on a worker.
    const QString recorded = m_item.encodingType();
    proposeEncodingLater(this, file, recorded, [this, recorded](const QString& name) {
        // An encoding the user chose meanwhile stands: the answer was for the old one.
        if (m_item.encodingType() != recorded) return;
        m_proposed = name;
        selectCurrentEncoding();
    });
}

// The fallback is read on the calling thread before the task starts. The receiver is held by a
// QPointer, so a row deleted while the worker runs gets no callback.
void ZTCollectionViewItem::proposeEncodingLater(QObject* receiver, const QString& file, const QString& recorded,
                                                std::function<void(const QString& iana)> done) {
    const QString fallback = PlaybackDefaults::subtitleEncoding();
    QPointer<QObject> self(receiver);
    Workers::pool()->start([self, file, recorded, fallback, done = std::move(done)] {
        // Tasks that start after quitting has begun do nothing, and a file with no proposal posts
        // nothing.
        if (Workers::quitHasBegun()) return;
        const std::optional<QString> proposed = ZTSubTitle::proposedEncoding(file, recorded, fallback);
        if (!proposed) return;
        // done runs only on the main thread, and only if the receiver still exists then.
        MainThread::post([self, done, name = *proposed] {
            if (self) done(name);
        });
    });
}

// Runs again from the ask callback, so each call may start another proposal worker. The pop-ups
// are enabled only when the beside files are known and the summary is neither of the two named
// statuses.
void ZTCollectionViewItem::setupAllValues() {
    selectCurrentEncoding();
    proposeEncoding();
    const QString s = summary();
    const bool settable = m_beside.known() && s != ZTLocalizedString("AvailableMarquetdeSubtitle") && s != ZTLocalizedString("SubtitleNotFound");
    mLanguagePopupBtn->setEnabled(settable);
    mEncodingPopupBtn->setEnabled(settable);
    // A language missing from the list gives index -1 and an empty pop-up, which both change
    // handlers treat as no language chosen.
    m_updating = true;
    mLanguagePopupBtn->setCurrentIndex(mLanguagePopupBtn->findText(m_item.language(), Qt::MatchExactly));
    m_updating = false;
    mFileNameField->setText(name());
    mSubtitleMsgField->setText(ZTLocalizedString("SubtitleMsg"));
    mSubtitleField->setText(s);
    mLanguageMsgField->setText(ZTLocalizedString("SubtitleLang"));
    mEncodingMsgField->setText(ZTLocalizedString("TextEncodingMsg"));
}

void ZTCollectionViewItem::changeLanguageAction() {
    // Programmatic changes and an empty selection are ignored; otherwise the shown language is
    // written into the item.
    if (m_updating || mLanguagePopupBtn->currentIndex() < 0) return;
    m_item.setLanguage(mLanguagePopupBtn->currentText());
}

void ZTCollectionViewItem::changeEncodingAction(int index) {
    if (m_updating) return;
    // An encoding cannot be chosen before a language, so the user is told and the pop-up is put
    // back to the current encoding.
    if (mLanguagePopupBtn->currentIndex() < 0) {
        runAlert(ZTLocalizedString("SubtitleAddLangFirstMsg"));
        selectCurrentEncoding();
        return;
    }
    const QString iana = mEncodingPopupBtn->itemData(index).toString();
    const QString file = m_beside.file(m_item.moviePath());
    // Without a beside file or item data, nothing is stored.
    if (file.isEmpty() || iana.isEmpty()) return;
    // A file that decodes but holds no cue is as unreadable as one that does not
    // decode: either way the user needs another encoding.
    if (ZTSubTitle(file, iana).subTitleItems().isEmpty()) {
        // The encoding the file reads in, as proposed everywhere; else what the detector
        // makes of the bytes.
        const std::optional<QString> readable = ZTSubTitle::proposedEncoding(file, iana, PlaybackDefaults::subtitleEncoding());
        const std::optional<QString> detected = readable ? readable : CharsetDetection::detectFile(file);
        // Used when neither a proposal nor detection yields a charset.
        QString named = ZTLocalizedString("UnknownCharset");
        if (detected) {
            // Named as the menu names it when the menu has it (or a table that reads it).
            const TextEncoding::Entry* entry = CharsetDetection::menuEntryForCharset(*detected);
            named = entry ? QString::fromLatin1(entry->displayName) : *detected;
        }
        // The charset name fills the message's placeholder, and the pop-up is reset because
        // nothing was stored.
        runAlert(ZTLocalizedString("SubtitleConvertingErr").arg(named));
        selectCurrentEncoding();
        return;
    }
    // The choice also becomes the proposal, so a later selectCurrentEncoding keeps showing it
    // rather than matching the recorded display name.
    m_item.setEncodingType(iana);
    m_proposed = iana;
}

void ZTCollectionViewItem::setSelected(bool selected) {
    mBgView->setSelected(selected);
    CollectionItemView::setSelected(selected);
}
