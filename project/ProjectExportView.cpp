/*
 * Builds the export tab's controls in one column and keeps them in step with the chosen preset and
 * with the project's subtitles and chapters. The constructor lays out the widgets.
 * setupExportViews then fills the preset menu from ProjectExportPresets, selects the preset stored
 * under EXPORTPRESETORDER and shows it through exportSettingAction. Each later choice in the
 * pop-up stores its tag again and refreshes the picture, description and chapter box, and
 * enterExportTab also refills the language pop-up. exportAction gathers the current choices and
 * the context's record, chapters and font attributes into a ProjectExport request for
 * ExportJobList.
 */
#include "project/ProjectExportView.h"

#include "project/ExportJobList.h"
#include "project/ExportSettingsDialog.h"
#include "project/ProjectExportPresets.h"

#include "platform/graphics/NamedImage.h"
#include "controls/PopUpButton.h"
#include "platform/StandardPaths.h"
#include "subtitles/SubtitleStore.h"
#include "platform/graphics/Text.h"
#include "platform/UserDefaults.h"
#include "utilities/ZTFunctions.h"
#include "controls/ZTProCheckboxButton.h"
#include "utilities/SettingsKeys.h"

#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {
// The picture of the chosen preset, at most this wide (the side view is 169 inside).
constexpr int kTargetImageSize = 96;

// Creates a caption owned by parent. Plain-text format shows markup characters in a title
// literally instead of as rich text.
QLabel* makeLabel(QWidget* parent, const QString& text, bool bold) {
    // setAttributeToTextField: plain text, left-aligned, bold where asked.
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setFont(bold ? Fonts::boldSystem(11.0) : Fonts::system(11.0));
    label->setText(text);
    return label;
}

// A group header of the preset menu: bold 9 pt dark grey, never chosen.
QAction* makeHeader(QMenu* menu, const QString& title) {
    auto* action = new QWidgetAction(menu);
    auto* label = new QLabel(title);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Fonts::boldSystem(9.0));
    label->setContentsMargins(8, 3, 8, 1);
    QPalette p = label->palette();
    // setColor without a colour group sets every group, so the grey also holds while the action is
    // disabled.
    p.setColor(QPalette::WindowText, QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3));
    label->setPalette(p);
    action->setDefaultWidget(label);
    action->setText(title);
    // popUpTitle carries the unescaped title, the same property buildExportMenu sets on the preset
    // items.
    action->setProperty("popUpTitle", title);
    // A tag of -1 keeps the header apart from the preset tags; exportAction filters such a tag
    // through presetToSelect.
    PopUpButton::setTagOfItem(action, -1);
    action->setEnabled(false);
    return action;
}
}  // namespace

ProjectExportView::ProjectExportView(ProjectExportContext context, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)) {
    setObjectName(QStringLiteral("ProjectExportView"));
    // The widgets must exist before setupExportViews titles them, builds the menu and reads the
    // stored preset.
    ExportSettingView();
    setupExportViews();
}

ProjectExportView::~ProjectExportView() = default;

void ProjectExportView::ExportSettingView() {
    // The layout is installed on this view, and every widget below is parented to it, so all of
    // them are freed with the view.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 6, 4, 6);
    layout->setSpacing(4);

    // Captions start empty; setupExportViews gives them their localized text.
    mExportSettingMsgField = makeLabel(this, {}, true);
    mExportSettingField = makeLabel(this, {}, false);
    mExportSettingPopupBtn = new ZTProPopUpButton(this);
    mExportSettingPopupBtn->setObjectName(QStringLiteral("mExportSettingPopupBtn"));
    mExportSettingPopupBtn->setUseHUDStyle(false);
    mExportTargetMsgField = makeLabel(this, {}, true);
    mExportTargetImageView = new QLabel(this);
    mExportTargetImageView->setAlignment(Qt::AlignCenter);
    // The fixed height keeps the rows below from moving when a preset's picture is missing or has
    // another aspect ratio; exportSettingAction scales pictures to fit this square.
    mExportTargetImageView->setFixedHeight(kTargetImageSize);
    mExportTargetField = makeLabel(this, {}, false);
    // Word wrap lets a long preset description run over several lines in the narrow column.
    mExportTargetField->setWordWrap(true);
    mExportTargetField->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    mExportTargetField->setFont(Fonts::system(10.0));
    mExportSubtitleLangField = makeLabel(this, {}, false);
    mExportSubtitleLangPopupBtn = new ZTProPopUpButton(this);
    mExportSubtitleLangPopupBtn->setObjectName(QStringLiteral("mExportSubtitleLangPopupBtn"));
    mExportSubtitleLangPopupBtn->setUseHUDStyle(false);
    mExportSubtitleBtn = new ZTProCheckboxButton(this);
    mExportSubtitleBtn->setObjectName(QStringLiteral("mExportSubtitleBtn"));
    mExportSubtitleBtn->setIsHUDMode(false);
    mExportSubtitleBtn->setText(ZTLocalizedString("ExportSubtitleBurnIn"));
    mExportChapterBtn = new ZTProCheckboxButton(this);
    mExportChapterBtn->setObjectName(QStringLiteral("mExportChapterBtn"));
    mExportChapterBtn->setIsHUDMode(false);
    mExportChapterBtn->setText(ZTLocalizedString("ExportChapterMarks"));
    for (ZTProCheckboxButton* box : {mExportSubtitleBtn, mExportChapterBtn}) box->setFixedHeight(18);

    layout->addWidget(mExportSettingMsgField);
    layout->addWidget(mExportSettingField);
    layout->addWidget(mExportSettingPopupBtn);
    layout->addSpacing(8);
    layout->addWidget(mExportTargetMsgField);
    layout->addWidget(mExportTargetImageView);
    layout->addWidget(mExportTargetField);
    layout->addSpacing(8);
    layout->addWidget(mExportSubtitleLangField);
    layout->addWidget(mExportSubtitleLangPopupBtn);
    layout->addWidget(mExportSubtitleBtn);
    layout->addWidget(mExportChapterBtn);
    // The stretch takes the leftover height so the controls stay packed at the top.
    layout->addStretch(1);

    // The lambda drops the signal's arguments; exportSettingAction reads the selection from the
    // button itself.
    connect(mExportSettingPopupBtn, &PopUpButton::action, this, [this] { exportSettingAction(); });
    // validateMenuItem: answered each time the menu opens.
    connect(mExportSettingPopupBtn->menu(), &QMenu::aboutToShow, this, &ProjectExportView::validateMenuItems);
}

void ProjectExportView::setupExportViews() {
    mExportSettingMsgField->setText(ZTLocalizedString("Settings"));
    mExportSettingField->setText(ZTLocalizedString("ExportFor"));
    mExportSubtitleLangField->setText(ZTLocalizedString("SubtitleLang"));
    mExportTargetMsgField->setText(ZTLocalizedString("Profile"));
    // The menu must be built before anything reads the selected tag.
    buildExportMenu();
    // Only updateSubtitleListInformation, called from enterExportTab, fills the language pop-up,
    // so until the first visit it stays empty.
    mExportSubtitleLangPopupBtn->removeAllItems();
    mExportSubtitleBtn->setState(0);
    mExportChapterBtn->setState(0);
    updateControlsForTurboDevice();
    // Shows the preset that buildExportMenu selected and writes that tag back to the defaults.
    exportSettingAction();
}

void ProjectExportView::buildExportMenu() {
    // Both the button's item list and the menu's actions are emptied, so a rebuild never
    // duplicates items.
    QMenu* menu = mExportSettingPopupBtn->menu();
    mExportSettingPopupBtn->removeAllItems();
    menu->clear();
    for (const ProjectExportPresets::MenuItem& item : ProjectExportPresets::menuItems()) {
        using Kind = ProjectExportPresets::MenuItem::Kind;
        const QString title = ZTLocalizedString(item.titleKey);
        if (item.kind == Kind::Separator) {
            menu->addSeparator();
        } else if (item.kind == Kind::Header) {
            menu->addAction(makeHeader(menu, title));
        } else {
            // Qt reads a single & as a mnemonic marker and hides it, so it is doubled to stay
            // visible; for example, "A&B" becomes "A&&B". popUpTitle keeps the plain form.
            auto* action = new QAction(QString(title).replace(QLatin1Char('&'), QStringLiteral("&&")), menu);
            action->setProperty("popUpTitle", title);
            PopUpButton::setTagOfItem(action, item.tag);
            menu->addAction(action);
        }
    }
    // Re-read the items from the menu the button shows.
    mExportSettingPopupBtn->setMenu(menu);
    // Items are enabled before the selection so that the selection sees which presets can run
    // here.
    validateMenuItems();
    // The last tag that exportSettingAction stored. presetToSelect decides, from it and the
    // encoder's presence, which tag to show.
    const int stored = int(UserDefaults::standard().integerForKey(SettingsKey::EXPORTPRESETORDER));
    mExportSettingPopupBtn->selectItemWithTag(
        ProjectExportPresets::presetToSelect(stored, ProjectExportPresets::hardwareEncoderAvailable()));
}

void ProjectExportView::validateMenuItems() {
    // Asked once, so every item is judged against the same answer.
    const bool hardware = ProjectExportPresets::hardwareEncoderAvailable();
    for (QAction* item : mExportSettingPopupBtn->itemArray())
        item->setEnabled(ProjectExportPresets::isEnabled(PopUpButton::tagOfItem(item), hardware));
}

void ProjectExportView::exportSettingAction() {
    // Stored first, so the next buildExportMenu reselects this preset even when it has no target
    // look.
    const int tag = mExportSettingPopupBtn->selectedTag();
    UserDefaults::standard().setInteger(SettingsKey::EXPORTPRESETORDER, tag);
    // For a tag without a look, the picture and description stay as they were, while the chapter
    // box below is still updated.
    if (const auto look = ProjectExportPresets::targetLook(tag)) {
        // Such presets recheck the hardware encoder, which re-enables or disables the menu's
        // items.
        if (look->refreshesHardware) updateControlsForTurboDevice();
        m_targetImageName = look->image;
        const Image image = NamedImage::image(look->image);
        QSizeF size = image.size();
        // Fits the 96-pixel square and keeps proportions; for example, a 200×100 picture becomes
        // 96×48. An empty size is left as it is.
        if (!size.isEmpty()) size.scale(QSizeF(kTargetImageSize, kTargetImageSize), Qt::KeepAspectRatio);
        const qreal dpr = devicePixelRatioF();
        // Rendered in device pixels and then tagged with the ratio, so on a 2x screen the 96×48
        // example comes from a 192×96 bitmap and stays sharp.
        QPixmap pixmap = QPixmap::fromImage(image.toImage((size * dpr).toSize()));
        pixmap.setDevicePixelRatio(dpr);
        mExportTargetImageView->setPixmap(pixmap);
        mExportTargetField->setText(ZTLocalizedString(look->descriptionKey));
    }
    // The box is ticked exactly when it is enabled, so each preset change overrides an earlier
    // untick.
    const bool chapters = ProjectExportPresets::chapterBoxEnabled(tag, chapterCount());
    mExportChapterBtn->setEnabled(chapters);
    mExportChapterBtn->setState(chapters ? 1 : 0);
}

void ProjectExportView::updateSubtitleListInformation() {
    // Cleared first, so languages of an earlier project don't linger.
    mExportSubtitleLangPopupBtn->removeAllItems();
    const Value r = record();
    // ProjectPath may begin with a tilde, which is expanded before the folder is searched.
    const QString folder = StandardPaths::expandTilde(r.value(QStringLiteral("ProjectPath")).toString());
    const QStringList languages = SubtitleStore::languages(folder);
    for (const QString& language : languages) mExportSubtitleLangPopupBtn->addItemWithTitle(language);
    // With no languages, the pop-up and the burn-in box are disabled and unticked; with any,
    // burn-in starts ticked.
    const bool any = !languages.isEmpty();
    mExportSubtitleLangPopupBtn->setEnabled(any);
    mExportSubtitleBtn->setEnabled(any);
    mExportSubtitleBtn->setState(any ? 1 : 0);
    // languageIndex picks the position of the record's stored SubtitleLang among the languages
    // found.
    if (any)
        mExportSubtitleLangPopupBtn->selectItemAtIndex(
            ProjectExportPresets::languageIndex(languages, r.value(QStringLiteral("SubtitleLang")).toString()));
}

void ProjectExportView::enterExportTab() {
    // Languages come first; exportSettingAction then recounts the chapters for the chapter box.
    updateSubtitleListInformation();
    exportSettingAction();
}

// Only the tick changes; the box keeps the enabled state exportSettingAction gave it.
void ProjectExportView::hideChapterWindow() { mExportChapterBtn->setState(chapterCount() > 0 ? 1 : 0); }

int ProjectExportView::chapterCount() const {
    // A missing callback or a value that is not an array counts as 0 chapters.
    const Value chapters = m_context.chapters ? m_context.chapters() : Value();
    return chapters.isArray() ? int(chapters.size()) : 0;
}

// A null Value when the context gives no record callback.
Value ProjectExportView::record() const { return m_context.record ? m_context.record() : Value(); }

Value ProjectExportView::availableComponents() { return ProjectExportPresets::availableComponents(); }

std::optional<QByteArray> ProjectExportView::exportSetting(int componentIndex) {
    const Value components = availableComponents();
    // Indexes out of range, negatives included, give nothing without opening a dialog.
    if (componentIndex < 0 || size_t(componentIndex) >= components.size()) return std::nullopt;
    // The component index becomes preset 18 when it is that preset's component index, and 19
    // otherwise.
    const int preset = ProjectExportPresets::componentIndexForPreset(18) == componentIndex ? 18 : 19;
    // The context's dialog takes precedence; without one, ExportSettingsDialog opens over this
    // view's window.
    if (m_context.exportSetting) return m_context.exportSetting(preset);
    return ExportSettingsDialog::exportSetting(preset, window());
}

QString ProjectExportView::exportAction() {
    ExportJobList::ProjectExport request;
    request.record = record();
    const bool hardware = ProjectExportPresets::hardwareEncoderAvailable();
    // The pop-up only ever selects an enabled preset; the check keeps a header's -1
    // out of a job whatever happened to the menu.
    request.exportIndex = ProjectExportPresets::presetToSelect(mExportSettingPopupBtn->selectedTag(), hardware);
    // A disabled burn-in box counts as off even when it is ticked.
    request.subtitleExport = mExportSubtitleBtn->isEnabled() && mExportSubtitleBtn->state() == 1;
    request.subtitleLanguage = mExportSubtitleLangPopupBtn->titleOfSelectedItem();
    // The enabled state and the tick are passed separately, leaving ExportJobList to combine them.
    request.chapterExportEnabled = mExportChapterBtn->isEnabled();
    request.chapterExport = mExportChapterBtn->state() == 1;
    // Without a chapters callback, an empty array goes along instead of a null value.
    request.chapters = m_context.chapters ? m_context.chapters() : Value::array();
    // Left at its default when the context has no fontAttributes callback.
    if (m_context.fontAttributes) request.fontAttributes = m_context.fontAttributes();
    // The callback captures this, so ExportJobList must not call it after the view is destroyed.
    request.exportSetting = [this](int exportIndex) {
        return exportSetting(ProjectExportPresets::componentIndexForPreset(exportIndex));
    };
    // Captures the value read above, so the job list sees the same encoder answer as the preset
    // check.
    request.hardwareEncoderAvailable = [hardware] { return hardware; };
    return ExportJobList::exportAction(request);
}
