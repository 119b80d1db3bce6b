/*
 * Holds the rules that decide which custom export settings can be written, and the dialog that
 * edits them. The ExportSettingsChoices functions are the one judge: the dialog fills its popups
 * from videoCodecsFor and audioCodecsFor, reads its fields back through settings() and runs
 * problem on every change to show the reason and switch OK off. On OK, exportSetting returns
 * checkedData's bytes, which pass problem once more and must read back as the same settings.
 * m_updating keeps the dialog's own programmatic changes from rerunning updateControls halfway
 * through.
 */
#include "project/ExportSettingsDialog.h"

#include "utilities/ZTFunctions.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace ExportSettingsChoices {

namespace {
// Codec names as the settings carry them; codecTitle and settings() compare against the same
// spellings written out literally, so a rename here must be made there too.
const QString kH264 = QStringLiteral("h264");
const QString kMPEG4 = QStringLiteral("mpeg4");
const QString kMJPEG = QStringLiteral("mjpeg");
const QString kAAC = QStringLiteral("aac");
const QString kPCM = QStringLiteral("pcm_s16le");
const QStringList kProfiles{QStringLiteral("baseline"), QStringLiteral("main"), QStringLiteral("high")};
// The empty level means automatic; the dialog's level popup offers exactly these six values, so
// the two lists have to stay in step.
const QStringList kLevels{QString(), QStringLiteral("1.3"), QStringLiteral("3.0"), QStringLiteral("3.1"),
                          QStringLiteral("4.0"), QStringLiteral("4.1")};
// problem accepts only these AAC bit rates and sample rates; the dialog's popups list the same
// numbers literally.
const QList<int> kAudioBitRates{64, 96, 128, 160, 192, 256, 320};
const QList<int> kSampleRates{32000, 44100, 48000};
// x264 takes a constant rate factor of 0..51; the MPEG-4 and Motion JPEG encoders a
// quantiser of 1..31.
constexpr int kMaxCRF = 51;
constexpr int kMaxQuantiser = 31;
// Ceiling in kbit/s for both the average and the cap; the dialog's bit rate fields use the same
// 200000 as their range.
constexpr int kMaxKbps = 200000;
}  // namespace

// Only preset 18 writes an .mp4; every other index gets "mov", and problem then refuses anything
// but 18 and 19.
QString containerFor(int exportIndex) { return exportIndex == 18 ? QStringLiteral("mp4") : QStringLiteral("mov"); }

QStringList videoCodecsFor(int exportIndex) {
    // An .mp4 holding Motion JPEG plays almost nowhere: only a QuickTime movie offers it.
    if (exportIndex == 18) return {kH264, kMPEG4};
    return {kH264, kMPEG4, kMJPEG};
}

QStringList audioCodecsFor(int exportIndex) {
    // The MP4 muxer of this FFmpeg refuses PCM sound.
    if (exportIndex == 18) return {kAAC, QString()};
    return {kAAC, kPCM, QString()};
}

// Starts with H.264 main profile, automatic level, quality 20 and AAC at 160 kbit/s, stereo, 48000
// Hz; fields not set here keep whatever ExportSettings starts with.
ExportSettings initialSettings(int exportIndex) {
    ExportSettings s;
    s.container = containerFor(exportIndex);
    s.videoCodec = kH264;
    s.profile = QStringLiteral("main");
    s.level = QString();
    s.quality = 20;
    s.audioCodec = kAAC;
    s.audioBitRate = 160;
    s.audioChannels = 2;
    s.sampleRate = 48000;
    return s;
}

// The checks run in a fixed order and the first one that fails gives the message, so a combination
// with several problems shows only one. Example: mpeg4 in a .mov with quality 0 passes the codec
// and profile checks, since profile and level are empty, but fails the quality range 1..31.
QString problem(const ExportSettings& s, int exportIndex) {
    if (exportIndex != 18 && exportIndex != 19) return ZTLocalizedString("ExportSettingsNoCustom");
    if (s.container != containerFor(exportIndex)) return ZTLocalizedString("ExportSettingsBadContainer");
    if (!videoCodecsFor(exportIndex).contains(s.videoCodec) || !audioCodecsFor(exportIndex).contains(s.audioCodec))
        return ZTLocalizedString("ExportSettingsBadCodec");
    const bool h264 = s.videoCodec == kH264;
    if (h264 && (!kProfiles.contains(s.profile) || !kLevels.contains(s.level)))
        return ZTLocalizedString("ExportSettingsBadProfile");
    if (!h264 && (!s.profile.isEmpty() || !s.level.isEmpty())) return ZTLocalizedString("ExportSettingsBadProfile");
    // Baseline streams have no CABAC: x264 refuses the pair.
    if (h264 && s.profile == QLatin1String("baseline") && s.cabac) return ZTLocalizedString("ExportSettingsBadProfile");
    // H.264 quality is a rate factor from 0 to 51, the others a quantiser from 1 to 31: 40 is fine
    // for h264 but refused for mjpeg.
    if (s.quality < (h264 ? 0 : 1) || s.quality > (h264 ? kMaxCRF : kMaxQuantiser))
        return ZTLocalizedString("ExportSettingsBadQuality");
    // Zero means unset for both rates, so only negatives and values past kMaxKbps fail here.
    if (s.videoBitRate < 0 || s.videoBitRate > kMaxKbps || s.maxBitRate < 0 || s.maxBitRate > kMaxKbps)
        return ZTLocalizedString("ExportSettingsBadBitRate");
    // A cap is a rate control of H.264 here, and it cannot be below the average asked for.
    if (s.maxBitRate > 0 && (!h264 || (s.videoBitRate > 0 && s.maxBitRate < s.videoBitRate)))
        return ZTLocalizedString("ExportSettingsBadBitRate");
    // Width and height must both be zero (the source size) or both be set, even and at most 4096:
    // 1920 by 0 or 853 by 480 is refused.
    if ((s.maxWidth == 0) != (s.maxHeight == 0) || s.maxWidth % 2 || s.maxHeight % 2 || s.maxWidth < 0 ||
        s.maxHeight < 0 || s.maxWidth > 4096 || s.maxHeight > 4096)
        return ZTLocalizedString("ExportSettingsBadSize");
    // Zero stands for the source rate; NaN and infinities fail before the range test.
    if (!std::isfinite(s.maxFrameRate) || s.maxFrameRate < 0 || s.maxFrameRate > 120)
        return ZTLocalizedString("ExportSettingsBadFrameRate");
    // With no sound (the empty codec), channels, sample rate and bit rate are not checked at all;
    // PCM skips only the bit rate check.
    if (!s.audioCodec.isEmpty()) {
        if (s.audioChannels < 1 || s.audioChannels > 2 || !kSampleRates.contains(s.sampleRate))
            return ZTLocalizedString("ExportSettingsBadSound");
        if (s.audioCodec == kAAC && !kAudioBitRates.contains(s.audioBitRate))
            return ZTLocalizedString("ExportSettingsBadSound");
    }
    // Settings that ask for hardware encoding or fast start are refused and reported with the
    // container message.
    if (s.hardware || s.fastStart) return ZTLocalizedString("ExportSettingsBadContainer");
    return {};
}

// Returns nothing for a refused combination, for empty bytes from toData, and for bytes that
// fromData does not turn back into equal settings.
std::optional<QByteArray> checkedData(const ExportSettings& settings, int exportIndex) {
    if (!problem(settings, exportIndex).isEmpty()) return std::nullopt;
    const QByteArray data = settings.toData();
    // What the conversion program will read must be exactly what the user chose.
    const std::optional<ExportSettings> back = ExportSettings::fromData(data);
    if (data.isEmpty() || !back || !(*back == settings)) return std::nullopt;
    return data;
}

}  // namespace ExportSettingsChoices

namespace {
using namespace ExportSettingsChoices;

// A size popup entry; the null title marks the source size entry, whose data is 0 by 0.
struct NamedSize {
    const char* title;
    int width, height;
};
// Sizes with even sides, as the encoders want them; the picture is fitted inside.
const NamedSize kSizes[] = {{nullptr, 0, 0},         {"1920 × 1080", 1920, 1080}, {"1280 × 720", 1280, 720},
                            {"960 × 540", 960, 540}, {"854 × 480", 854, 480},     {"640 × 480", 640, 480},
                            {"480 × 272", 480, 272}, {"320 × 240", 320, 240}};
// Frame rate choices in frames per second; 0 is the source rate and gets its own title.
const double kFrameRates[] = {0, 60, 30, 29.97, 25, 24, 15};

// Shown names of the codec values; anything unknown, including the empty no-sound value, gets the
// no-sound title.
QString codecTitle(const QString& codec) {
    if (codec == QLatin1String("h264")) return QStringLiteral("H.264");
    if (codec == QLatin1String("mpeg4")) return QStringLiteral("MPEG-4");
    if (codec == QLatin1String("mjpeg")) return QStringLiteral("Motion JPEG");
    if (codec == QLatin1String("aac")) return QStringLiteral("AAC");
    if (codec == QLatin1String("pcm_s16le")) return ZTLocalizedString("ExportSettingsPCM");
    return ZTLocalizedString("ExportSettingsNoSound");
}

// A value the box does not offer leaves its current item as it was, so a setting outside the list
// shows whatever the box already had selected.
void selectData(QComboBox* box, const QVariant& value) {
    const int i = box->findData(value);
    if (i >= 0) box->setCurrentIndex(i);
}
}  // namespace

// Builds the controls, then loads the initial settings; setSettings ends with updateControls, so
// the problem line and the OK button are right before the dialog is shown.
ExportSettingsDialog::ExportSettingsDialog(int exportIndex, QWidget* parent)
    : QDialog(parent), m_exportIndex(exportIndex) {
    ExportSettingsDialogNib();
    setSettings(initialSettings(exportIndex));
}

void ExportSettingsDialog::ExportSettingsDialogNib() {
    setWindowTitle(ZTLocalizedString(m_exportIndex == 18 ? "ExportSettingsMPEG4Title" : "ExportSettingsMovieTitle"));
    setObjectName(QStringLiteral("ExportSettingsDialog"));
    auto* form = new QFormLayout;

    auto* format = new QLabel(m_exportIndex == 18 ? QStringLiteral("MPEG-4 (.mp4)") : QStringLiteral("QuickTime (.mov)"));
    format->setTextFormat(Qt::PlainText);
    form->addRow(ZTLocalizedString("ExportSettingsFormat"), format);

    mSizePopup = new QComboBox;
    for (const NamedSize& s : kSizes)
        mSizePopup->addItem(s.title ? QString::fromUtf8(s.title) : ZTLocalizedString("ExportSettingsSourceSize"),
                            QSize(s.width, s.height));
    form->addRow(ZTLocalizedString("ExportSettingsSize"), mSizePopup);

    mVideoCodecPopup = new QComboBox;
    for (const QString& c : videoCodecsFor(m_exportIndex)) mVideoCodecPopup->addItem(codecTitle(c), c);
    form->addRow(ZTLocalizedString("ExportSettingsVideo"), mVideoCodecPopup);

    mProfilePopup = new QComboBox;
    mProfilePopup->addItem(QStringLiteral("Baseline"), QStringLiteral("baseline"));
    mProfilePopup->addItem(QStringLiteral("Main"), QStringLiteral("main"));
    mProfilePopup->addItem(QStringLiteral("High"), QStringLiteral("high"));
    form->addRow(ZTLocalizedString("ExportSettingsProfile"), mProfilePopup);

    mLevelPopup = new QComboBox;
    for (const char* level : {"", "1.3", "3.0", "3.1", "4.0", "4.1"})
        mLevelPopup->addItem(*level ? QString::fromLatin1(level) : ZTLocalizedString("ExportSettingsAutomatic"),
                             QString::fromLatin1(level));
    form->addRow(ZTLocalizedString("ExportSettingsLevel"), mLevelPopup);

    // No range here: setSettings and updateControls set it from the chosen video codec.
    mQualityField = new QSpinBox;
    form->addRow(ZTLocalizedString("ExportSettingsQuality"), mQualityField);

    mBitRateField = new QSpinBox;
    mBitRateField->setRange(0, 200000);
    mBitRateField->setSingleStep(100);
    mBitRateField->setSuffix(QStringLiteral(" kbit/s"));
    // At 0 the field shows the by-quality text: there is no average bit rate, and updateControls
    // then enables the quality field.
    mBitRateField->setSpecialValueText(ZTLocalizedString("ExportSettingsByQuality"));
    form->addRow(ZTLocalizedString("ExportSettingsBitRate"), mBitRateField);

    mMaxBitRateField = new QSpinBox;
    mMaxBitRateField->setRange(0, 200000);
    mMaxBitRateField->setSingleStep(100);
    mMaxBitRateField->setSuffix(QStringLiteral(" kbit/s"));
    mMaxBitRateField->setSpecialValueText(ZTLocalizedString("ExportSettingsNoLimit"));
    form->addRow(ZTLocalizedString("ExportSettingsMaxBitRate"), mMaxBitRateField);

    mFrameRatePopup = new QComboBox;
    for (double r : kFrameRates)
        mFrameRatePopup->addItem(r > 0 ? QString::number(r) : ZTLocalizedString("ExportSettingsSourceRate"), r);
    form->addRow(ZTLocalizedString("ExportSettingsFrameRate"), mFrameRatePopup);

    mAudioCodecPopup = new QComboBox;
    for (const QString& c : audioCodecsFor(m_exportIndex)) mAudioCodecPopup->addItem(codecTitle(c), c);
    form->addRow(ZTLocalizedString("ExportSettingsSound"), mAudioCodecPopup);

    mAudioBitRatePopup = new QComboBox;
    for (int r : {64, 96, 128, 160, 192, 256, 320}) mAudioBitRatePopup->addItem(QStringLiteral("%1 kbit/s").arg(r), r);
    form->addRow(ZTLocalizedString("ExportSettingsSoundBitRate"), mAudioBitRatePopup);

    mChannelsPopup = new QComboBox;
    mChannelsPopup->addItem(ZTLocalizedString("ExportSettingsMono"), 1);
    mChannelsPopup->addItem(ZTLocalizedString("ExportSettingsStereo"), 2);
    form->addRow(ZTLocalizedString("ExportSettingsChannels"), mChannelsPopup);

    mSampleRatePopup = new QComboBox;
    for (int r : {32000, 44100, 48000}) mSampleRatePopup->addItem(QStringLiteral("%1 Hz").arg(r), r);
    form->addRow(ZTLocalizedString("ExportSettingsSampleRate"), mSampleRatePopup);

    // Plain red text under the form; updateControls hides it while there is nothing to say.
    mProblemField = new QLabel;
    mProblemField->setTextFormat(Qt::PlainText);
    mProblemField->setWordWrap(true);
    mProblemField->setStyleSheet(QStringLiteral("color: #b00000"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    mOKButton = buttons->button(QDialogButtonBox::Ok);
    mOKButton->setText(ZTLocalizedString("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(ZTLocalizedString("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(mProblemField);
    layout->addWidget(buttons);

    // Every control reruns updateControls, so enabling, the problem line and OK follow each edit.
    for (QComboBox* box : {mSizePopup, mVideoCodecPopup, mProfilePopup, mLevelPopup, mFrameRatePopup, mAudioCodecPopup,
                           mAudioBitRatePopup, mChannelsPopup, mSampleRatePopup})
        connect(box, &QComboBox::currentIndexChanged, this, &ExportSettingsDialog::updateControls);
    for (QSpinBox* field : {mQualityField, mBitRateField, mMaxBitRateField})
        connect(field, &QSpinBox::valueChanged, this, &ExportSettingsDialog::updateControls);
}

// Starts from initialSettings, so the container and anything without a control keep their starting
// values. Profile, level and cap are emptied for other codecs and CABAC follows the profile, so
// the dialog never produces those refusals of problem. The buffer size is twice the cap: 8000 for
// a 4000 cap, 0 without one.
ExportSettings ExportSettingsDialog::settings() const {
    ExportSettings s = initialSettings(m_exportIndex);
    const QSize size = mSizePopup->currentData().toSize();
    s.maxWidth = size.width();
    s.maxHeight = size.height();
    s.videoCodec = mVideoCodecPopup->currentData().toString();
    const bool h264 = s.videoCodec == QLatin1String("h264");
    s.profile = h264 ? mProfilePopup->currentData().toString() : QString();
    s.level = h264 ? mLevelPopup->currentData().toString() : QString();
    s.cabac = h264 && s.profile != QLatin1String("baseline");
    s.quality = mQualityField->value();
    s.videoBitRate = mBitRateField->value();
    s.maxBitRate = h264 ? mMaxBitRateField->value() : 0;
    s.bufferSize = s.maxBitRate * 2;
    s.maxFrameRate = mFrameRatePopup->currentData().toDouble();
    s.audioCodec = mAudioCodecPopup->currentData().toString();
    s.audioBitRate = mAudioBitRatePopup->currentData().toInt();
    s.audioChannels = mChannelsPopup->currentData().toInt();
    s.sampleRate = mSampleRatePopup->currentData().toInt();
    return s;
}

// m_updating silences the change signals of the loads below, and the one updateControls call at
// the end does the work once.
void ExportSettingsDialog::setSettings(const ExportSettings& s) {
    m_updating = true;
    selectData(mSizePopup, QSize(s.maxWidth, s.maxHeight));
    selectData(mVideoCodecPopup, s.videoCodec);
    selectData(mProfilePopup, s.profile);
    selectData(mLevelPopup, s.level);
    const bool h264 = mVideoCodecPopup->currentData().toString() == QLatin1String("h264");
    // The range is set for the incoming codec before the value, so 40 for H.264 is not clamped to
    // another codec's 31; updateControls then finds the range already matching and keeps the
    // value.
    mQualityField->setRange(h264 ? 0 : 1, h264 ? 51 : 31);
    mQualityField->setValue(s.quality);
    mBitRateField->setValue(s.videoBitRate);
    mMaxBitRateField->setValue(s.maxBitRate);
    selectData(mFrameRatePopup, s.maxFrameRate);
    selectData(mAudioCodecPopup, s.audioCodec);
    selectData(mAudioBitRatePopup, s.audioBitRate);
    selectData(mChannelsPopup, s.audioChannels);
    selectData(mSampleRatePopup, s.sampleRate);
    m_updating = false;
    updateControls();
}

// Returns at once while m_updating is set, which covers setSettings and also the setRange and
// setValue calls below, as they emit valueChanged.
void ExportSettingsDialog::updateControls() {
    if (m_updating) return;
    m_updating = true;
    const QString codec = mVideoCodecPopup->currentData().toString();
    const bool h264 = codec == QLatin1String("h264");
    // The quality's scale depends on the encoder: moving between them starts from
    // each one's usual value instead of clamping the other's number.
    const int low = h264 ? 0 : 1, high = h264 ? 51 : 31;
    // Only a real change of encoder resets the quality: going from H.264 at 23 to MPEG-4 gives 4,
    // and going back gives 20.
    if (mQualityField->minimum() != low || mQualityField->maximum() != high) {
        mQualityField->setRange(low, high);
        mQualityField->setValue(h264 ? 20 : 4);
    }
    mProfilePopup->setEnabled(h264);
    mLevelPopup->setEnabled(h264);
    mMaxBitRateField->setEnabled(h264);
    // An average bit rate drives the encoder, so quality is editable only while the bit rate is 0.
    mQualityField->setEnabled(mBitRateField->value() == 0);
    const QString audio = mAudioCodecPopup->currentData().toString();
    mAudioBitRatePopup->setEnabled(audio == QLatin1String("aac"));
    mChannelsPopup->setEnabled(!audio.isEmpty());
    mSampleRatePopup->setEnabled(!audio.isEmpty());
    m_updating = false;

    const QString why = problem(settings(), m_exportIndex);
    mProblemField->setText(why);
    mProblemField->setVisible(!why.isEmpty());
    mOKButton->setEnabled(why.isEmpty());
}

std::optional<QByteArray> ExportSettingsDialog::settingsData() const { return checkedData(settings(), m_exportIndex); }

std::optional<QByteArray> ExportSettingsDialog::exportSetting(int exportIndex, QWidget* parent) {
    // Only the two custom presets have settings; any other index returns nothing without showing a
    // dialog.
    if (exportIndex != 18 && exportIndex != 19) return std::nullopt;
    ExportSettingsDialog dialog(exportIndex, parent);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // Even after OK this can be nothing, when checkedData refuses the settings or they do not read
    // back.
    return dialog.settingsData();
}
