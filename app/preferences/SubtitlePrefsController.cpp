/*
 * Builds the page's controls in one grid, fills them from the user defaults, and keeps the
 * defaults and the preview in step with every edit. Each user edit ends in changed(), which
 * redraws the preview and rewrites the keys. While readPreferences fills the controls, the
 * mReading flag turns both off, and the preview is drawn once at the end of that method. The font
 * and the two colours reach the defaults only after a user choice sets their m…Picked flag.
 * saveSubtitlePreferences performs the same write and then posts a notification.
 */
#include "app/preferences/SubtitlePrefsController.h"

#include "app/preferences/DigitFilter.h"
#include "app/preferences/PrefsColorWell.h"
#include "app/preferences/PrefsTextField.h"

#include "platform/KeyedArchive.h"
#include "platform/NotificationCenter.h"
#include "controls/PopUpButton.h"
#include "controls/Slider.h"
#include "controls/ZTSlider.h"
#include "subtitles/SubtitleAttributes.h"
#include "platform/TextEncoding.h"
#include "platform/UserDefaults.h"
#include "utilities/ZTDefaultLists.h"
#include "utilities/ZTFunctions.h"
#include "controls/ZTMButton.h"
#include "utilities/ZTNotifications.h"
#include "utilities/ZTStringExtension.h"
#include "subtitles/ZTSubtitleDisplayView.h"
#include "utilities/SettingsKeys.h"

#include <QAction>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <optional>

namespace {

// The range of a new subtitle's length, in whole units. Both the stored value and the typed text
// are held to it.
constexpr int kDurationMinimum = 1;
constexpr int kDurationMaximum = 60;
// The preview draws larger fonts at this size so they fit the 70-high preview strip.
constexpr double kPreviewFontCap = 36.0;


// Selects the item whose title (or, for the encodings, whose stored name) equals `value`
// ignoring case; nothing is selected when none does.
void selectIgnoringCase(PopUpButton* popup, const QString& value, bool byData) {
    const QList<QAction*> items = popup->itemArray();
    for (int i = 0; i < items.size(); ++i) {
        const QString key = byData ? items[i]->data().toString() : PopUpButton::titleOfItem(items[i]);
        if (key.compare(value, Qt::CaseInsensitive) == 0) {
            popup->selectItemAtIndex(i);
            return;
        }
    }
    // Index -1 leaves the popup with no selection. writeSubtitlePreferences then skips the
    // language or encoding key.
    popup->selectItemAtIndex(-1);
}

QString oneDecimal(double v) {
    // One digit after the point, for the value fields beside the sliders: 2.26 shows as "2.3".
    return QString::asprintf("%.1f", v);
}

}  // namespace

std::function<std::optional<QFont>(const QFont&, QWidget*)>& SubtitlePrefsController::fontChooser() {
    // This hook is empty until someone assigns it. While it is empty, changeFontAction falls back
    // to QFontDialog.
    static std::function<std::optional<QFont>(const QFont&, QWidget*)> hook;
    return hook;
}

SubtitlePrefsController::SubtitlePrefsController(QWidget* parent) : QWidget(parent) {
    // The controls must exist before readPreferences fills them and before setFont writes into
    // mFontField.
    SubtitleNib();
    readPreferences();
}

void SubtitlePrefsController::SubtitleNib() {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(20, 14, 20, 16);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    grid->setColumnMinimumWidth(0, 150);
    grid->setColumnStretch(1, 1);
    using LB = LineBreakMode;
    using TA = TextAlignment;
    int row = 0;
    // Every heading except the first gets a 6-high spacer row above it, so a heading moves the row
    // on by two: a heading at row 3 puts the spacer at 3, the heading at 4, and the next control
    // at 5.
    auto heading = [&](const char* key) {
        auto* f = new PrefsTextField(this);
        assignAttributeToTextField(f, ZTLocalizedString(key), 11.0, true, LB::TruncatingTail, TA::Left);
        if (row > 0) grid->setRowMinimumHeight(row++, 6);
        grid->addWidget(f, row++, 0, 1, 3);
    };
    // Labels default to right alignment, so they sit against the controls in column 1.
    auto label = [&](const char* key, bool bold = false, TA alignment = TA::Right) {
        auto* f = new PrefsTextField(this);
        assignAttributeToTextField(f, ZTLocalizedString(key), 10.0, bold, LB::TruncatingTail, alignment);
        return f;
    };
    // The fixed width of 40 keeps the slider column steady as the value text changes length.
    auto valueField = [&] {
        auto* f = new PrefsTextField(this);
        assignAttributeToTextField(f, QString(), 10.0, false, LB::TruncatingTail, TA::Left);
        f->setFixedWidth(40);
        return f;
    };
    // Continuous sliders report while the knob is dragged, so the value field, the preview and the
    // defaults follow the drag.
    auto slider = [&](double min, double max) {
        auto* s = new ZTSlider(this);
        s->setMinValue(min);
        s->setMaxValue(max);
        s->setContinuous(true);
        connect(s, &Slider::action, this, &SubtitlePrefsController::updateSliderAction);
        return s;
    };

    heading("LanguageAndEncoding");
    mLangPopup = new ZTProPopUpButton(this);
    mEncodingPopup = new ZTProPopUpButton(this);
    grid->addWidget(label("DefaultLanguage"), row, 0);
    grid->addWidget(mLangPopup, row++, 1, 1, 2);
    grid->addWidget(label("DefaultTextEncoding"), row, 0);
    grid->addWidget(mEncodingPopup, row++, 1, 1, 2);

    heading("SubtitleAppearance");
    mFontField = new PrefsTextField(this);
    assignAttributeToTextField(mFontField, QString(), 10.0, false, LB::TruncatingTail, TA::Left);
    mChangeFontBtn = new ZTMButton(this);
    mChangeFontBtn->setPosition(3, false);
    mChangeFontBtn->setTurnOffRollOver(true);
    mChangeFontBtn->setButtonTitle(ZTLocalizedString("ChangeFont"), true);
    grid->addWidget(label("Font"), row, 0);
    grid->addWidget(mFontField, row, 1);
    grid->addWidget(mChangeFontBtn, row++, 2);
    mSubtitleColorWell = new PrefsColorWell(this);
    mSubtitleShadowColorWell = new PrefsColorWell(this);
    grid->addWidget(label("FontColor"), row, 0);
    grid->addWidget(mSubtitleColorWell, row++, 1, Qt::AlignLeft);
    grid->addWidget(label("FontShadowColor"), row, 0);
    grid->addWidget(mSubtitleShadowColorWell, row++, 1, Qt::AlignLeft);
    mSubtitleShadowOffsetSlider = slider(0.0, 5.0);
    mSubtitleShadowOffsetField = valueField();
    grid->addWidget(label("FontShadowOffset"), row, 0);
    grid->addWidget(mSubtitleShadowOffsetSlider, row, 1);
    grid->addWidget(mSubtitleShadowOffsetField, row++, 2);
    mSubtitleBlurSlider = slider(1.0, 10.0);
    mSubtitleBlurField = valueField();
    grid->addWidget(label("FontShadowBlur"), row, 0);
    grid->addWidget(mSubtitleBlurSlider, row, 1);
    grid->addWidget(mSubtitleBlurField, row++, 2);
    mAlignPopup = new ZTProPopUpButton(this);
    grid->addWidget(label("SubtitleAlignment"), row, 0);
    grid->addWidget(mAlignPopup, row++, 1, Qt::AlignLeft);
    mSubtitleMarginSlider = slider(1.0, 30.0);
    mSubtitleMarginField = valueField();
    grid->addWidget(label("LowerMargin"), row, 0);
    grid->addWidget(mSubtitleMarginSlider, row, 1);
    grid->addWidget(mSubtitleMarginField, row++, 2);
    // The subtitle view draws only the text; a dark picture stands behind it.
    auto* picture = new QWidget(this);
    picture->setMinimumSize(400, 70);
    picture->setAutoFillBackground(true);
    QPalette dark = picture->palette();
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    picture->setPalette(dark);
    auto* pictureLayout = new QVBoxLayout(picture);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    // The preview fills the dark 400 x 70 picture through a layout with no margins.
    mSubtitlePreview = new ZTSubtitleDisplayView(QRectF(0, 0, 400, 70), picture);
    pictureLayout->addWidget(mSubtitlePreview);
    grid->addWidget(picture, row++, 0, 1, 3);

    heading("SubtitleCreationOption");
    mSubtitleDefaultDurationField = new QLineEdit(this);
    mSubtitleDefaultDurationField->setFixedWidth(48);
    mSubtitleDefaultDurationField->setAlignment(Qt::AlignRight);
    auto* duration = new QHBoxLayout;
    duration->addWidget(mSubtitleDefaultDurationField);
    duration->addWidget(label("DefaultSubtitleDurationMsg", false, TA::Left), 1);
    grid->addWidget(label("DefaultSubtitleDuration"), row, 0);
    grid->addLayout(duration, row++, 1, 1, 2);
    grid->addWidget(label("DefaultDurationGuide", true, TA::Left), row++, 1, 1, 2);
    // The stretch on the empty last row holds all rows at the top when the page is taller than its
    // content.
    grid->setRowStretch(row, 1);

    connect(mChangeFontBtn, &QAbstractButton::clicked, this, &SubtitlePrefsController::changeFontAction);
    connect(mSubtitleColorWell, &PrefsColorWell::colorChosen, this, [this] {
        // The flag is set before changed() so this write already stores the new colour.
        mColorPicked = true;
        changed();
    });
    connect(mSubtitleShadowColorWell, &PrefsColorWell::colorChosen, this, [this] {
        mShadowColorPicked = true;
        changed();
    });
    for (PopUpButton* popup : {mLangPopup, mEncodingPopup, mAlignPopup})
        connect(popup, &PopUpButton::action, this, [this] { changed(); });
    // textEdited fires only on the user's typing, not on setText. The setText calls in
    // readPreferences and controlTextDidChange therefore do not come back here.
    connect(mSubtitleDefaultDurationField, &QLineEdit::textEdited, this, &SubtitlePrefsController::controlTextDidChange);
}

// Looks up a control by name in a fixed table; an unknown name returns nullptr.
QWidget* SubtitlePrefsController::control(const QString& outlet) const {
    const std::pair<const char*, QWidget*> outlets[] = {
        {"mLangPopup", mLangPopup}, {"mEncodingPopup", mEncodingPopup}, {"mFontField", mFontField},
        {"mChangeFontBtn", mChangeFontBtn}, {"mSubtitleColorWell", mSubtitleColorWell},
        {"mSubtitleShadowColorWell", mSubtitleShadowColorWell}, {"mSubtitleShadowOffsetSlider", mSubtitleShadowOffsetSlider},
        {"mSubtitleShadowOffsetField", mSubtitleShadowOffsetField}, {"mSubtitleBlurSlider", mSubtitleBlurSlider},
        {"mSubtitleBlurField", mSubtitleBlurField}, {"mAlignPopup", mAlignPopup},
        {"mSubtitleMarginSlider", mSubtitleMarginSlider}, {"mSubtitleMarginField", mSubtitleMarginField},
        {"mSubtitleDefaultDurationField", mSubtitleDefaultDurationField},
    };
    for (const auto& [name, widget] : outlets)
        if (outlet == QLatin1String(name)) return widget;
    return nullptr;
}

void SubtitlePrefsController::readPreferences() {
    UserDefaults& d = UserDefaults::standard();
    // Until this is cleared, every control change and the setFont below leave the preview and the
    // defaults untouched.
    mReading = true;
    // Passing false keeps mFontPicked unset, so the stored face is not rewritten from what QFont
    // resolved.
    setFont(ZTFontWithName(d.stringForKey(SettingsKey::ZTSUBTITLEFONT), d.floatForKey(SettingsKey::ZTSUBTITLEFONTSIZE)), false);
    // The colour falls back to white, and the shadow below to black, when the stored data yields
    // no colour.
    mSubtitleColorWell->setColor(KeyedArchive::unarchiveColor(d.dataForKey(SettingsKey::ZTSUBTITLEFONTCOLOR)).value_or(QColor(Qt::white)));
    mSubtitleShadowColorWell->setColor(KeyedArchive::unarchiveColor(d.dataForKey(SettingsKey::ZTSUBTITLESHADOWCLR)).value_or(QColor(Qt::black)));
    mLangPopup->addItemsWithTitles(ZTDefaultCountryList());
    selectIgnoringCase(mLangPopup, d.stringForKey(SettingsKey::ZTSUBTITLELANG), false);
    mEncodingPopup->setEnabled(true);
    for (const TextEncoding::Entry& e : TextEncoding::subtitleEncodings()) {
        // Entries without an IANA name are skipped. Each item's title is the display name, and its
        // data holds the IANA name that is matched and stored.
        if (!e.ianaName || !*e.ianaName) continue;
        mEncodingPopup->addItemWithTitle(QString::fromUtf8(e.displayName));
        mEncodingPopup->itemAtIndex(mEncodingPopup->numberOfItems() - 1)->setData(QString::fromLatin1(e.ianaName));
    }
    selectIgnoringCase(mEncodingPopup, d.stringForKey(SettingsKey::ZTSUBTITLEENCODING), true);
    setupShadow();
    setupAlignment();
    setupMargin();
    // An out-of-range stored length shows as the nearest bound: 0 shows as 1, 90 as 60.
    mSubtitleDefaultDurationField->setText(
        QString::number(std::clamp<long long>(d.integerForKey(SettingsKey::ZTSUBTITLEDURATION), kDurationMinimum, kDurationMaximum)));
    mReading = false;
    // This runs after mReading is cleared, so the preview is drawn once with every control filled.
    updatePreview();
}

void SubtitlePrefsController::setupShadow() {
    UserDefaults& d = UserDefaults::standard();
    mSubtitleShadowOffsetSlider->setDoubleValue(d.doubleForKey(SettingsKey::ZTSUBTITLEOFFSET));
    mSubtitleBlurSlider->setDoubleValue(d.doubleForKey(SettingsKey::ZTSUBTITLEBLUR));
    mSubtitleShadowOffsetField->setStringValue(oneDecimal(d.doubleForKey(SettingsKey::ZTSUBTITLEOFFSET)));
    mSubtitleBlurField->setStringValue(oneDecimal(d.doubleForKey(SettingsKey::ZTSUBTITLEBLUR)));
}

void SubtitlePrefsController::setupAlignment() {
    mAlignPopup->addItemsWithTitles({ZTLocalizedString("Left"), ZTLocalizedString("Center"), ZTLocalizedString("Right")});
    const long long stored = UserDefaults::standard().integerForKey(SettingsKey::ZTSUBTITLEALIGNMENT);
    // The stored value runs from -1 to 1 and maps onto the items Left, Center and Right: -1 to 0,
    // 0 to 1, 1 to 2. Any other value selects nothing.
    mAlignPopup->selectItemAtIndex(stored >= -1 && stored <= 1 ? int(stored) + 1 : -1);
}

void SubtitlePrefsController::setupMargin() {
    const double margin = UserDefaults::standard().doubleForKey(SettingsKey::ZTSUBTITLEMARGINY);
    mSubtitleMarginSlider->setDoubleValue(margin);
    mSubtitleMarginField->setStringValue(oneDecimal(margin));
}

QString SubtitlePrefsController::postScriptName(const QFont& font) {
    const QFontInfo info(font);
    QString family = info.family();
    // Spaces are removed from both parts, and a Regular or Book style is dropped. "DejaVu Sans" in
    // "Bold" becomes "DejaVuSans-Bold", and in "Regular" becomes "DejaVuSans".
    family.remove(QLatin1Char(' '));
    QString style = info.styleName();
    style.remove(QLatin1Char(' '));
    if (style.isEmpty() || style.compare(QLatin1String("Regular"), Qt::CaseInsensitive) == 0 ||
        style.compare(QLatin1String("Book"), Qt::CaseInsensitive) == 0)
        return family;
    return family + QLatin1Char('-') + style;
}

QString SubtitlePrefsController::fontDescription(const QFont& font) {
    // The size is truncated to whole points: 24.5 shows as "DejaVuSans - 24pt".
    return QStringLiteral("%1 - %2pt").arg(postScriptName(font), QString::number(int(SubtitleAttributes::fontSize(font))));
}

void SubtitlePrefsController::setFont(const QFont& font, bool pickedByUser) {
    mFont = font;
    // Once set, this flag is never cleared. Every later write stores the font, even one reached by
    // a call with false.
    if (pickedByUser) mFontPicked = true;
    mFontField->setStringValue(fontDescription(font));
    updatePreview();
    if (pickedByUser) changed();
}

void SubtitlePrefsController::changeFontAction() {
    std::optional<QFont> picked;
    if (fontChooser()) {
        picked = fontChooser()(mFont, this);
    } else {
        bool ok = false;
        // If the user cancels the dialog, ok stays false and the font is left unchanged.
        const QFont f = QFontDialog::getFont(&ok, mFont, this, ZTLocalizedString("ChangeFont"));
        if (ok) picked = f;
    }
    if (picked) setFont(*picked, true);
}

void SubtitlePrefsController::updateSliderAction(Slider* sender) {
    // Any slider other than the offset and blur sliders is treated as the margin slider.
    PrefsTextField* field = sender == mSubtitleShadowOffsetSlider ? mSubtitleShadowOffsetField
                            : sender == mSubtitleBlurSlider       ? mSubtitleBlurField
                                                                  : mSubtitleMarginField;
    field->setStringValue(oneDecimal(sender->doubleValue()));
    changed();
}

void SubtitlePrefsController::controlTextDidChange(const QString& text) {
    // The stored length, held to the range, is handed to the filter along with the range.
    const int stored = int(std::clamp<long long>(UserDefaults::standard().integerForKey(SettingsKey::ZTSUBTITLEDURATION), kDurationMinimum, kDurationMaximum));
    const QString shown = DigitFilter::filteredText(text, kDurationMinimum, kDurationMaximum, stored);
    // The field is rewritten only when the filter changed the text, so plain valid typing keeps
    // its cursor.
    if (shown != text) mSubtitleDefaultDurationField->setText(shown);
    changed();
}

void SubtitlePrefsController::changed() {
    if (mReading) return;
    updatePreview();
    writeSubtitlePreferences();
}

void SubtitlePrefsController::updatePreview() {
    // The guard also covers calls from setFont while readPreferences is running.
    if (mReading) return;
    ParagraphStyle style;
    style.lineBreakMode = LineBreakMode::TruncatingMiddle;
    // With no item selected, the style keeps its default alignment.
    switch (mAlignPopup->indexOfSelectedItem()) {
    case 0: style.alignment = TextAlignment::Left; break;
    case 1: style.alignment = TextAlignment::Center; break;
    case 2: style.alignment = TextAlignment::Right; break;
    default: break;
    }
    Shadow shadow;
    const double o = mSubtitleShadowOffsetSlider->doubleValue();
    // The y part is negated: an offset of 2 gives a shadow offset of (2, -2).
    shadow.offset = QSizeF(o, -o);
    shadow.blurRadius = mSubtitleBlurSlider->doubleValue();
    shadow.color = mSubtitleShadowColorWell->color();
    // A 48-point font is previewed at 36; a 24-point font stays at 24. Only the preview is capped,
    // and the stored size is written from mFont.
    const QFont face = SubtitleAttributes::fontWithSize(mFont, std::min(SubtitleAttributes::fontSize(mFont), kPreviewFontCap));
    mSubtitlePreview->setMargin(float(mSubtitleMarginSlider->doubleValue()));
    mSubtitlePreview->setFontAttributes(SubtitleAttributes::make(face, mSubtitleColorWell->color(), shadow, style));
    mSubtitlePreview->setDisplayString(QStringLiteral("Preview"));
    mSubtitlePreview->update();
}

void SubtitlePrefsController::writeSubtitlePreferences() {
    UserDefaults& d = UserDefaults::standard();
    // A language or encoding the lists do not hold stays as it was stored.
    if (mLangPopup->indexOfSelectedItem() >= 0) d.setString(SettingsKey::ZTSUBTITLELANG, mLangPopup->titleOfSelectedItem());
    if (QAction* item = mEncodingPopup->selectedItem()) d.setString(SettingsKey::ZTSUBTITLEENCODING, item->data().toString());
    // The font and colour keys are written only after a user choice, and then on every later
    // write.
    if (mFontPicked) {
        d.setString(SettingsKey::ZTSUBTITLEFONT, postScriptName(mFont));
        d.setFloat(SettingsKey::ZTSUBTITLEFONTSIZE, float(SubtitleAttributes::fontSize(mFont)));
    }
    if (mColorPicked) d.setData(SettingsKey::ZTSUBTITLEFONTCOLOR, KeyedArchive::archiveColor(mSubtitleColorWell->color()));
    if (mShadowColorPicked) d.setData(SettingsKey::ZTSUBTITLESHADOWCLR, KeyedArchive::archiveColor(mSubtitleShadowColorWell->color()));
    // The slider values and the duration are written on every call, whether they changed or not.
    d.setFloat(SettingsKey::ZTSUBTITLEOFFSET, mSubtitleShadowOffsetSlider->floatValue());
    d.setFloat(SettingsKey::ZTSUBTITLEBLUR, mSubtitleBlurSlider->floatValue());
    const int alignment = mAlignPopup->indexOfSelectedItem();
    // Converts the selected index back to the stored -1..1 range. With no selection, the stored
    // alignment is kept.
    if (alignment >= 0 && alignment <= 2) d.setInteger(SettingsKey::ZTSUBTITLEALIGNMENT, alignment - 1);
    d.setFloat(SettingsKey::ZTSUBTITLEMARGINY, mSubtitleMarginSlider->floatValue());
    d.setInteger(SettingsKey::ZTSUBTITLEDURATION, DigitFilter::valueOf(mSubtitleDefaultDurationField->text(), kDurationMinimum, kDurationMaximum));
}

void SubtitlePrefsController::saveSubtitlePreferences() {
    // The write comes first, so receivers of the notification read the new values.
    writeSubtitlePreferences();
    NotificationCenter::defaultCenter().postNotification(ZTNotification::UpdateSubtitleAttribute);
}
