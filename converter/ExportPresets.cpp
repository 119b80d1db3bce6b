#include "converter/ExportPresets.h"

#include <algorithm>

namespace {

using ExportPresets::fourCC;

// One table for every preset. The figures follow the devices' published playback
// limits (frame size, H.264 profile and level, peak bit rate, AAC at up to 160 kb/s
// and 48 kHz) and the well-known converters' device presets for the quality
// (constant rate factor 20 for the large screens, 22 for the small ones).
ExportSettings h264(const char* container, int w, int h, const char* profile, const char* level, int crf,
                    int maxKbps, double maxFps, int audioKbps) {
    ExportSettings s;
    s.container = QString::fromLatin1(container);
    s.maxWidth = w;
    s.maxHeight = h;
    s.videoCodec = QStringLiteral("h264");
    s.profile = QString::fromLatin1(profile);
    s.level = QString::fromLatin1(level);
    s.quality = crf;
    s.maxBitRate = maxKbps;
    s.bufferSize = maxKbps * 2;
    s.maxFrameRate = maxFps;
    s.cabac = QLatin1String(profile) != QLatin1String("baseline");
    s.audioCodec = QStringLiteral("aac");
    s.audioBitRate = audioKbps;
    s.sampleRate = 48000;
    return s;
}

ExportSettings web(int w, int h, int maxKbps, int audioKbps) {
    ExportSettings s = h264("mov", w, h, "main", "3.0", 22, maxKbps, 30, audioKbps);
    s.fastStart = true;  // the page plays the movie while it loads
    return s;
}

ExportSettings wii() {
    // The console's photo channel plays Motion JPEG QuickTime movies up to 848 × 480
    // with 16-bit PCM sound.
    ExportSettings s;
    s.container = QStringLiteral("mov");
    s.maxWidth = 848;
    s.maxHeight = 480;
    s.videoCodec = QStringLiteral("mjpeg");
    s.quality = 4;
    s.maxFrameRate = 30;
    s.audioCodec = QStringLiteral("pcm_s16le");
    s.sampleRate = 44100;
    return s;
}

ExportSettings hardware(ExportSettings s) {
    s.hardware = true;
    return s;
}

std::vector<ExportPreset> makeTable() {
    const uint32_t appl = ExportPresets::kApple;
    const uint32_t mp4 = fourCC("mpg4");
    const uint32_t turb = fourCC("Turb");
    const uint32_t elgt = fourCC("ElGt");
    // Apple TV: 960 × 540 main profile at up to 5 Mb/s; iPad: 720p main 3.1;
    // iPhone: 640 × 480 baseline 3.0 at up to 1.5 Mb/s; iPod: 320 × 240 baseline
    // 1.3 at up to 768 kb/s. PlayStation 3: high profile; PSP: 480 × 272 main 3.0.
    return {
        {1, "appleTVMovieSetting", "", fourCC("M4VH"), 0, h264("m4v", 960, 540, "main", "3.1", 20, 5000, 30, 160)},
        {2, "iPadSetting", "", fourCC("M4VH"), appl, h264("m4v", 1280, 720, "main", "3.1", 20, 10000, 30, 160)},
        {3, "iPhoneMovieSetting", "", fourCC("M4VP"), 0, h264("m4v", 640, 480, "baseline", "3.0", 22, 1500, 30, 160)},
        {4, "iPodMovieSetting", "", fourCC("M4V "), 0, h264("m4v", 320, 240, "baseline", "1.3", 22, 768, 30, 160)},
        {7, "nintendoWIISetting", "QT_Nintendo_WII", fourCC("MooV"), appl, wii()},
        {8, "ps3_480PSetting", "QT_PS3_480P", mp4, appl, h264("mp4", 720, 480, "high", "3.0", 20, 10000, 0, 160)},
        {9, "ps3_720PSetting", "QT_PS3_720P", mp4, appl, h264("mp4", 1280, 720, "high", "4.1", 20, 20000, 0, 160)},
        {10, "pspSetting", "QT_PSP", mp4, appl, h264("mp4", 480, 272, "main", "3.0", 22, 1500, 30, 128)},
        {13, "webLargeSetting", "QT_WebLarge", fourCC("MooV"), appl, web(640, 480, 1500, 128)},
        {14, "webMediumSetting", "QT_WebMedium", fourCC("MooV"), appl, web(480, 360, 1000, 128)},
        {15, "webSmallSetting", "QT_WebSmall", fourCC("MooV"), appl, web(320, 240, 500, 96)},
        {22, "elgatoiPodSmallSetting", "Elgato_iPodSmall", turb, elgt,
         hardware(h264("m4v", 320, 240, "baseline", "1.3", 22, 768, 30, 160))},
        {23, "elgatoiPodBestSetting", "Elgato_iPodBest", turb, elgt,
         hardware(h264("m4v", 640, 480, "baseline", "3.0", 22, 1500, 30, 160))},
        {24, "elgatoiPhoneSetting", "Elgato_iPhone", turb, elgt,
         hardware(h264("m4v", 640, 480, "baseline", "3.0", 22, 1500, 30, 160))},
        {25, "elgatoAppleTVSetting", "Elgato_AppleTV", turb, elgt,
         hardware(h264("m4v", 960, 540, "main", "3.1", 20, 5000, 30, 160))},
        {26, "elgatoPSPSetting", "Elgato_PSP", turb, elgt, hardware(h264("mp4", 480, 272, "main", "3.0", 22, 1500, 30, 128))},
        {27, "elgatoHD720PSetting", "Elgato_HD720P", turb, elgt,
         hardware(h264("mp4", 1280, 720, "high", "3.1", 20, 10000, 0, 160))},
        {28, "elgatoHD1080PSetting", "Elgato_HD1080P", turb, elgt,
         hardware(h264("mp4", 1920, 1080, "high", "4.1", 20, 20000, 0, 160))},
    };
}

}  // namespace

namespace ExportPresets {

const std::vector<ExportPreset>& all() {
    static const std::vector<ExportPreset> table = makeTable();
    return table;
}

std::optional<ExportPreset> settingAtIndex(int index) {
    const auto& table = all();
    const auto it = std::find_if(table.begin(), table.end(), [&](const ExportPreset& p) { return p.index == index; });
    if (it == table.end()) return std::nullopt;
    return *it;
}

}  // namespace ExportPresets
