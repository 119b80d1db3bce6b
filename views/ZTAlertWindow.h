#pragma once
// The one modal alert of the program. A caller asks a question or gives a notice with a
// title and a message and learns which button ended it:
//
//     if (ZTAlertWindow::runQuestion(ZTLocalizedString("Alert"), ZTLocalizedString("RemoveItemMsg"))) ...
//     ZTAlertWindow::runNotice(ZTLocalizedString("Alert"), ZTLocalizedString("FileSaveErr"));
//
// Underneath, the shared controller is told whether Cancel is shown and what the buttons
// say, runs the alert, and then holds which button ended it (returnValue).
//
// runAlertWindow blocks in a modal event loop until OK (Return) or Cancel (Escape)
// ends it; a notice, OK alone, is ended by Escape too. A message taller than the screen
// allows scrolls, so the alert and its buttons stay on the screen. Closing the window
// lets the shared controller go, so every alert starts from the defaults (Cancel shown,
// default button titles); the closed controller stays alive until control is back in
// the event loop, so its returnValue can be read.
// An alert run while the shared one is on screen is shown in a window of its own.
#include <QObject>
#include <QPointer>
#include <QString>

class QEventLoop;
class QLabel;
class QRect;
class QScrollArea;
class QWidget;
class ZTMButton;

class ZTAlertWindow : public QObject {
    Q_OBJECT
public:
    static ZTAlertWindow* defaultController();
    // `windowNibName` names the window's layout; "AlertWindow" is the only one.
    explicit ZTAlertWindow(const QString& windowNibName = QStringLiteral("AlertWindow"));
    ~ZTAlertWindow() override;

    void setShowCancel(bool show) { m_showCancel = show; }
    bool showCancel() const { return m_showCancel; }
    // Escape answers Cancel, as in every dialog, unless Cancel is the answer that changes
    // something and OK the one that leaves all as it is: then Escape answers OK.
    void setEscapeAnswersOK(bool ok) { m_escapeAnswersOK = ok; }
    bool escapeAnswersOK() const { return m_escapeAnswersOK; }
    void setReturnValue(bool value) { m_returnValue = value; }
    bool returnValue() const { return m_returnValue; }
    // Button titles; an empty one selects the default ("OK", "Cancel").
    void setOKMsg(const QString& okTitle, const QString& cancelTitle);

    void runAlertWindow(const QString& title, const QString& message);
    // The shared alert as a question: OK and, unless `showCancel` is false, Cancel, with
    // these titles (an empty one keeps the default). Answers whether OK ended it.
    static bool runQuestion(const QString& title, const QString& message, bool showCancel = true,
                            const QString& okTitle = QString(), const QString& cancelTitle = QString(),
                            bool escapeAnswersOK = false);
    // The shared alert with OK only: a notice the user can only acknowledge. Answers
    // whether OK ended it, as returnValue does.
    static bool runNotice(const QString& title, const QString& message) { return runQuestion(title, message, false); }
    // The action of both buttons: OK (tag 1) answers YES, anything else NO.
    void closeAction(ZTMButton* sender);

    // The window, made on first use.
    QWidget* window();
    bool isWindowLoaded() const { return m_window != nullptr; }
    // Whether a modal run is in progress.
    bool isRunning() const { return m_modalLoop != nullptr; }

    QLabel* titleField() const { return m_titleField; }
    QLabel* messageField() const { return m_messageField; }
    ZTMButton* okButton() const { return m_okButton; }
    ZTMButton* cancelButton() const { return m_cancelButton; }

    // The alert's look, shared by the other small panels that report to the user: the
    // light panel background, then its bold title and its wrapping message fields.
    static void stylePanel(QWidget* panel);
    static QLabel* makeTitleField(QWidget* panel);
    // What the alert shows in bold and below it: the title and the message, or, when the
    // title is empty or only the program's name, the message's first sentence and the rest.
    struct AlertTexts {
        QString heading, body;
    };
    static AlertTexts alertTexts(const QString& title, const QString& message, const QString& programName);
    static QLabel* makeMessageField(QWidget* panel);

private:
    friend class AlertPanel;
    // Builds the window and its fields and buttons.
    void AlertWindow();
    void awakeFromNib();
    void fillIn();
    void windowWillClose();
    // The available area of the screen the alert comes up on.
    QRect screenArea() const;

    QString m_windowNibName;
    QWidget* m_window = nullptr;
    QLabel* m_titleField = nullptr;
    QLabel* m_messageField = nullptr;
    QScrollArea* m_messageScroller = nullptr;
    ZTMButton* m_okButton = nullptr;
    ZTMButton* m_cancelButton = nullptr;
    QString m_titleString;
    QString m_messageString;
    QString m_okMsgString;
    QString m_cancelMsgString;
    bool m_returnValue = false;
    bool m_showCancel = true;
    bool m_escapeAnswersOK = false;
    QEventLoop* m_modalLoop = nullptr;
    bool m_closed = false;
};
