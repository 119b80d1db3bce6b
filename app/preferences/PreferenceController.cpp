/*
 * Keeps one shared preferences window behind a guarded pointer, made on request and dropped when
 * the window closes. The constructor installs the window frame and builds the tab strip with its
 * four pages. showWindow centres the window once and brings it forward. Closing saves the general
 * and subtitle pages and the defaults file, notifies observers only when the file was written, and
 * deletes the window later, so the next request builds a fresh one.
 */
#include "app/preferences/PreferenceController.h"

#include "app/preferences/GeneralController.h"
#include "app/preferences/MediaBrowserPrefsController.h"
#include "app/preferences/MetaDataController.h"
#include "app/preferences/PrefsTabView.h"
#include "app/preferences/SubtitlePrefsController.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "utilities/ZTFunctions.h"
#include "utilities/ZTNotifications.h"
#include "views/ZTWindowFrame.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace {
// QPointer becomes null when the window is destroyed, so a deleted window is never handed out.
QPointer<PreferenceController>& sharedPointer() {
    static QPointer<PreferenceController> instance;
    return instance;
}
}

PreferenceController* PreferenceController::defaultController(QWidget* parent) {
    QPointer<PreferenceController>& shared = sharedPointer();
    // The parent counts only on the call that creates the window.
    if (!shared) shared = new PreferenceController(parent);
    return shared;
}

PreferenceController* PreferenceController::sharedInstance() {
    return sharedPointer();
}

// Qt::Window keeps it a separate top-level window even though the main window is its parent.
PreferenceController::PreferenceController(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Preferences"));
    // The frame first, so the pages are laid out under its title strip. The window's
    // size follows the page shown: nothing to zoom.
    ZTWindowFrame::install(this, ZTWindowFrame::WindowStyle)->setButtonEnabled(ZTWindowFrame::ZoomButton, false);
    Preferences();
}

PreferenceController::~PreferenceController() {
    // Gone with the main window (end of the run) rather than closed: the pages' values
    // still reach the file, but nobody is told, since the observers are going too.
    if (!mClosed) savePages(false);
}

void PreferenceController::Preferences() {
    setWindowTitle(ZTLocalizedString("Preferences"));
    auto* content = new QWidget(this);
    // addTab reparents each page into the content widget and hides it; the order of the calls
    // below sets the tab indices.
    mTabView = new PrefsTabView(content, this);
    mGeneralController = new GeneralController(this);
    mMetaDataController = new MetaDataController(this);
    mSubController = new SubtitlePrefsController(this);
    mTabView->addTab(QStringLiteral("General"), QStringLiteral("prefs_general"), mGeneralController);
    mTabView->addTab(QStringLiteral("Meta"), QStringLiteral("prefs_metadata"), mMetaDataController);
    mTabView->addTab(QStringLiteral("Subtitle"), QStringLiteral("prefs_subtitle"), mSubController);
    mTabView->addTab(QStringLiteral("MediaBrowser"), QStringLiteral("prefs_folder"), new MediaBrowserPrefsController(this));
    // Further pages: mTabView->addTab(labelKey, iconName, page) here, one line each.
    mGeneralController->readPreferences();
    // Sizes the window to the selected page and shows that page.
    mTabView->updateActiveView();
}

void PreferenceController::showWindow() {
    if (!mPlaced) {
        mPlaced = true;
        // Centred on the parent's screen, or else on the primary screen; later calls keep wherever
        // the user moved the window.
        QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            QRect r = frameGeometry();
            r.moveCenter(screen->availableGeometry().center());
            move(r.topLeft());
        }
    }
    show();
    raise();
    activateWindow();
}

void PreferenceController::changeFont(const QFont& font) {
    mSubController->setFont(font, true);
}

bool PreferenceController::savePages(bool tellObservers) {
    mGeneralController->savePreferences();
    // Observers hear of the subtitle look only when the window is closed; from the destructor the
    // values are only written.
    if (tellObservers) mSubController->saveSubtitlePreferences();
    else mSubController->writeSubtitlePreferences();
    return UserDefaults::standard().synchronize();
}

void PreferenceController::closeEvent(QCloseEvent* event) {
    event->accept();
    // A second close event must not save again or schedule a second deletion.
    if (mClosed) return;
    mClosed = true;
    // Cleared now rather than when deleteLater runs, so a request made in the meantime builds a
    // new window instead of returning this closing one.
    if (sharedPointer() == this) sharedPointer() = nullptr;
    const bool saved = savePages(true);
    if (saved) NotificationCenter::defaultCenter().postNotification(ZTNotification::UpdateKeyWindow);
    // mClosed stays set, so the destructor that runs later does not save again.
    deleteLater();
}
