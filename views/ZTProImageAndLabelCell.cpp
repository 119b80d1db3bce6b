/*
 * Paints item-view rows that may hold a named image, a coloured label bar, the item's name and,
 * for LabelWithButton, an arrow button. Kind chooses the variant. The geometry helpers
 * (drawingRectForBounds, titleRectForBounds, buttonRectForBounds, textFrame) are shared by paint,
 * hitTest and updateEditorGeometry, so clicks and the editor line up with what is drawn. Renaming
 * uses a QLineEdit that eventFilter ends on Return, Enter or Tab. m_pressed and m_hovered choose
 * the button image's state.
 */
#include "views/ZTProImageAndLabelCell.h"

#include "platform/graphics/NamedImage.h"
#include "platform/graphics/Text.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// The width kept free for the arrow button to the right of the title.
constexpr qreal kButtonWidth = 16;

QString imageNameOf(const QModelIndex& index) { return index.data(CellRoles::ImageNameRole).toString(); }

}  // namespace

ZTProImageAndLabelCell::ZTProImageAndLabelCell(Kind kind, QObject* parent) : QStyledItemDelegate(parent), m_kind(kind) {}

QString ZTProImageAndLabelCell::truncateString(const QString& text, qreal width, const QFontMetricsF& metrics) {
    const QString line = textForOneLine(text);
    // Text shorter than 3 characters, or text that already fits, comes back unchanged apart from
    // losing its line breaks.
    if (line.size() < 3 || metrics.horizontalAdvance(line) <= width) return line;
    const QString ellipsis(QChar(0x2026));
    const qreal target = width - metrics.horizontalAdvance(ellipsis);
    // The longest beginning that fits beside the ellipsis, found by halving (each
    // measure lays the text out), then without the spaces it ends in.
    qsizetype fits = 0;
    qsizetype tooLong = line.size();
    // The invariant is that left(fits) fits and left(tooLong) does not. For 10 characters the
    // first test is at 5, then 7 or 2, until the two bounds are adjacent. If even the ellipsis
    // does not fit, fits stays 0 and only the ellipsis is returned.
    while (tooLong - fits > 1) {
        const qsizetype middle = fits + (tooLong - fits) / 2;
        if (metrics.horizontalAdvance(line.left(middle)) <= target) fits = middle;
        else tooLong = middle;
    }
    QString s = line.left(fits);
    while (!s.isEmpty() && s.back().isSpace()) s.chop(1);
    return s + ellipsis;
}

QFont ZTProImageAndLabelCell::textFont(bool highlighted) const {
    QFont font = QApplication::font();
    font.setPointSizeF(10);
    // Bold only for highlighted rows of the Label kinds; the Text kind never goes bold.
    font.setBold(highlighted && m_kind != Kind::Text);
    return font;
}

QSizeF ZTProImageAndLabelCell::imageSize(const QModelIndex& index) const {
    const QString name = imageNameOf(index);
    // A row without an image name has an empty size, so no image slice is reserved.
    if (name.isEmpty()) return QSizeF();
    return NamedImage::image(name).size();
}

QRectF ZTProImageAndLabelCell::drawingRectForBounds(const QRectF& frame) const {
    // The text rectangle, centred on the text's height.
    QRectF d = frame;
    const qreal textHeight = QFontMetricsF(textFont(false)).height();
    // A frame 20 high with 14-high text gives a rectangle starting 3 lower and 14 high. Frames no
    // taller than the text keep their height.
    if (d.height() > textHeight) {
        d.setY(d.y() + (d.height() - textHeight) / 2);
        d.setHeight(textHeight);
    }
    d.setWidth(d.width() - 1);
    return d;
}

QRectF ZTProImageAndLabelCell::titleRectForBounds(const QRectF& frame) const {
    return drawingRectForBounds(frame).translated(2, 0);
}

QRectF ZTProImageAndLabelCell::buttonRectForBounds(const QRectF& frame) const {
    const QRectF d = drawingRectForBounds(frame);
    // The button starts 13 before the drawing rectangle's right edge and is 16 wide, so it reaches
    // 3 beyond that edge.
    return QRectF(d.x() + d.width() - 13, d.y(), kButtonWidth, d.height());
}

QRectF ZTProImageAndLabelCell::imageFrameForCellFrame(const QRectF& frame, const QModelIndex& index) const {
    const QSizeF size = imageSize(index);
    if (size.isEmpty()) return QRectF();
    // For frame height 18 and image height 16, the image sits 1 down for Label rows and 0 down for
    // the other kinds.
    const qreal lift = m_kind == Kind::Label ? 0 : 1;
    return QRectF(frame.x() + 3, frame.y() + std::ceil((frame.height() - size.height()) / 2) - lift, size.width(),
                  size.height());
}

bool ZTProImageAndLabelCell::showsButton(const QRectF& frame, const QModelIndex& index) const {
    // The text frame must also be wider than 29 for the button to show.
    return m_kind == Kind::LabelWithButton && index.data(CellRoles::HasActionRole).toBool() && frame.width() > 29;
}

namespace {
// The text part of a cell: the whole frame less the image slice.
QRectF textFrame(const QRectF& frame, const QSizeF& image) {
    if (image.isEmpty()) return frame;
    // The image width plus 5 of gap; a 16-wide image moves the text 21 to the right.
    const qreal slice = image.width() + 5;
    return QRectF(frame.x() + slice, frame.y(), frame.width() - slice, frame.height());
}
}  // namespace

ZTProImageAndLabelCell::Hit ZTProImageAndLabelCell::hitTest(const QPointF& point, const QRectF& frame,
                                                            const QModelIndex& index) const {
    const QRectF t = textFrame(frame, imageSize(index));
    if (m_kind == Kind::LabelWithButton) {
        QRectF title = titleRectForBounds(t);
        // The title loses the button slot, so a point counts as text before the button is checked,
        // and the two areas do not overlap.
        title.setWidth(title.width() - kButtonWidth);
        if (title.contains(point)) return HitEditableText;
        if (showsButton(t, index) && buttonRectForBounds(t).contains(point)) return HitButton;
        return HitNone;
    }
    return t.contains(point) ? HitEditableText : HitNone;
}

QString ZTProImageAndLabelCell::buttonImageName(const QModelIndex& index) const {
    // Adds the suffix "clicked" for the pressed row and "rollover" for the hovered row, so a
    // hovered row uses "arrow_selectedrollover".
    const QString state = (m_pressed.isValid() && m_pressed == index)   ? QStringLiteral("clicked")
                          : (m_hovered.isValid() && m_hovered == index) ? QStringLiteral("rollover")
                                                                        : QString();
    return QStringLiteral("arrow_%1%2").arg(QStringLiteral("selected"), state);
}

void ZTProImageAndLabelCell::drawLabelWithRect(QPainter& painter, const QRectF& rect, const QColor& color) {
    // An invalid or fully transparent colour draws nothing.
    if (!color.isValid() || color.alpha() == 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A radius of at most 9, and at most half the height, gives rounded ends.
    const qreal radius = std::min<qreal>(9, rect.height() / 2);
    // A faint shadow one point below the body.
    QPainterPath shadow;
    shadow.addRoundedRect(rect, radius, radius);
    painter.fillPath(shadow, QColor(0, 0, 0, 77));
    // The body is one row shorter than the shadow, so the shadow shows along the bottom edge.
    const QRectF body(rect.x(), rect.y(), rect.width(), rect.height() - 1);
    QPainterPath path;
    path.addRoundedRect(body, radius, radius);
    // The top colour moves 60% of the way to white: a red of 0.5 becomes 0.8.
    const QColor end = QColor::fromRgbF(color.redF() + (1 - color.redF()) * 0.6, color.greenF() + (1 - color.greenF()) * 0.6,
                                        color.blueF() + (1 - color.blueF()) * 0.6, color.alphaF());
    QLinearGradient gradient(body.bottomLeft(), body.topLeft());
    gradient.setColorAt(0, color);
    gradient.setColorAt(1, end);
    painter.fillPath(path, gradient);
    painter.restore();
}

void ZTProImageAndLabelCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    painter->save();
    const QRectF frame = option.rect;
    const bool highlighted = option.state & QStyle::State_Selected;
    const QSizeF imgSize = imageSize(index);
    const QRectF t = textFrame(frame, imgSize);

    // Label bars appear only for the Label kinds and only when there is an image. A highlighted
    // row gets an 18×16 chip left of the image; otherwise a bar runs from 38 left of the text
    // frame to 285 past its right edge.
    if (m_kind != Kind::Text && !imgSize.isEmpty()) {
        const QColor label = index.data(CellRoles::LabelColorRole).value<QColor>();
        if (highlighted) drawLabelWithRect(*painter, QRectF(t.x() - 37, t.y() + 1, 18, 16), label);
        else drawLabelWithRect(*painter, QRectF(t.x() - 38, t.y(), t.width() + 285, t.height()), label);
    }
    if (!imgSize.isEmpty()) {
        const QRectF img = imageFrameForCellFrame(frame, index);
        NamedImage::image(imageNameOf(index)).draw(*painter, img);
        // The white outline sits half a pixel outside the image, so the 1-pixel pen covers the
        // whole pixels around it.
        if (m_kind == Kind::Text && m_hasBorder) {
            painter->setPen(QPen(Qt::white, 1));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(img.adjusted(-0.5, -0.5, 0.5, 0.5));
        }
    }

    // The name, unless it is being edited in place.
    if (!(option.state & QStyle::State_Editing)) {
        const QFont font = textFont(highlighted);
        const QFontMetricsF metrics(font);
        // Text is drawn in the title rectangle less the button slot for LabelWithButton; other
        // kinds use the drawing rectangle moved 2 right and 1 down.
        QRectF textRect = m_kind == Kind::LabelWithButton ? titleRectForBounds(t) : drawingRectForBounds(t).translated(2, 1);
        if (m_kind == Kind::LabelWithButton) textRect.setWidth(textRect.width() - kButtonWidth);
        painter->setFont(font);
        painter->setPen(Qt::black);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          truncateString(index.data(Qt::DisplayRole).toString(), textRect.width(), metrics));
    }
    if (showsButton(t, index)) {
        const QRectF b = buttonRectForBounds(t);
        // The 12×11 arrow image is centred vertically in the button rectangle.
        NamedImage::image(buttonImageName(index)).draw(*painter, QRectF(b.x(), b.y() + (b.height() - 11) / 2, 12, 11));
    }
    painter->restore();
}

QSize ZTProImageAndLabelCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Measures with the bold font, so the hint covers the row's widest drawing. Text 50 wide with
    // a 16-wide image in LabelWithButton gives 50 + 19 + 24 = 93. The height is always
    // m_rowHeight.
    const QFontMetricsF metrics(textFont(true));
    const QSizeF image = imageSize(index);
    const qreal width = metrics.horizontalAdvance(textForOneLine(index.data(Qt::DisplayRole).toString())) + (image.isEmpty() ? 3 : image.width() + 3) +
                        (m_kind == Kind::LabelWithButton ? kButtonWidth + 8 : 8);
    Q_UNUSED(option);
    return QSize(static_cast<int>(std::ceil(width)), m_rowHeight);
}

QWidget* ZTProImageAndLabelCell::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const {
    auto* editor = new QLineEdit(parent);
    editor->setFont(textFont(false));
    editor->setFrame(true);
    // The outline view hides its own selection colour (rows draw their bars themselves) and
    // its children inherit that palette: the editor takes the selection colours any line
    // edit draws with, so the user sees that the whole name is selected and will be replaced.
    const QPalette platform = QApplication::palette(editor);
    QPalette pal = editor->palette();
    // Copies both highlight roles for every colour group, so the selection looks the same whether
    // or not the editor is active.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
            pal.setBrush(group, role, platform.brush(group, role));
    }
    editor->setPalette(pal);
    Q_UNUSED(option);
    Q_UNUSED(index);
    return editor;
}

void ZTProImageAndLabelCell::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                  const QModelIndex& index) const {
    const QSizeF image = imageSize(index);
    QRectF r = option.rect;
    // Only a row that shows the arrow button gives up its slot; any other row lends the
    // editor the whole width its name is drawn in.
    const bool button = showsButton(textFrame(option.rect, image), index);
    // With a 16-wide image and a button, the editor starts 23 in and is 40 narrower than the row.
    const qreal narrow = (image.isEmpty() ? 0 : image.width()) + 8 + (button ? kButtonWidth : 0);
    r.setX(r.x() + (image.isEmpty() ? 0 : image.width()) + 7);
    r.setWidth(option.rect.width() - narrow);
    editor->setGeometry(r.toAlignedRect());
}

bool ZTProImageAndLabelCell::eventFilter(QObject* object, QEvent* event) {
    // While m_viewGoing is set, events pass to QObject's filter and skip the delegate's own
    // handling.
    if (m_viewGoing) return QObject::eventFilter(object, event);
    auto* editor = qobject_cast<QWidget*>(object);
    if (event->type() == QEvent::Show) {
        // The view selects the whole name before it shows the editor, which leaves the
        // cursor at its end: a name wider than the editor would open scrolled to the
        // left, its beginning hidden. The cursor goes to the beginning, the whole name
        // stays selected (typing still replaces it).
        if (auto* line = qobject_cast<QLineEdit*>(object); line && line->hasSelectedText()) {
            const int length = static_cast<int>(line->text().size());
            // Selecting from the end backwards over the whole length keeps all the text selected
            // and leaves the cursor at position 0.
            if (line->selectionStart() == 0 && line->selectedText().size() == length) line->setSelection(length, -length);
        }
    }
    if (editor && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // These keys commit and close with NoHint, so the view does not go on to edit another
        // item. The event is consumed, so the standard handling of Tab and Backtab never runs.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}
