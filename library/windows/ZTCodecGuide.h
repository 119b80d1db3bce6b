#include "utilities/SettingsKeys.h"
#include "utilities/ZTNotifications.h"
#pragma once
// The codec guide: tells the user which of three kinds of movie that not every
// system reads (Matroska, Windows Media, MPEG-4 Part 2 in AVI) this system's FFmpeg
// can import, asking FFmpeg for its demuxers and decoders when the guide is shown,
// and offers FFmpeg's download page for each one that is missing. It is a borderless window run modally, shown half a second after
// ZTSHOWGUIDENOTIFICATION is posted while the user default ZTSHOWGUIDE is on; its
// don't-show-again box, left on when Continue is pressed, turns ZTSHOWGUIDE off.
//
// Main thread only.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class Animation;
class QAbstractButton;
class QCheckBox;
class QLabel;
class QTimer;
class QWidget;
class ZTMButton;
class ZTTransparentWindow;
struct Notification;


class ZTCodecGuide : public QObject {
    Q_OBJECT
public:
    // What the guide asks of the system; tests put their own in place.
    struct Environment {
        // FFmpeg reads Matroska movies (ZTCheckPerianInstalled by default).
        std::function<bool()> perianInstalled;
        // FFmpeg reads Windows Media movies (ZTCheckWMVInstalled).
        std::function<bool()> wmvInstalled;
        // FFmpeg reads MPEG-4 Part 2 movies (ZTCheckDivXInstalled).
        std::function<bool()> divxInstalled;
        std::function<void(const QUrl&)> openURL;  // the desktop's web browser
        // The window the guide belongs to (the main window), asked when the guide's
        // window is made; none leaves it a window of its own.
        std::function<QWidget*()> parentWindow;
    };

    // Observes ZTSHOWGUIDENOTIFICATION on the default notification center.
    explicit ZTCodecGuide(Environment environment = {}, QObject* parent = nullptr);
    ~ZTCodecGuide() override;

    // Where the missing parts are to be had: FFmpeg's download page for each.
    static QUrl perianDownloadURL();
    static QUrl wmvDownloadURL();
    static QUrl divxDownloadURL();

    // Prepares the buttons and schedules the modal run (nothing while ZTSHOWGUIDE is off).
    void showGuideActionWithNoti(const Notification& notification);
    // Fades the window in and runs it modally; returns when Continue closed it.
    void showGuideWindowAsModal();
    // The download buttons open their pages; Continue stores the box and closes.
    void downloadCodecAction(QAbstractButton* sender);

    // Delay between the notification and the window (500 ms; tests shorten it).
    void setShowDelay(int milliseconds) { m_showDelay = milliseconds; }
    // Whether a run is scheduled or in progress.
    bool isPending() const { return m_pending; }

signals:
    // The modal run has ended (Continue).
    void guideClosed();

public:

    // The window and its controls, made on first use.
    ZTTransparentWindow* guideWindow();
    QLabel* perianTitleField() const { return m_perianTitleField; }
    QLabel* wmvTitleField() const { return m_wmvTitleField; }
    QLabel* divxTitleField() const { return m_divxTitleField; }
    QAbstractButton* perianDownloadButton() const { return m_perianDownloadBtn; }
    QAbstractButton* wmvDownloadButton() const { return m_wmvDownloadBtn; }
    QAbstractButton* divxDownloadButton() const { return m_divxDownloadBtn; }
    QCheckBox* dontShowAgainButton() const { return m_guideDontShowAgainBtn; }
    ZTMButton* continueButton() const { return m_guideContinueBtn; }
    // The name of the image a download button shows ("download" or "installed").
    static QString buttonImageName(const QAbstractButton* button);

private:
    // Builds the window and its controls.
    void GuideWindow();
    void awakeFromNib();
    void prepareButton(QAbstractButton* button, bool installed);

    Environment m_env;
    int m_observer = 0;
    int m_showDelay = 500;
    bool m_pending = false;
    QTimer* m_showTimer = nullptr;
    std::unique_ptr<Animation> m_fade;
    // Goes with its parent window when that is destroyed first.
    QPointer<ZTTransparentWindow> m_guideWindow;
    QLabel* m_perianTitleField = nullptr;
    QLabel* m_wmvTitleField = nullptr;
    QLabel* m_divxTitleField = nullptr;
    QAbstractButton* m_perianDownloadBtn = nullptr;
    QAbstractButton* m_wmvDownloadBtn = nullptr;
    QAbstractButton* m_divxDownloadBtn = nullptr;
    QCheckBox* m_guideDontShowAgainBtn = nullptr;
    ZTMButton* m_guideContinueBtn = nullptr;
};
