#include "project/ZTChapterCell.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPainter>

#include <cmath>

namespace {
QFont numberFont() {
    QFont f(QStringLiteral("Helvetica"));
    f.setPixelSize(32);
    f.setBold(true);
    return f;
}

QFont textFont(bool bold) {
    QFont f = QApplication::font();
    f.setPixelSize(10);
    f.setBold(bold);
    return f;
}

// The list's width: the rows are as wide as the list's visible area.
int listWidthOf(const QStyleOptionViewItem& option) {
    if (auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) return view->viewport()->width();
    return option.rect.width();
}
}  // namespace

ZTChapterCell::ZTChapterCell(QObject* parent) : QStyledItemDelegate(parent) {}

QSize ZTChapterCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    const QImage image = index.data(ImageRole).value<QImage>();
    s.setWidth(s.width() + (image.isNull() ? 3 : image.width() + 3));
    s.setHeight(kRowHeight);
    return s;
}

QPoint ZTChapterCell::imageOrigin(const QRect& frame, const QSize& image, int listWidth) {
    // The picture is centred on the whole list, not on the row's text part; its lower
    // edge sits where half the row plus half the picture (rounded up) ends, less 3.
    const int x = frame.x() + (listWidth - image.width()) / 2 - 1;
    const int bottom = frame.y() - 3 + int(std::ceil((frame.height() + image.height()) / 2.0));
    return QPoint(x, bottom - image.height());
}

QRect ZTChapterCell::titleRect(const QRect& frame, int listWidth) { return QRect(6, frame.y() + 5, listWidth - 30, 12); }

QRect ZTChapterCell::timeRect(const QRect& frame, int listWidth) {
    return QRect(6, frame.y() + 5 + frame.height() - 23, listWidth - 12, 12);
}

void ZTChapterCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QRect f = option.rect;
    const int listWidth = listWidthOf(option);
    const bool highlighted = option.state & QStyle::State_Selected;
    painter->save();
    // The row's background (selection) as the style draws it, without its text.
    opt.text.clear();
    opt.icon = QIcon();
    if (const QWidget* w = option.widget) w->style()->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, w);

    // The number, large and grey at the right.
    painter->setFont(numberFont());
    painter->setPen(QColor(128, 128, 128));
    const QRect numberRect = f.translated(-2, -1);
    const QString number = QString::number(index.data(IndexRole).toInt());
    painter->drawText(numberRect, Qt::AlignRight | Qt::AlignTop,
                      painter->fontMetrics().elidedText(number, Qt::ElideRight, numberRect.width()));

    // The picture in its white frame.
    const QImage image = index.data(ImageRole).value<QImage>();
    if (!image.isNull()) {
        const QPoint o = imageOrigin(f, image.size(), listWidth);
        const int iw = image.width(), ih = image.height();
        painter->drawImage(o, image);
        if (index.data(BorderRole).toBool()) {
            const int x = o.x(), top = o.y(), bottom = o.y() + ih;
            painter->fillRect(QRect(x, bottom, iw, 1), Qt::white);
            painter->fillRect(QRect(x, top, iw, 1), Qt::white);
            painter->fillRect(QRect(x + iw, top, 1, ih + 1), Qt::white);
            painter->fillRect(QRect(x, top, 1, ih), Qt::white);
        }
    }

    // The title at the top left (bold on the selected row), the time code at the bottom.
    painter->setPen(Qt::black);
    const QString title = index.data(Qt::DisplayRole).toString();
    if (!title.isEmpty()) {
        painter->setFont(textFont(highlighted));
        const QRect r = titleRect(f, listWidth);
        painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          painter->fontMetrics().elidedText(title, Qt::ElideRight, r.width()));
    }
    const QString time = index.data(TimeStringRole).toString();
    if (!time.isEmpty()) {
        painter->setFont(textFont(false));
        const QRect r = timeRect(f, listWidth);
        painter->drawText(r, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                          painter->fontMetrics().elidedText(time, Qt::ElideRight, r.width()));
    }
    painter->restore();
}

QWidget* ZTChapterCell::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
    auto* editor = new QLineEdit(parent);
    editor->setObjectName(QStringLiteral("chapterTitleEditor"));
    editor->setFont(textFont(true));
    editor->setFrame(false);
    return editor;
}

void ZTChapterCell::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const {
    // Over the title line only, so the picture and the number stay in view.
    const QRect title = titleRect(option.rect, listWidthOf(option));
    editor->setGeometry(QRect(title.x() - 2, title.y() - 2, title.width() + 2, title.height() + 6));
}
