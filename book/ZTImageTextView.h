#pragma once
// The text view of a book page. Pictures enter it as attachments fitted into the
// book's picture size, each on a line of its own: image files dropped or pasted
// (jpg, jpeg, gif, png; other files are skipped) and pasted images ("1.tif"). Rich
// text is pasted without its pictures (they would name files outside the page), PDF
// data is refused. The view keeps the encoded file of every picture it shows, under a
// name unique in the page, so the page package stores them as they came.

#include "book/ZTExtendedTextView.h"

#include <QImage>
#include <QMap>

namespace BookPageImages {
struct Picture;
}

class ZTImageTextView : public ZTExtendedTextView {
    Q_OBJECT
public:
    explicit ZTImageTextView(QWidget* parent = nullptr);

    // Inserts the picture at the insertion point: a line end, the picture, another line
    // end, as one undo step. Answers the name it got in the page.
    QString insertImageWithResize(const BookPageImages::Picture& picture);
    // Inserts the acceptable files among `paths`, in order; pictures that cannot be
    // read (or are too large) are skipped with `pictureRefused`. Answers how many
    // were inserted.
    int insertImageFiles(const QStringList& paths);

    // The encoded pictures the page shows now (name -> file bytes).
    QMap<QString, QByteArray> usedAttachments() const;
    // Replaces the kept pictures (after a page is read).
    void setAttachments(const QMap<QString, QByteArray>& attachments) { m_attachments = attachments; }

    // The view rendered to an image.
    QImage image();

    // Copies and drags between page views carry the text with its pictures in this
    // format, so a picture moved or copied within the book is never lost.
    static const QString kPageFragmentType;

signals:
    void pictureRefused(const QString& message);

protected:
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    bool insertPageFragment(const QByteArray& data);

    QMap<QString, QByteArray> m_attachments;
};
