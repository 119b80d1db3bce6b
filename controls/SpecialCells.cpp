/*
 * Implements small single-purpose controls. The loading field's cell draws a progress bar sized
 * from the field's current and maximum values; user edits can reset that bar. The link arrow cell
 * tracks a press, drag and release on a 15-point button at the right of a text cell. Its delegate
 * keeps one shared tracking cell for the pressed row and builds a throwaway cell per paint to show
 * the pressed look. The remaining widgets paint fixed looks: an image with an optional border, a
 * colour well that opens a reused colour dialog, stars for a rating, solid-coloured segments and
 * tinted date editors.
 */
#include "controls/SpecialCells.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Text.h"
#include "utilities/ZTStringExtension.h"

#include <QAbstractItemModel>
#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

// Loading field.

QRectF LoadingFieldCell::textRect(const QRectF& f, const TextField&) const {
    // Text starts 4 points in from the left and 3 down from the top of the frame.
    return QRectF(f.x() + 4.0, f.y() + 3.0, f.width() - 2.0, f.height() - 3.0);
}

void LoadingFieldCell::drawWithFrame(Canvas& canvas, const QRectF& f, const TextField& field) const {
    // The field passed in must be a ZTLoadingTextField, since its progress values are read through
    // this cast.
    const auto& loading = static_cast<const ZTLoadingTextField&>(field);
    canvas.rectFill(f, Colors::white(0.85));
    const QRectF r(f.x() + 1.0, f.y() + 2.0, f.width() - 2.0, f.height() - 3.0);
    const double p = loading.progressWidth(r.width());
    if (p > 0) {
        const Image bar = NamedImage::image(QStringLiteral("bar3"));
        QPainterPath path;
        path.addRect(QRectF(r.x(), r.y(), p, r.height()));
        // Without a usable "bar3" image the bar falls back to a solid blue; otherwise the image is
        // tiled as a brush.
        if (bar.isNull() || bar.size().isEmpty()) canvas.fillPath(path, Colors::rgb(0.45, 0.62, 0.86));
        else canvas.fillPath(path, QBrush(bar.toImage()));
    }
    // One-point lines along the bottom and left, placed from the origin rather than from the
    // frame's x.
    canvas.rectFill(QRectF(0, f.height() - 1.0, f.width(), 1), Colors::white(0.568));
    canvas.rectFill(QRectF(0, 0, 1, f.height()), Colors::white(0.568));
}

ZTLoadingTextField::ZTLoadingTextField(QWidget* parent) : TextField(std::make_unique<LoadingFieldCell>(), parent) {
    // textEdited fires only for user edits, not for setText, so programmatic text keeps the bar.
    connect(this, &QLineEdit::textEdited, this, &ZTLoadingTextField::updateCell);
}

void ZTLoadingTextField::setCurrentValue(double value) {
    // A negative maximum collapses the allowed range to 0..0.
    _currentValue = std::clamp(value, 0.0, std::max(0.0, _maxValue));
    update();
}

void ZTLoadingTextField::setMaxValue(double value) {
    _maxValue = value;
    _currentValue = std::clamp(_currentValue, 0.0, std::max(0.0, _maxValue));
    update();
}

void ZTLoadingTextField::incrementBy(double step) {
    // A step that would leave 0..maximum is dropped entirely, not partly applied; the repaint
    // happens either way.
    if (_currentValue + step <= _maxValue && _currentValue + step >= 0) _currentValue += step;
    update();
}

// Example: width 100, maximum 200 and current 50 give 100 / 200 × 50 = 25.
double ZTLoadingTextField::progressWidth(double width) const {
    // No maximum, no bar: the bar would otherwise be a division by zero.
    if (!(_maxValue > 0) || width <= 0) return 0;
    return std::clamp(width / _maxValue * _currentValue, 0.0, width);
}

void ZTLoadingTextField::updateCell() {
    if (_autoReset) _currentValue = 0;
    update();
}

// Link arrow cell.

bool LinkArrowCell::hitsLink(const QPointF& p, const QRectF& frame) {
    const QRectF r = linkRect(frame);
    return p.x() > r.left() && p.x() < r.right() && p.y() > r.top() && p.y() < r.bottom();
}

QString LinkArrowCell::imageName(bool highlighted, bool keyAndFirstResponder) const {
    QString image, alternate;
    if (highlighted && keyAndFirstResponder) {
        image = QStringLiteral("download_click");
        alternate = QStringLiteral("thumbnail-download");
    } else {
        image = QStringLiteral("thumbnail-download");
        alternate = QStringLiteral("thumbnail-download-select");
    }
    // The button shows its alternate image while it is on (pressed on).
    return m_linkOn ? alternate : image;
}

void LinkArrowCell::drawInteriorWithFrame(Canvas& canvas, const QRectF& f, const QString& text, bool highlighted,
                                          bool keyAndFirstResponder) const {
    TextAttributes a;
    a.font = highlighted ? ZTFontWithName(QStringLiteral("LucidaGrande-Bold"), 10) : ZTFontWithName(QStringLiteral("LucidaGrande"), 10);
    a.color = Qt::black;
    a.lineBreak = LineBreakMode::TruncatingTail;
    a.alignment = TextAlignment::Left;
    // The text width leaves 25 points for the button at the right and never goes below zero.
    canvas.drawText(text, QRectF(f.x() + 1.0, f.y() + 2.0, std::max(0.0, f.width() - 25.0), f.height()), a);
    if (!isLinkVisible) return;
    const Image img = NamedImage::image(imageName(highlighted, keyAndFirstResponder));
    const QRectF r = linkRect(f);
    const QSizeF s = img.size();
    // Image on the right of the button, centred vertically.
    canvas.drawImage(img, QRectF(r.right() - s.width(), r.y() + (r.height() - s.height()) / 2, s.width(), s.height()));
}

// The frame is kept so continueTracking and stopTracking can hit-test later points against it. A
// hidden button never starts tracking.
bool LinkArrowCell::startTracking(const QPointF& point, const QRectF& frame) {
    m_frame = frame;
    m_tracking = isLinkVisible && hitsLink(point, frame);
    m_linkOn = m_tracking;
    return m_tracking;
}

void LinkArrowCell::continueTracking(const QPointF& point) {
    if (m_tracking) m_linkOn = hitsLink(point, m_frame);
}

// The click counts only when the release lands inside the button. Both flags are reset whatever
// the outcome.
bool LinkArrowCell::stopTracking(const QPointF& point) {
    const bool hit = m_tracking && hitsLink(point, m_frame);
    m_tracking = false;
    m_linkOn = false;
    return hit;
}

bool LinkArrowCellDelegate::visible(const QModelIndex& index) const {
    const QVariant v = index.data(LinkVisibleRole);
    // The per-item role overrides the delegate-wide setting; an item without the role falls back
    // to it.
    return v.isValid() ? v.toBool() : m_allVisible;
}

void LinkArrowCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    paintCell(painter, option, index, [&](Canvas& canvas, const QString& text) {
        const bool highlighted = option.state & QStyle::State_Selected;
        const bool key = (option.state & QStyle::State_Active) &&
                         ((option.state & QStyle::State_HasFocus) || !option.widget || option.widget->hasFocus());
        // A fresh cell per paint keeps painting from disturbing m_cell's drag. For the pressed
        // row, starting tracking at the button's centre switches on its pressed image.
        LinkArrowCell shown;
        shown.setLinkVisible(visible(index));
        if (m_pressed == index && m_cell.isLinkPressed())
            shown.startTracking(LinkArrowCell::linkRect(option.rect).center(), option.rect);
        shown.drawInteriorWithFrame(canvas, QRectF(option.rect), text, highlighted, key);
    });
}

bool LinkArrowCellDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) {
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (!mouse) return false;
    const QPointF at = mouse->position();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // m_cell is shared by all rows, so its visibility is reset from the pressed row before
        // tracking starts.
        m_cell.setLinkVisible(visible(index));
        if (mouse->button() != Qt::LeftButton || !m_cell.startTracking(at, QRectF(option.rect))) return false;
        m_pressed = index;
        return true;
    case QEvent::MouseMove:
        if (!m_pressed.isValid()) return false;
        m_cell.continueTracking(at);
        return true;
    case QEvent::MouseButtonRelease: {
        if (!m_pressed.isValid()) return false;
        const QModelIndex pressed = m_pressed;
        // m_pressed is cleared before the signal, so a slot sees no pending press. Returning true
        // consumes the event.
        m_pressed = QPersistentModelIndex();
        if (m_cell.stopTracking(at)) emit linkClicked(pressed);
        return true;
    }
    default: return false;
    }
}

// Movie preview cell.

void MoviePreviewCell::drawWithFrame(Canvas& canvas, const QRectF& f, qreal viewWidth) const {
    if (m_image.isNull()) return;
    const QSizeF s = m_image.size();
    // Example in a flipped canvas: a frame 40 high and an image 30×20 give lift = ceil(30) = 30, y
    // = frame.y + 29 and an image top of y − 20 = frame.y + 9. Unflipped, lift = ceil(10) = 10,
    // which gives the same y. The background covers at most the image width plus 5.
    const QRectF slice(f.x(), f.y(), std::min(f.width(), s.width() + 5.0), f.height());
    if (m_background.isValid()) canvas.rectFill(slice, m_background);
    const qreal x = slice.x() + (viewWidth - s.width()) * 0.5;
    const qreal lift = canvas.isFlipped() ? std::ceil((f.height() + s.height()) * 0.5) : std::ceil((f.height() - s.height()) * 0.5);
    const qreal y = slice.y() - 1.0 + lift;
    // The point is the image's lower-left corner as seen on screen.
    const QRectF target = canvas.isFlipped() ? QRectF(x, y - s.height(), s.width(), s.height()) : QRectF(x, y, s.width(), s.height());
    canvas.drawImage(m_image, target);
    if (!mHasBorder) return;
    const qreal w = s.width(), h = s.height();
    // White one-point lines at y and y − h, joined by the two sides; in flipped drawing these are
    // the image's bottom and top edges.
    for (const QRectF& r : {QRectF(x, y, w, 1), QRectF(x, y - h, w, 1), QRectF(x + w, y - h, 1, h + 1), QRectF(x, y - h, 1, h)})
        canvas.rectFill(r, Qt::white);
}

// Colour well.

ZTColorWell::ZTColorWell(QWidget* parent) : QWidget(parent) {}

void ZTColorWell::setColor(const QColor& color) {
    // The early return for an unchanged colour stops the dialog's setCurrentColor in
    // mousePressEvent from emitting colorChanged again.
    if (color == m_color) return;
    m_color = color;
    update();
    emit colorChanged(color);
}

QRectF ZTColorWell::wellRect() const {
    // The inset is at most half the smaller side, so a 6×20 well gets an inset of 3 and an empty
    // colour square.
    const qreal inset = std::min<qreal>(4.0, std::min(width(), height()) / 2.0);
    return QRectF(rect()).adjusted(inset, inset, -inset, -inset);
}

void ZTColorWell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Canvas canvas(p, this, false);
    const QRectF in = wellRect();
    const qreal x = in.x(), y = in.y(), bw = width(), bh = height();
    canvas.rectFill(in, m_color);
    const QColor margin = Colors::white(0.751);
    // The four bands fill the margins left, top, bottom and right of the colour square.
    for (const QRectF& r : {QRectF(0, 0, x, bh), QRectF(0, 0, bw, y), QRectF(0, bh - y, bw, y), QRectF(bw - x, 0, x, bh)})
        canvas.rectFill(r, margin);
    canvas.frameRect(QRectF(0, 0, bw, bh), Colors::white(0.345));
}

void ZTColorWell::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isEnabled()) return;
    // The dialog is created once and reused. QPointer becomes null if the dialog is destroyed, and
    // the next click then recreates it.
    if (!m_dialog) {
        m_dialog = new QColorDialog(m_color, this);
        m_dialog->setOption(QColorDialog::ShowAlphaChannel);
        connect(m_dialog, &QColorDialog::currentColorChanged, this, &ZTColorWell::setColor);
    }
    m_dialog->setCurrentColor(m_color);
    m_dialog->show();
}

// Rating level indicator.

ZTRatingLevelIncatorCell::ZTRatingLevelIncatorCell(QWidget* parent) : QWidget(parent) {}

void ZTRatingLevelIncatorCell::setValue(int value) {
    // Values are held to 0..5 stars.
    m_value = std::clamp(value, 0, 5);
    update();
}

void ZTRatingLevelIncatorCell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Canvas canvas(p, this, true);
    canvas.drawImage(NamedImage::image(QStringLiteral("ratebg")), QRectF(2.0, -1.0, 68.0, 18.0));
    const Image star = NamedImage::image(QStringLiteral("rating_star"));
    const QSizeF s = star.size();
    // Stars step 13 points apart from x = 4, so a value of 3 draws them at 4, 17 and 30, each
    // centred vertically.
    for (int i = 0; i < m_value; ++i)
        canvas.drawImage(star, QRectF(4.0 + i * 13.0, (height() - s.height()) / 2, s.width(), s.height()));
}

// Segmented controls.

ZTProHUDSegmentCell::ZTProHUDSegmentCell(QWidget* parent) : QWidget(parent) {}

void ZTProHUDSegmentCell::setSegments(const QStringList& labels) {
    m_labels = labels;
    // A selection beyond the new segment count becomes -1 (none).
    if (m_selected >= segmentCount()) m_selected = -1;
    update();
}

void ZTProHUDSegmentCell::setSelectedSegment(int index) {
    m_selected = (index >= 0 && index < segmentCount()) ? index : -1;
    update();
}

QRectF ZTProHUDSegmentCell::segmentRect(int index) const {
    if (segmentCount() == 0) return {};
    // Segments share the width equally; a 300-wide control with 3 segments gives each 100.
    const qreal w = qreal(width()) / segmentCount();
    return QRectF(index * w, 0, w, height());
}

QColor ZTProHUDSegmentCell::segmentColor(int index, int count, bool selected) {
    if (selected) return Qt::yellow;
    if (index == 0) return Qt::red;
    if (index == count - 1) return Qt::white;
    return Colors::darkGray();
}

void ZTProHUDSegmentCell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Canvas canvas(p, this, true);
    TextAttributes a;
    a.font = Fonts::system(11.0);
    a.color = Qt::black;
    a.alignment = TextAlignment::Center;
    a.lineBreak = LineBreakMode::TruncatingTail;
    for (int i = 0; i < segmentCount(); ++i) {
        // Each segment in its own frame (drawing every one over the whole control
        // would leave only the last colour and pile the labels on each other).
        const QRectF r = segmentRect(i);
        canvas.rectFill(r, segmentColor(i, segmentCount(), i == m_selected));
        // The base class draws no labels, while ZTProSegmentCell does. Labels are centred
        // vertically by the font's line height.
        if (drawsLabels() && !m_labels[i].isEmpty()) {
            const qreal h = Fonts::lineHeight(a.font);
            canvas.drawText(m_labels[i], QRectF(r.x(), r.y() + (r.height() - h) / 2, r.width(), h), a);
        }
    }
}

// A press outside every segment changes nothing.
void ZTProHUDSegmentCell::mousePressEvent(QMouseEvent* event) {
    for (int i = 0; i < segmentCount(); ++i)
        if (segmentRect(i).contains(event->position())) {
            setSelectedSegment(i);
            emit segmentSelected(i);
            return;
        }
}

// Date pickers.

ZTHUDDatePickerCell::ZTHUDDatePickerCell(QWidget* parent) : QDateEdit(parent) {}

void ZTHUDDatePickerCell::paintEvent(QPaintEvent* event) {
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::yellow);
    }
    QDateEdit::paintEvent(event);
}

// Framed, with a 10-point system font and a light grey base filled behind it.
ZTProStdDatePickerCell::ZTProStdDatePickerCell(QWidget* parent) : QDateEdit(parent) {
    setFrame(true);
    setFont(Fonts::system(10.0));
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Colors::white(0.77));
    setPalette(pal);
    setAutoFillBackground(true);
}
