#pragma once
// The export presets: the number a job names its output format by ("exportIndex",
// also the tags of the project pane's export menu) and what each one writes.
// Indexes 18 and 19 are not in the table: their settings travel in the job list.
#include "platform/export/ExportSettings.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

struct ExportPreset {
    int index = 0;
    const char* operation = "";  // the row's name, e.g. "appleTVMovieSetting"
    const char* entry = "";      // its entry name, e.g. "QT_WebLarge" ("" for the device rows 1–4)
    uint32_t type = 0;           // export component subtype ('M4VH', 'Turb', ...)
    uint32_t manufacturer = 0;   // 'appl', 'ElGt' or 0 for none
    ExportSettings settings;
};

namespace ExportPresets {

// Four-character codes.
inline constexpr uint32_t fourCC(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
           uint32_t(uint8_t(s[3]));
}
inline constexpr uint32_t kMPEG4 = fourCC("mpg4");      // custom settings, index 18
inline constexpr uint32_t kQuickTime = fourCC("MooV");  // custom settings, index 19
inline constexpr uint32_t kApple = fourCC("appl");

// The preset of an index; nothing for an index without one (0, 5, 6, 11, 12,
// 16–21, above 28, negative).
std::optional<ExportPreset> settingAtIndex(int index);
// Every row, in index order.
const std::vector<ExportPreset>& all();
// The Apple device presets (1–4), whose results get cover art.
inline bool isAppleDevicePreset(int index) { return index >= 1 && index <= 4; }
// The hardware encoder presets (22–28).
inline bool isHardwarePreset(int index) { return index >= 22 && index <= 28; }
// The web page presets (13 large, 14 medium, 15 small).
inline bool isWebPreset(int index) { return index >= 13 && index <= 15; }

}  // namespace ExportPresets
