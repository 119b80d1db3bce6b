#pragma once
// What the project pane's export tab offers, without any widget: the items of the
// preset menu and their tags (the tag is the job's "exportIndex"), which presets can
// be chosen, what the tab shows for each one, when chapters can go along, and the
// subtitle language to select. The export tab only shows these answers.
#include "platform/Value.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace ProjectExportPresets {

// One entry of the preset menu, in menu order. Headers name a group and carry tag -1;
// separators sit between the groups.
struct MenuItem {
    enum class Kind { Header, Preset, Separator };
    Kind kind;
    const char* titleKey;  // text key of the title ("" for a separator)
    int tag;               // the export index of a preset; -1 for headers and separators
};
const std::vector<MenuItem>& menuItems();

// The hardware encoder's presets (22 to 28).
inline bool isHardwarePreset(int tag) { return tag >= 21; }
// The hardware encoder counts as active from its component build 601 on.
inline bool checkElgatoIsActive(int buildNumber) { return buildNumber > 600; }
// Whether a menu item of this tag can be chosen: headers never; the hardware presets
// only with the hardware encoder; every other preset always.
bool isEnabled(int tag, bool hardwareEncoder);
// The hardware encoder as this machine has it (none: its presets stay disabled).
bool hardwareEncoderAvailable();

// The preset to select for a stored choice: the stored tag when it is an enabled
// preset of the menu, else the first preset. A stale or edited default never selects
// a header (which would export with index -1) or a preset that cannot run.
int presetToSelect(int storedTag, bool hardwareEncoder);
inline constexpr int kFirstPreset = 1;

// What the tab shows for a preset: its picture, its description and whether the
// chapters can go along (only the formats that carry chapter tracks). `refreshesHardware`:
// the hardware encoder's state is looked at again before the tab changes.
struct TargetLook {
    QString image;
    QString descriptionKey;
    bool refreshesHardware = false;
    bool chaptersAllowed = false;
};
// Nothing for a tag without its own look (the tab keeps what it shows).
std::optional<TargetLook> targetLook(int tag);
// The chapter box is enabled (and switched on) only when the preset allows chapters
// and the project has some.
bool chapterBoxEnabled(int tag, int chapterCount);

// The language to select: the record's language when it has at least two characters
// and is listed, else the first.
int languageIndex(const QStringList& languages, const QString& recordLanguage);

// The movie exporters custom settings can be made for: {"name", "component" (its
// index here, as 4 bytes), "type" 'spit', "subtype" 'mpg4' or 'MooV', "manufacturer"
// 'appl'}: MPEG-4 (preset 18) and QuickTime movie (preset 19).
Value availableComponents();
// The component a custom preset uses: its index in availableComponents(), or -1.
int componentIndexForPreset(int tag);

}  // namespace ProjectExportPresets
