/*
 * Check boxes drawn from named images chosen by state and look, with a title beside the box: a
 * panel check box with a standard or HUD look, a plain HUD check box, and a table cell with its
 * item delegate. The panel check box also fills a shared description field and shows its box while
 * the pointer is over it, then clears and hides it on leave. CheckButtonCell keeps a
 * press-move-release state that CheckBoxCellDelegate feeds from mouse events and uses to toggle
 * the model's check state.
 */
#include "controls/ZTProCheckboxButton.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Text.h"

#include <QAbstractItemModel>
#include <QFontMetricsF>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
// Side of the square box image in points.
constexpr qreal kBox = 14.0;
// Left edge of the title; the title gets the view's width less this.
constexpr qreal kTitleX = 19.0;

QColor disabledTextColor() {
    return QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
}

// For example on, enabled and not highlighted gives "HUDCheckbox1N"; any disabled box takes the
// 'H' letter.
QString hudName(bool on, bool enabled, bool highlighted) {
    // A disabled HUD box shows the pressed look of its state at full strength.
    const bool h = !enabled || highlighted;
    return QStringLiteral("HUDCheckbox%1%2").arg(on ? 1 : 0).arg(h ? QLatin1Char('H') : QLatin1Char('N'));
}

// The HUD box sits at x 1, y 0, with its title at y 0.5, truncated at the tail to fit the width
// after kTitleX.
void drawHUDBox(Canvas& canvas, const QWidget* w, bool on, bool highlighted, const QString& title, const QColor& color) {
    canvas.drawImage(NamedImage::image(hudName(on, w->isEnabled(), highlighted)), QRectF(1.0, 0, kBox, kBox));
    if (title.isEmpty()) return;
    TextAttributes a;
    a.font = Fonts::system(10.0);
    a.color = w->isEnabled() ? color : disabledTextColor();
    a.lineBreak = LineBreakMode::TruncatingTail;
    a.alignment = TextAlignment::Left;
    canvas.drawText(truncatedText(title, w->width() - kTitleX, a), QPointF(kTitleX, 0.5), a);
}
// The box, the gap and the title in the font it is drawn with.
QSize titledBoxSize(const QString& title, const QFont& font) {
    // With no title, the box plus one point on each side, 16 by 16. A title 50 points wide in a
    // 13-point-high font gives ceil(19 + 50 + 4) = 73 across and max(16, 15) = 16 high.
    if (title.isEmpty()) return QSize(int(kBox) + 2, int(kBox) + 2);
    const QFontMetricsF m(font);
    return QSize(int(std::ceil(kTitleX + m.horizontalAdvance(title) + 4.0)), int(std::ceil(std::max(kBox + 2.0, m.height() + 2.0))));
}
}  // namespace

// The label is a child filling the box inside 6 by 4 margins, and it word-wraps plain text from
// the top left.
ZTDescriptionBox::ZTDescriptionBox(QWidget* parent) : QWidget(parent), m_field(new QLabel(this)) {
    m_field->setTextFormat(Qt::PlainText);
    m_field->setWordWrap(true);
    m_field->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(m_field);
}

void ZTDescriptionBox::setBorderColor(const QColor& color) {
    m_borderColor = color;
    update();
}

void ZTDescriptionBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    // One-point lines as filled rectangles, inside the bounds.
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), m_borderColor);
    // QRect::bottom() and right() are the last pixel row and column, so all four lines stay inside
    // the rect.
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), m_borderColor);
    // The side lines start one row down and are two rows shorter so they do not paint over the top
    // and bottom lines.
    p.fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), m_borderColor);
    p.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), m_borderColor);
}

// The border colour follows the colour set last, so after this constructor it is white at alpha
// 0.5.
ZTProCheckboxButton::ZTProCheckboxButton(QWidget* parent) : Button(parent) {
    setSwitchButton(true);
    setState(0);
    setTextColor(Qt::black);
    setHUDTextColor(Qt::white);
}

namespace {
QColor borderFrom(const QColor& color, float alpha) {
    QColor c = color.toRgb();
    c.setAlphaF(alpha);
    return c;
}
}  // namespace

void ZTProCheckboxButton::setTextColor(const QColor& color) {
    mTextColor = color;
    mBorderColor = borderFrom(color, 0.2f);
    // The border reaches the box only when it is a ZTDescriptionBox; any other widget keeps its
    // own look.
    if (auto* box = qobject_cast<ZTDescriptionBox*>(mDescriptionBox.data())) box->setBorderColor(mBorderColor);
    update();
}

void ZTProCheckboxButton::setHUDTextColor(const QColor& color) {
    mHUDTextColor = color;
    mBorderColor = borderFrom(color, 0.5f);
    if (auto* box = qobject_cast<ZTDescriptionBox*>(mDescriptionBox.data())) box->setBorderColor(mBorderColor);
    update();
}

void ZTProCheckboxButton::setIsHUDMode(bool hud) {
    mIsHUDMode = hud;
    update();
}

// The field is emptied and the box hidden at once, so nothing shows until the pointer enters.
void ZTProCheckboxButton::setDescriptionBox(QWidget* box, QLabel* field) {
    mDescriptionBox = box;
    mDescriptionField = field;
    if (field) {
        field->setTextFormat(Qt::PlainText);
        field->clear();
    }
    if (auto* d = qobject_cast<ZTDescriptionBox*>(box)) d->setBorderColor(mBorderColor);
    if (box) box->hide();
}

// Standard look, enabled: on gives "PCheckbox1H" when highlighted and "PCheckbox1N" at rest; off
// gives "PCheckbox0N" when highlighted and "PCheckbox0H" at rest. Disabled ignores highlighting.
QString ZTProCheckboxButton::imageName() const {
    const bool on = state() == 1, h = isHighlighted();
    if (mIsHUDMode) return hudName(on, isEnabled(), h);
    // The standard set's resting unchecked image is "0H" and its pressed one "0N".
    if (!isEnabled()) return on ? QStringLiteral("PCheckbox1H") : QStringLiteral("PCheckbox0H");
    if (on) return h ? QStringLiteral("PCheckbox1H") : QStringLiteral("PCheckbox1N");
    return h ? QStringLiteral("PCheckbox0N") : QStringLiteral("PCheckbox0H");
}

QSize ZTProCheckboxButton::sizeHint() const {
    // The font follows mIsBold even when disabled, while paintEvent uses the bold font only while
    // enabled.
    return titledBoxSize(text(), mIsHUDMode ? Fonts::system(10.0) : (mIsBold ? Fonts::boldSystem(9.0) : Fonts::system(10.0)));
}

void ZTProCheckboxButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Canvas canvas(p, this, false);
    if (mIsHUDMode) {
        drawHUDBox(canvas, this, state() == 1, isHighlighted(), text(), mHUDTextColor);
        return;
    }
    // The standard box is two points lower than the HUD box and is drawn at 0.8 opacity when
    // disabled.
    canvas.drawImage(NamedImage::image(imageName()), QRectF(1.0, 2.0, kBox, kBox), QRectF(), CompositeOp::SourceOver,
                     isEnabled() ? 1.0 : 0.8);
    if (text().isEmpty()) return;
    TextAttributes a;
    a.font = (isEnabled() && mIsBold) ? Fonts::boldSystem(9.0) : Fonts::system(10.0);
    a.color = isEnabled() ? mTextColor : disabledTextColor();
    // A white one-point shadow offset by -1 vertically under the standard-look title.
    a.shadow = Shadow{Qt::white, QSizeF(0, -1.0), 1.0};
    a.lineBreak = LineBreakMode::TruncatingTail;
    a.alignment = TextAlignment::Left;
    canvas.drawText(truncatedText(text(), width() - kTitleX, a), QPointF(kTitleX, 2.5), a);
}

void ZTProCheckboxButton::enterEvent(QEnterEvent* event) {
    // Fills the field only when there is a description, the field still exists and the window is
    // active; its colour follows the current mode.
    if (!mDescription.isEmpty() && mDescriptionField && isInActiveWindow()) {
        QPalette pal = mDescriptionField->palette();
        pal.setColor(QPalette::WindowText, mIsHUDMode ? mHUDTextColor : mTextColor);
        mDescriptionField->setPalette(pal);
        mDescriptionField->setFont(Fonts::system(10.0));
        mDescriptionField->setWordWrap(true);
        mDescriptionField->setText(mDescription);
        if (mDescriptionBox) mDescriptionBox->show();
    }
    Button::enterEvent(event);
}

void ZTProCheckboxButton::leaveEvent(QEvent* event) {
    // Clears and hides even when the window is not active, so a description shown earlier never
    // stays behind.
    if (!mDescription.isEmpty() && mDescriptionField) {
        mDescriptionField->clear();
        if (mDescriptionBox) mDescriptionBox->hide();
    }
    Button::leaveEvent(event);
}

ZTHUDCheckButton::ZTHUDCheckButton(QWidget* parent) : Button(parent) {
    setSwitchButton(true);
    setState(0);
}

QString ZTHUDCheckButton::imageName() const {
    return hudName(state() == 1, isEnabled(), isHighlighted());
}

QSize ZTHUDCheckButton::sizeHint() const {
    return titledBoxSize(text(), Fonts::system(10.0));
}

void ZTHUDCheckButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Canvas canvas(p, this, false);
    // The HUD title here is always white, with no HUD colour setting.
    drawHUDBox(canvas, this, state() == 1, isHighlighted(), text(), Qt::white);
}

QString CheckButtonCell::imageName(bool on, bool highlighted) const {
    const QChar look = highlighted ? QLatin1Char('H') : QLatin1Char('N');
    // Only the Standard kind uses the "CheckBox_" images; HUD and LabelWithCheck both use the HUD
    // set. For example, on and highlighted in Standard gives "CheckBox_1H".
    if (m_kind == Kind::Standard) return QStringLiteral("CheckBox_%1%2").arg(on ? 1 : 0).arg(look);
    return QStringLiteral("HUDCheckbox%1%2").arg(on ? 1 : 0).arg(look);
}

void CheckButtonCell::drawWithFrame(Canvas& canvas, const QRectF& frame, bool on) const {
    const Image img = NamedImage::image(imageName(on, m_highlighted));
    if (img.isNull()) return;
    if (m_kind == Kind::Standard) {
        const QSizeF s = img.size();
        // Centred as if the image were 16 square but drawn at the image's own size; a frame at (0,
        // 0) sized 40 by 20 puts it at (12, 2).
        canvas.drawImage(img, QRectF(frame.x() + (frame.width() - 16) * 0.5, frame.y() + (frame.height() - 16) * 0.5,
                                     s.width(), s.height()),
                         QRectF(), CompositeOp::SourceAtop);
        return;
    }
    // Centred in the cell's own column (not in the first column of the view).
    canvas.drawImage(img, QRectF(frame.x() + (frame.width() - img.size().width()) * 0.5, frame.y() + 2.0, kBox, kBox));
}

// The frame is kept for the later calls; a press outside it starts no tracking and no highlight.
bool CheckButtonCell::startTracking(const QPointF& point, const QRectF& frame) {
    m_frame = frame;
    m_tracking = frame.contains(point);
    m_highlighted = m_tracking;
    return m_tracking;
}

void CheckButtonCell::continueTracking(const QPointF& point) {
    if (m_tracking) m_highlighted = m_frame.contains(point);
}

// Always ends tracking and clears the highlight, whatever the return value.
bool CheckButtonCell::stopTracking(const QPointF& point) {
    const bool inside = m_tracking && m_frame.contains(point);
    m_tracking = false;
    m_highlighted = false;
    return inside;
}

CheckBoxCellDelegate::CheckBoxCellDelegate(CheckButtonCell::Kind kind, QObject* parent)
    : QStyledItemDelegate(parent), m_cell(kind) {}

void CheckBoxCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    painter->save();
    const QPaintDevice* device = painter->device();
    // The canvas covers the whole paint device, or is zero-sized when there is none, and is
    // flipped for item-view coordinates.
    Canvas canvas(*painter, QSizeF(device ? device->width() : 0, device ? device->height() : 0), true);
    const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    // A fresh cell for each paint, so only the pressed index shows the highlight: tracking from
    // the rect's own centre sets it to true.
    CheckButtonCell shown(m_cell.kind());
    if (m_pressed == index && m_cell.isHighlighted()) shown.startTracking(option.rect.center(), option.rect);
    shown.drawWithFrame(canvas, option.rect, on);
    painter->restore();
}

bool CheckBoxCellDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) {
    // Events that are not mouse events, and items that are not enabled, go to the default
    // handling.
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (!mouse || !(index.flags() & Qt::ItemIsEnabled)) return false;
    const QPointF at = mouse->position();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Only a left press inside the cell's rect starts tracking and claims the event.
        if (mouse->button() != Qt::LeftButton || !m_cell.startTracking(at, option.rect)) return false;
        m_pressed = index;
        return true;
    case QEvent::MouseMove:
        // Moves over any index other than the pressed one are left alone.
        if (m_pressed != index) return false;
        m_cell.continueTracking(at);
        return true;
    case QEvent::MouseButtonRelease: {
        if (!m_pressed.isValid()) return false;
        // The pressed index is copied and cleared first, so every release ends the press, even one
        // that does not toggle.
        const QPersistentModelIndex pressed = m_pressed;
        m_pressed = QPersistentModelIndex();
        // A release outside the cell or over another index is still consumed, but the state stays
        // as it was.
        if (!m_cell.stopTracking(at) || pressed != index) return true;
        const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        return true;
    }
    // Qt sends the second press of a double-click as this event, so it starts no tracking and a
    // double-click toggles only once.
    case QEvent::MouseButtonDblClick: return true;
    default: return false;
    }
}
