/*
 * Implements the colour button. paintEvent draws the bezel and an inset swatch, while the pointer
 * handlers drive a pop-over built from tooltipView and held in a QPointer. Entering shows the
 * pop-over; leaving, pressing, releasing and destruction hide it. With a menu set, a left press on
 * an enabled button pops the menu up under the button, and releases skip Button's handling.
 */
#include "controls/ZTColorBtn.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Text.h"
#include "views/ZTProToolTipWindow.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

ZTColorBtn::ZTColorBtn(QWidget* parent) : Button(parent) {}

ZTColorBtn::~ZTColorBtn() {
    hideTooltipWindow();
}

void ZTColorBtn::setSelectedColor(const QColor& color) {
    mSelectedColor = color;
    update();
}

void ZTColorBtn::setToolTipString(const QString& text) {
    mTooltipString = text;
    update();
}

QWidget* ZTColorBtn::tooltipView() const {
    if (mTooltipString.isEmpty()) return nullptr;
    // Each call returns a new parentless label, sized to the text's advance plus 5.5 (rounded up)
    // and 12 high.
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setText(mTooltipString);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(Fonts::system(10.0));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(pal);
    label->setAttribute(Qt::WA_TranslucentBackground);
    const qreal w = QFontMetricsF(label->font()).horizontalAdvance(mTooltipString);
    label->resize(int(std::ceil(w + 5.5)), 12);
    return label;
}

void ZTColorBtn::showTooltipWindow() {
    // A call made while the pop-over is up hides it instead.
    if (mWindow) {
        hideTooltipWindow();
        return;
    }
    QWidget* view = tooltipView();
    if (!view) return;
    QWidget* win = window();
    // Under the middle of the button, in the window's coordinates.
    const QPoint anchor = mapTo(win, QPoint(width() / 2, height() / 2)) + QPoint(0, int(12.5));
    mWindow = ZTProToolTipWindow::create(view, anchor, win, 11, 1.0);
    // If create returns null, mWindow stays empty and the styling is skipped.
    if (!mWindow) return;
    mWindow->setViewMargin(3.0);
    mWindow->setBorderWidth(0);
    mWindow->setBackgroundColor(QColor::fromRgbF(0, 0, 0, 0.75f));
    mWindow->setArrowBaseWidth(0);
    mWindow->setArrowHeight(3.0);
    mWindow->setHasArrow(2.0);
    mWindow->setCornerRadius(4.0);
    mWindow->fadeIn();
}

void ZTColorBtn::hideTooltipWindow() {
    if (!mWindow) return;
    ZTProToolTipWindow* w = mWindow;
    // The pointer is cleared before fadeOut, so any call made during the fade sees no window.
    mWindow = nullptr;
    w->fadeOut();
}

void ZTColorBtn::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Canvas canvas(p, this, true);
    m_bezel.drawBezelWithFrame(canvas, QRectF(rect()), isHighlighted());
    if (mSelectedColor.isValid())
        canvas.rectFill(QRectF(3, 3, width() - 6.0, height() - 6.0), mSelectedColor, CompositeOp::SourceOver);
}

bool ZTColorBtn::event(QEvent* e) {
    // The help text shows in the pop-over, never as a system tool tip.
    if (e->type() == QEvent::ToolTip) return true;
    return Button::event(e);
}

void ZTColorBtn::enterEvent(QEnterEvent* event) {
    if (isEnabled() && isInActiveWindow()) showTooltipWindow();
    Button::enterEvent(event);
}

void ZTColorBtn::leaveEvent(QEvent* event) {
    hideTooltipWindow();
    Button::leaveEvent(event);
}

void ZTColorBtn::mousePressEvent(QMouseEvent* event) {
    hideTooltipWindow();
    if (event->button() == Qt::LeftButton && m_menu && isEnabled()) {
        // The button stays down while the menu is open; the single-shot connection releases it
        // when the menu hides and then disconnects itself.
        setDown(true);
        connect(m_menu, &QMenu::aboutToHide, this, [this] { setDown(false); }, Qt::SingleShotConnection);
        m_menu->popup(mapToGlobal(QPoint(-1, height() + 2)));
        return;
    }
    Button::mousePressEvent(event);
}

void ZTColorBtn::mouseReleaseEvent(QMouseEvent* event) {
    hideTooltipWindow();
    // While a menu is set, Button's release handling is skipped.
    if (m_menu) return;
    Button::mouseReleaseEvent(event);
}
