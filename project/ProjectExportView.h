#pragma once
// The export tab of the project pane: what the movie is converted for (the preset
// pop-up, grouped by target, with a picture and a description of the chosen
// preset), whether one language's subtitles are burnt in, whether the chapters go
// along, and the export itself, which writes the job list the export queue runs.
//
// The pane gives it what it knows through a small context: the open record, the
// chapter list and the movie view's subtitle look. The pane calls enterExportTab()
// on every visit of the tab (the project's subtitle languages may have changed) and
// exportAction() from its Export button and the Library menu.
#include "platform/Value.h"

#include <QByteArray>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class ZTProCheckboxButton;
class ZTProPopUpButton;

struct ProjectExportContext {
    std::function<Value()> record;               // the open movie record (null when none)
    std::function<Value()> chapters;             // the project's chapter list
    std::function<QByteArray()> fontAttributes;  // archive of the movie view's subtitle look ("" = the user's defaults)
    // The custom presets' settings dialog: the settings bytes, or nothing on Cancel.
    // Unset: the program's own settings dialog over this view's window.
    std::function<std::optional<QByteArray>(int exportIndex)> exportSetting;
};

class ProjectExportView : public QWidget {
    Q_OBJECT
public:
    explicit ProjectExportView(ProjectExportContext context, QWidget* parent = nullptr);
    ~ProjectExportView() override;

    // Titles the fields, builds the preset menu, empties the language pop-up and
    // shows the stored preset.
    void setupExportViews();
    // Titles and tags the preset menu's items and selects the stored preset (the
    // first one when the stored value is not an enabled preset).
    void buildExportMenu();
    // The preset pop-up's choice: stores it and shows its picture, description and
    // chapter box.
    void exportSettingAction();
    // The menu's items enabled by what can run here (the hardware presets need the encoder).
    void validateMenuItems();
    void updateControlsForTurboDevice() { validateMenuItems(); }
    // Refills the subtitle-language pop-up from the project folder's stores.
    void updateSubtitleListInformation();
    // What the pane runs on each visit of the export tab.
    void enterExportTab();
    // The chapter box on exactly when the chapter list is not empty.
    void hideChapterWindow();

    // Writes the job list of the current choices and announces it; its path, or an
    // empty string when nothing was written (no movie, settings cancelled, ...).
    QString exportAction();

    // The custom export components and the settings dialog of one of them.
    static Value availableComponents();
    std::optional<QByteArray> exportSetting(int componentIndex);

    // The picture the tab shows for the chosen preset (its image name).
    QString targetImageName() const { return m_targetImageName; }

    // ---- Outlets -------------------------------------------------------------------------
    QLabel* mExportSettingMsgField = nullptr;
    QLabel* mExportSettingField = nullptr;
    ZTProPopUpButton* mExportSettingPopupBtn = nullptr;
    QLabel* mExportTargetMsgField = nullptr;
    QLabel* mExportTargetImageView = nullptr;
    QLabel* mExportTargetField = nullptr;
    QLabel* mExportSubtitleLangField = nullptr;
    ZTProPopUpButton* mExportSubtitleLangPopupBtn = nullptr;
    ZTProCheckboxButton* mExportSubtitleBtn = nullptr;
    ZTProCheckboxButton* mExportChapterBtn = nullptr;

private:
    void ExportSettingView();
    int chapterCount() const;
    Value record() const;

    ProjectExportContext m_context;
    QString m_targetImageName;
};
