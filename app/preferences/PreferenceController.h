#pragma once
// The preferences window: one for the whole program, made on first request and gone
// again when it is closed, so each opening shows freshly read preferences. The strip
// of tabs (PrefsTabView) across its top chooses the page shown below it:
//   0 General (GeneralController), 1 Meta (MetaDataController),
//   2 Subtitle (SubtitlePrefsController); further pages follow in the order they are
//   added in Preferences().
//
// The pages write their defaults as the user changes them, so quitting with the window
// open loses nothing. Closing the window saves the pages once more in a fixed order
// (general, then subtitles), writes the defaults file, and when that worked tells the
// main window it is the key window again (ZTUpdateKeyWindow).
#include <QPointer>
#include <QWidget>

class GeneralController;
class MetaDataController;
class PrefsTabView;
class SubtitlePrefsController;

class PreferenceController : public QWidget {
    Q_OBJECT
public:
    // The window, made on first call (`parent` is the main window the window stays with).
    static PreferenceController* defaultController(QWidget* parent = nullptr);
    // The window when it is open, else nullptr.
    static PreferenceController* sharedInstance();
    ~PreferenceController() override;

    // Brings the window to the front (centred the first time).
    void showWindow();

    PrefsTabView* tabView() const { return mTabView; }
    GeneralController* generalPage() const { return mGeneralController; }
    MetaDataController* metaDataPage() const { return mMetaDataController; }
    SubtitlePrefsController* subtitlePage() const { return mSubController; }

    // The font the user chose in the font dialog goes to the subtitle page.
    void changeFont(const QFont& font);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    explicit PreferenceController(QWidget* parent);
    // Builds the window, its strip and its pages.
    void Preferences();
    // Saves the pages (telling the player of the subtitle look when asked) and the
    // defaults file; answers whether the file was written.
    bool savePages(bool tellObservers);

    PrefsTabView* mTabView = nullptr;
    GeneralController* mGeneralController = nullptr;
    MetaDataController* mMetaDataController = nullptr;
    SubtitlePrefsController* mSubController = nullptr;
    bool mPlaced = false;
    bool mClosed = false;
};
