#include "views/ZTAlertWindow.h"

#include "platform/graphics/Colors.h"
#include "controls/KeyEquivalent.h"
#include "platform/graphics/Text.h"
#include "utilities/ZTFunctions.h"
#include "controls/ZTMButton.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>

namespace {
ZTAlertWindow* g_shared = nullptr;

constexpr int kWidth = 420;
constexpr int kMargin = 20;
constexpr int kTop = 18;
constexpr int kButtonHeight = 25;
constexpr int kButtonMinWidth = 82;
// Room left between the alert and the screen's edges.
constexpr int kScreenMargin = 40;
}

// The alert's window: Return and Escape reach the buttons through their key
// equivalents, and only a button may close it.
class AlertPanel : public QWidget {
public:
    explicit AlertPanel(ZTAlertWindow* owner) : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_owner(owner) {
        setFocusPolicy(Qt::StrongFocus);
    }
    bool closingByButton = false;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (KeyEquivalent::perform(this, event)) return;
        // Escape answers OK where OK leaves all as it is, and where OK is the only answer
        // (a notice): every alert can be put away from the keyboard.
        if (m_owner && (m_owner->escapeAnswersOK() || !m_owner->showCancel()) &&
            KeyEquivalent::fromEvent(event) == QStringLiteral("\033")) {
            m_owner->closeAction(m_owner->okButton());
            return;
        }
        QWidget::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        if (!closingByButton) {
            event->ignore();
            return;
        }
        event->accept();
        if (m_owner) m_owner->windowWillClose();
    }

private:
    QPointer<ZTAlertWindow> m_owner;
};

ZTAlertWindow* ZTAlertWindow::defaultController() {
    if (!g_shared) g_shared = new ZTAlertWindow(QStringLiteral("AlertWindow"));
    return g_shared;
}

ZTAlertWindow::ZTAlertWindow(const QString& windowNibName) : m_windowNibName(windowNibName) {
    setReturnValue(false);
    setShowCancel(true);
    setOKMsg(QString(), QString());
}

ZTAlertWindow::~ZTAlertWindow() {
    if (g_shared == this) g_shared = nullptr;
    delete m_window;
}

void ZTAlertWindow::setOKMsg(const QString& okTitle, const QString& cancelTitle) {
    m_okMsgString = okTitle;
    m_cancelMsgString = cancelTitle;
}

void ZTAlertWindow::stylePanel(QWidget* panel) {
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, Colors::white(0.93));
    pal.setColor(QPalette::WindowText, Colors::black());
    panel->setPalette(pal);
    panel->setAutoFillBackground(true);
}

ZTAlertWindow::AlertTexts ZTAlertWindow::alertTexts(const QString& title, const QString& message, const QString& programName) {
    // A title that only names the program tells the user nothing: the message's first
    // sentence becomes the heading and the rest its explanation.
    if (!title.isEmpty() && title != programName) return {title, message};
    const QString text = message.trimmed();
    static const QRegularExpression sentenceEnd(QStringLiteral("[.!?:…](?=\\s)|\\n"));
    const QRegularExpressionMatch m = sentenceEnd.match(text);
    if (!m.hasMatch()) return {text, QString()};
    const int cut = m.capturedEnd();
    const QString heading = text.left(cut).trimmed();
    return {heading, text.mid(cut).trimmed()};
}

QLabel* ZTAlertWindow::makeTitleField(QWidget* panel) {
    auto* field = new QLabel(panel);
    field->setFont(Fonts::boldSystem(13.0));
    field->setTextFormat(Qt::PlainText);
    field->setWordWrap(true);
    return field;
}

QLabel* ZTAlertWindow::makeMessageField(QWidget* panel) {
    auto* field = new QLabel(panel);
    field->setFont(Fonts::system(12.0));
    field->setTextFormat(Qt::PlainText);
    field->setWordWrap(true);
    field->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return field;
}

QWidget* ZTAlertWindow::window() {
    if (!m_window) {
        AlertWindow();
        awakeFromNib();
    }
    return m_window;
}

void ZTAlertWindow::AlertWindow() {
    auto* panel = new AlertPanel(this);
    m_window = panel;
    stylePanel(panel);
    m_titleField = makeTitleField(panel);
    // A message taller than the screen allows (a list of a hundred files) scrolls, so the
    // buttons stay on the screen.
    m_messageScroller = new QScrollArea(panel);
    m_messageScroller->setFrameShape(QFrame::NoFrame);
    m_messageScroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_messageScroller->setWidgetResizable(false);
    m_messageScroller->viewport()->setAutoFillBackground(false);
    m_messageField = makeMessageField(m_messageScroller);
    m_messageScroller->setWidget(m_messageField);
    m_messageField->setAutoFillBackground(false);

    m_okButton = new ZTMButton(panel);
    m_cancelButton = new ZTMButton(panel);
    QObject::connect(m_okButton, &ZTMButton::clicked, this, [this] { closeAction(m_okButton); });
    QObject::connect(m_cancelButton, &ZTMButton::clicked, this, [this] { closeAction(m_cancelButton); });
}

void ZTAlertWindow::awakeFromNib() {
    m_window->setWindowTitle(QString());

    m_okButton->setPosition(3, true);
    m_okButton->setButtonTitle(m_okMsgString.isEmpty() ? ZTLocalizedString("OK") : m_okMsgString, true);
    m_okButton->setKeyEquivalent(QStringLiteral("\r"));
    m_okButton->setTag(1);

    m_cancelButton->setPosition(3, false);
    m_cancelButton->setButtonTitle(
        m_cancelMsgString.isEmpty() ? ZTLocalizedString("Cancel") : m_cancelMsgString, true);
    m_cancelButton->setTag(0);
    m_cancelButton->setHidden(!m_showCancel);
    // Laid out once the buttons have their titles: each is as wide as its title.
    fillIn();
}

// Puts the strings into the fields and sizes the window to them, so a long message
// is shown whole.
void ZTAlertWindow::fillIn() {
    const AlertTexts texts = alertTexts(m_titleString, m_messageString, ZTLocalizedString("Alert"));
    m_titleField->setText(texts.heading);
    m_messageField->setText(texts.body);
    m_cancelButton->setKeyEquivalent(m_escapeAnswersOK ? QString() : QStringLiteral("\033"));

    const int textWidth = kWidth - 2 * kMargin;
    int y = kTop;
    const int titleHeight = texts.heading.isEmpty() ? 0 : m_titleField->heightForWidth(textWidth);
    m_titleField->setGeometry(kMargin, y, textWidth, titleHeight);
    if (titleHeight > 0) y += titleHeight + 8;
    const int messageHeight = texts.body.isEmpty() ? 0 : m_messageField->heightForWidth(textWidth);
    // The whole alert fits the screen it comes up on; a longer message scrolls.
    const int below = 18 + kButtonHeight + 16;
    const int room = std::max(60, screenArea().height() - 2 * kScreenMargin - y - below);
    int shownHeight = messageHeight;
    int fieldWidth = textWidth;
    if (messageHeight > room) {
        shownHeight = room;
        fieldWidth = textWidth - m_messageScroller->verticalScrollBar()->sizeHint().width();
        m_messageScroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    } else {
        m_messageScroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    m_messageScroller->setGeometry(kMargin, y, textWidth, shownHeight);
    // Narrowed for the scroll bar, the text takes more lines.
    m_messageField->resize(fieldWidth, fieldWidth == textWidth ? messageHeight : m_messageField->heightForWidth(fieldWidth));
    m_messageScroller->verticalScrollBar()->setValue(0);
    y += shownHeight + 18;

    const int okWidth = std::max(kButtonMinWidth, m_okButton->sizeHint().width());
    const int cancelWidth = std::max(kButtonMinWidth, m_cancelButton->sizeHint().width());
    m_okButton->setGeometry(kWidth - kMargin - okWidth, y, okWidth, kButtonHeight);
    m_cancelButton->setGeometry(kWidth - kMargin - okWidth - 12 - cancelWidth, y, cancelWidth, kButtonHeight);
    m_window->setFixedSize(kWidth, y + kButtonHeight + 16);
}

QRect ZTAlertWindow::screenArea() const {
    // The screen of the window the user works in (where the alert comes up), else the
    // main one.
    const QWidget* over = QApplication::activeWindow();
    QScreen* screen = over && over != m_window ? over->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, kWidth, 1 << 20);
}

bool ZTAlertWindow::runQuestion(const QString& title, const QString& message, bool showCancel, const QString& okTitle,
                                const QString& cancelTitle, bool escapeAnswersOK) {
    ZTAlertWindow* alert = defaultController();
    alert->setShowCancel(showCancel);
    alert->setEscapeAnswersOK(escapeAnswersOK);
    alert->setOKMsg(okTitle, cancelTitle);
    alert->runAlertWindow(title, message);
    return alert->returnValue();
}

void ZTAlertWindow::runAlertWindow(const QString& title, const QString& message) {
    if (isRunning()) {
        // Asked again while on screen (a conversion that ends under the quit question):
        // the new alert gets a window of its own, so the question on screen keeps its
        // text, its buttons and its answer. The window goes once it is closed.
        auto* nested = new ZTAlertWindow(m_windowNibName);
        nested->setShowCancel(m_showCancel);
        nested->setEscapeAnswersOK(m_escapeAnswersOK);
        nested->setOKMsg(m_okMsgString, m_cancelMsgString);
        nested->runAlertWindow(title, message);
        m_returnValue = nested->returnValue();
        return;
    }
    m_titleString = title;
    m_messageString = message;
    const bool firstLoad = !m_window;
    QWidget* w = window();
    if (!firstLoad) fillIn();

    // Over the window the user works in, or in the middle of the screen; whole on the
    // screen either way.
    const QRect screen = screenArea();
    const QWidget* over = QApplication::activeWindow();
    const QRect area = over && over != w ? over->frameGeometry() : screen;
    QPoint at = area.center() - QPoint(w->width() / 2, w->height() / 2);
    at.setX(std::clamp(at.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - w->width())));
    at.setY(std::clamp(at.y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - w->height())));
    w->move(at);

    w->setWindowModality(Qt::ApplicationModal);
    w->show();
    w->activateWindow();
    w->setFocus();

    QEventLoop loop;
    m_modalLoop = &loop;
    loop.exec(QEventLoop::DialogExec);
    m_modalLoop = nullptr;
    // Released once control is back in the event loop, after the caller has read
    // returnValue.
    if (m_closed) deleteLater();
}

void ZTAlertWindow::closeAction(ZTMButton* sender) {
    setReturnValue(sender && sender->tag() == 1);
    if (m_modalLoop) m_modalLoop->quit();
    if (auto* panel = static_cast<AlertPanel*>(m_window)) {
        panel->closingByButton = true;
        panel->close();
        panel->closingByButton = false;
    }
}

void ZTAlertWindow::windowWillClose() {
    if (g_shared == this) g_shared = nullptr;
    m_closed = true;
}
