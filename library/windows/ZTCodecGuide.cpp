/*
 * Builds, fills and runs a modal window that shows, for three codecs, whether the system reads
 * each one, with a button to fetch any that is missing. A ShowGuide notification, while the
 * ZTSHOWGUIDE default is on, builds the window on first use, sets each button's image from the
 * Environment checks and starts a single-shot timer. The timer runs showGuideWindowAsModal, which
 * fades the window in and blocks in runModal. Every button click goes through downloadCodecAction:
 * the three download buttons open a URL, and Continue stores the checkbox, stops the modal loop
 * and closes the window. m_pending blocks overlapping runs from the notification until the modal
 * loop ends.
 */
#include "library/windows/ZTCodecGuide.h"

#include "platform/graphics/Animation.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/NamedImage.h"
#include "platform/NotificationCenter.h"
#include "platform/graphics/Text.h"
#include "platform/UserDefaults.h"
#include "utilities/ZTFunctions.h"
#include "controls/ZTMButton.h"
#include "utilities/ZTMovieFunctions.h"
#include "views/ZTTransparentWindow.h"
#include "utilities/SettingsKeys.h"
#include "utilities/ZTNotifications.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

namespace {
constexpr int kWidth = 440;
constexpr int kHeight = 250;
constexpr int kMargin = 24;
constexpr int kRowTop = 30;
constexpr int kRowHeight = 44;
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 28;
// The fade-in of the window, as a window's animator runs it by default.
constexpr double kFadeSeconds = 0.25;

// Dynamic property holding the image name, so buttonImageName can read it back through a plain
// QAbstractButton pointer.
const char* const kImageNameProperty = "imageName";

// The guide's dark rounded panel; the window around it is see-through.
class GuideBackground : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // Inset by half a pixel so the 1-px outline falls on pixel centres and is not clipped at
        // the widget's edge.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        p.fillPath(path, Colors::white(0.1, 0.9));
        p.setPen(QPen(Colors::white(1.0, 0.25), 1.0));
        p.drawPath(path);
    }
};

// A button that is its image, drawn at the image's natural size in its middle.
class ImageButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

    void setImageNamed(const QString& name) {
        setProperty(kImageNameProperty, name);
        m_image = NamedImage::image(name);
        update();
    }
    QSize sizeHint() const override {
        // Without an image the button still claims the row's button size, 96 × 28.
        return m_image.isNull() ? QSize(kButtonWidth, kButtonHeight) : m_image.size().toSize();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QSizeF s = m_image.size();
        const QRectF target(QPointF((width() - s.width()) / 2, (height() - s.height()) / 2), s);
        // Pressed, the button darkens a little, as image buttons do.
        if (isDown()) p.setOpacity(0.7);
        m_image.draw(p, target);
    }

private:
    Image m_image;
};

QLabel* titleField(QWidget* parent, int row) {
    auto* label = new QLabel(parent);
    label->setFont(Fonts::boldSystem(13.0));
    label->setTextFormat(Qt::PlainText);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Colors::white(1.0));
    label->setPalette(pal);
    // Each row sits 44 px below the last (tops 30, 74, 118), and the title fills the width left of
    // the button, with a margin on each side and between them: 440 − 3·24 − 96 = 272 px.
    label->setGeometry(kMargin, kRowTop + row * kRowHeight, kWidth - 3 * kMargin - kButtonWidth, kButtonHeight);
    return label;
}

QAbstractButton* downloadButton(QWidget* parent, int row) {
    auto* button = new ImageButton(parent);
    // Buttons line up at the right margin, x = 440 − 24 − 96 = 320, on the same top as their row's
    // title.
    button->setGeometry(kWidth - kMargin - kButtonWidth, kRowTop + row * kRowHeight, kButtonWidth, kButtonHeight);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}
}

ZTCodecGuide::ZTCodecGuide(Environment environment, QObject* parent) : QObject(parent), m_env(std::move(environment)) {
    // Any check the caller leaves empty is filled with the system's default, so later code can
    // call each function without testing it.
    if (!m_env.perianInstalled) m_env.perianInstalled = ZTCheckPerianInstalled;
    if (!m_env.wmvInstalled) m_env.wmvInstalled = ZTCheckWMVInstalled;
    if (!m_env.divxInstalled) m_env.divxInstalled = ZTCheckDivXInstalled;
    if (!m_env.openURL) m_env.openURL = [](const QUrl& url) { ZTOpenWithDesktop(url); };

    // Single-shot: each accepted notification schedules exactly one modal run after m_showDelay.
    m_showTimer = new QTimer(this);
    m_showTimer->setSingleShot(true);
    connect(m_showTimer, &QTimer::timeout, this, &ZTCodecGuide::showGuideWindowAsModal);

    // The handler captures this, so the destructor must remove the observer before the object
    // goes.
    m_observer = NotificationCenter::defaultCenter().addObserver(
        this, ZTNotification::ShowGuide, [this](const Notification& n) { showGuideActionWithNoti(n); });
}

ZTCodecGuide::~ZTCodecGuide() {
    NotificationCenter::defaultCenter().removeObserver(m_observer);
    // The fade is stopped before the window is deleted so its handler does not run on a dying
    // window; m_guideWindow is a QPointer, so if the parent window already destroyed it, this
    // deletes null.
    if (m_fade) m_fade->stop();
    delete m_guideWindow;
}

// Every row is read by FFmpeg: a missing one means an FFmpeg built without it.
QUrl ZTCodecGuide::perianDownloadURL() { return QUrl(QStringLiteral("https://ffmpeg.org/download.html")); }
QUrl ZTCodecGuide::wmvDownloadURL() { return perianDownloadURL(); }
QUrl ZTCodecGuide::divxDownloadURL() { return perianDownloadURL(); }

ZTTransparentWindow* ZTCodecGuide::guideWindow() {
    if (!m_guideWindow) {
        // Building must come first, because awakeFromNib dereferences the controls it creates.
        GuideWindow();
        awakeFromNib();
    }
    return m_guideWindow;
}

void ZTCodecGuide::GuideWindow() {
    // A dialog of the main window's, as the program's other dialogs: the desktop keeps
    // it with the main window (above it) rather than floating free.
    m_guideWindow = new ZTTransparentWindow(m_env.parentWindow ? m_env.parentWindow() : nullptr);
    // Clears only the window-type bits and sets Dialog, keeping every other flag the window
    // already had.
    m_guideWindow->setWindowFlags((m_guideWindow->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
    m_guideWindow->setFixedSize(kWidth, kHeight);
    auto* background = new GuideBackground(m_guideWindow);
    background->setGeometry(0, 0, kWidth, kHeight);

    m_perianTitleField = titleField(background, 0);
    m_wmvTitleField = titleField(background, 1);
    m_divxTitleField = titleField(background, 2);
    m_perianDownloadBtn = downloadButton(background, 0);
    m_wmvDownloadBtn = downloadButton(background, 1);
    m_divxDownloadBtn = downloadButton(background, 2);

    m_guideDontShowAgainBtn = new QCheckBox(background);
    m_guideDontShowAgainBtn->setFont(Fonts::system(11.0));
    QPalette pal = m_guideDontShowAgainBtn->palette();
    pal.setColor(QPalette::WindowText, Colors::white(0.9));
    m_guideDontShowAgainBtn->setPalette(pal);
    // Bottom row: y = 250 − 24 − 25 = 201, shared with Continue at x = 320.
    m_guideDontShowAgainBtn->setGeometry(kMargin, kHeight - kMargin - 25, kWidth / 2, 25);

    m_guideContinueBtn = new ZTMButton(background);
    m_guideContinueBtn->setGeometry(kWidth - kMargin - kButtonWidth, kHeight - kMargin - 25, kButtonWidth, 25);

    for (QAbstractButton* b : {m_perianDownloadBtn, m_wmvDownloadBtn, m_divxDownloadBtn,
                               static_cast<QAbstractButton*>(m_guideContinueBtn)}) {
        // Guarded pointer: if the button is gone by the time its click is delivered,
        // downloadCodecAction receives null and returns.
        QPointer<QAbstractButton> sender(b);
        connect(b, &QAbstractButton::clicked, this, [this, sender] { downloadCodecAction(sender); });
    }
}

void ZTCodecGuide::awakeFromNib() {
    // Only Continue ends the guide; a stray click must not dismiss it unanswered.
    m_guideWindow->setCanBeClose(false);
    m_perianTitleField->setText(ZTLocalizedString("Perain"));
    m_wmvTitleField->setText(ZTLocalizedString("Flip4MacWMV"));
    m_divxTitleField->setText(ZTLocalizedString("DivXforMac"));
    // Checked by default, so pressing Continue without touching the box turns the guide off.
    m_guideDontShowAgainBtn->setChecked(true);
    m_guideDontShowAgainBtn->setText(ZTLocalizedString("DontShowAgain"));
    m_guideContinueBtn->setPosition(3, true);
    m_guideContinueBtn->setButtonTitle(ZTLocalizedString("Continue"), true);
    // Return triggers Continue.
    m_guideContinueBtn->setKeyEquivalent(QStringLiteral("\r"));
}

void ZTCodecGuide::prepareButton(QAbstractButton* button, bool installed) {
    // Precondition: the button must be one made by downloadButton, because it is cast to
    // ImageButton unchecked. An installed codec's button is disabled, so it can no longer open its
    // page.
    static_cast<ImageButton*>(button)->setImageNamed(installed ? QStringLiteral("installed") : QStringLiteral("download"));
    button->setEnabled(!installed);
}

QString ZTCodecGuide::buttonImageName(const QAbstractButton* button) {
    return button ? button->property(kImageNameProperty).toString() : QString();
}

void ZTCodecGuide::showGuideActionWithNoti(const Notification&) {
    // The default is read at each notification, so once Continue turns it off, later notices do
    // nothing.
    if (!UserDefaults::standard().boolForKey(SettingsKey::ZTSHOWGUIDE)) return;
    // One guide at a time: a second notice while the guide is waiting or showing
    // would run a second modal loop over the same window.
    if (m_pending) return;
    guideWindow();
    // Reset on every showing, because an earlier run may have left it unchecked.
    m_guideDontShowAgainBtn->setChecked(true);
    // The install checks run here, at notification time, not when the timer fires.
    prepareButton(m_perianDownloadBtn, m_env.perianInstalled());
    prepareButton(m_wmvDownloadBtn, m_env.wmvInstalled());
    prepareButton(m_divxDownloadBtn, m_env.divxInstalled());
    // Set before the timer starts, so a second notice during the delay is ignored.
    m_pending = true;
    m_showTimer->start(m_showDelay);
}

void ZTCodecGuide::showGuideWindowAsModal() {
    ZTTransparentWindow* window = guideWindow();
    // Starts fully transparent; the animation then drives opacity from 0 to 1 over kFadeSeconds.
    window->setWindowOpacity(0.0);
    if (!m_fade) m_fade = std::make_unique<Animation>(kFadeSeconds);
    // The handler holds a guarded pointer, so a window destroyed mid-fade is simply not touched.
    QPointer<ZTTransparentWindow> target(window);
    m_fade->setProgressHandler([target](double t) {
        if (target) target->setWindowOpacity(t);
    });
    m_fade->start();
    // Set again here because this can be called directly, without a notification.
    m_pending = true;
    // Blocks in a nested loop until Continue calls stopModal.
    window->runModal();
    m_fade->stop();
    // Forced to full opacity in case the modal loop ended before the fade did, so the window is
    // not left partly transparent.
    window->setWindowOpacity(1.0);
    m_pending = false;
    emit guideClosed();
}

void ZTCodecGuide::downloadCodecAction(QAbstractButton* sender) {
    if (!sender) return;
    // Matched against the stored pointers; a click from any other sender does nothing.
    if (sender == m_perianDownloadBtn) {
        m_env.openURL(perianDownloadURL());
    } else if (sender == m_wmvDownloadBtn) {
        m_env.openURL(wmvDownloadURL());
    } else if (sender == m_divxDownloadBtn) {
        m_env.openURL(divxDownloadURL());
    } else if (sender == m_guideContinueBtn) {
        // Only a checked box writes the default, so unchecking it leaves ZTSHOWGUIDE on;
        // synchronize stores it at once.
        if (m_guideDontShowAgainBtn->isChecked()) {
            UserDefaults& defaults = UserDefaults::standard();
            defaults.setBool(SettingsKey::ZTSHOWGUIDE, false);
            defaults.synchronize();
        }
        // stopModal ends runModal in showGuideWindowAsModal, which then clears m_pending and emits
        // guideClosed.
        m_guideWindow->stopModal();
        m_guideWindow->close();
    }
}
