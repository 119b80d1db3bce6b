#pragma once
// The settings dialog of the custom export presets: MPEG-4 (18) writes an .mp4,
// QuickTime movie (19) a .mov. It offers only what the encoders and the container
// accept together (Motion JPEG and PCM sound only in a QuickTime movie, profile and
// level only for H.264, a baseline stream without CABAC), and it hands back the
// settings as the bytes a job list carries, read back once before it returns, so a
// job never carries settings the conversion program would refuse.
#include "platform/export/ExportSettings.h"

#include <QDialog>
#include <QStringList>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace ExportSettingsChoices {
// The container of a custom preset ("mp4" for 18, "mov" for 19).
QString containerFor(int exportIndex);
// What each preset's container takes.
QStringList videoCodecsFor(int exportIndex);
QStringList audioCodecsFor(int exportIndex);  // "" = no sound
// Where the dialog starts.
ExportSettings initialSettings(int exportIndex);
// Why the combination cannot be written (empty when it can).
QString problem(const ExportSettings& settings, int exportIndex);
// The settings as job-list bytes, checked by reading them back; nothing when the
// combination is refused or the bytes do not read back as the same settings.
std::optional<QByteArray> checkedData(const ExportSettings& settings, int exportIndex);
}  // namespace ExportSettingsChoices

class ExportSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit ExportSettingsDialog(int exportIndex, QWidget* parent = nullptr);

    int exportIndex() const { return m_exportIndex; }
    // The settings the fields show.
    ExportSettings settings() const;
    void setSettings(const ExportSettings& settings);
    // The checked bytes of the fields' settings (nothing when they cannot be written).
    std::optional<QByteArray> settingsData() const;

    // Runs the dialog for a custom preset: the settings bytes on OK, nothing on Cancel.
    static std::optional<QByteArray> exportSetting(int exportIndex, QWidget* parent);

    QComboBox* mSizePopup = nullptr;
    QComboBox* mVideoCodecPopup = nullptr;
    QComboBox* mProfilePopup = nullptr;
    QComboBox* mLevelPopup = nullptr;
    QSpinBox* mQualityField = nullptr;
    QSpinBox* mBitRateField = nullptr;
    QSpinBox* mMaxBitRateField = nullptr;
    QComboBox* mFrameRatePopup = nullptr;
    QComboBox* mAudioCodecPopup = nullptr;
    QComboBox* mAudioBitRatePopup = nullptr;
    QComboBox* mChannelsPopup = nullptr;
    QComboBox* mSampleRatePopup = nullptr;
    QLabel* mProblemField = nullptr;
    QPushButton* mOKButton = nullptr;

private:
    void ExportSettingsDialogNib();
    // Enables what the chosen codecs use and says why OK is off, if it is.
    void updateControls();

    int m_exportIndex;
    bool m_updating = false;
};
