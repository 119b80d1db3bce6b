#pragma once
// One row of a project's chapter list: the chapter's number large and grey at the
// right, its picture centred on the list's width in a thin white frame, the title at
// the top left and the time code along the bottom; the title is edited in place over
// the title line.
//
// The list gives each row its data through the item roles below before it is drawn:
// the title (display role), the picture, the time code text and the number.
#include <QImage>
#include <QStyledItemDelegate>

class ZTChapterCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum Role { ImageRole = Qt::UserRole + 1, TimeStringRole, IndexRole, BorderRole };

    explicit ZTChapterCell(QObject* parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the picture's top-left corner goes in a row `frame` of a list `listWidth`
    // wide (Qt coordinates; the picture's lower edge is where the row's centre rule puts it).
    static QPoint imageOrigin(const QRect& frame, const QSize& image, int listWidth);
    // The title line and the time-code line of a row.
    static QRect titleRect(const QRect& frame, int listWidth);
    static QRect timeRect(const QRect& frame, int listWidth);

    static constexpr int kRowHeight = 90;
};
