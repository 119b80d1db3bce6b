#pragma once
// The dark image wells. ZTScaleImageView takes a picture by drag and drop (an image
// file of a known type, or image data that comes without a file), asks before it
// replaces the picture it shows, rings itself while a drag hovers over it, shows a
// guide text when empty, and tells its owner after a drop changed the picture.
// ZTNoBorderImageView is the same look without dropping, with a "no image" text.
#include <QImage>
#include <QWidget>

#include <functional>

class QMimeData;

// The text of an empty well, centred vertically in `rect` with a dark shadow.
void drawWellString(QPainter& painter, const QSizeF& viewSize, const QString& text, const QRectF& rect, qreal fontSize);

class ZTScaleImageView : public QWidget {
    Q_OBJECT
public:
    explicit ZTScaleImageView(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    QImage image() const { return m_image; }

    // Called with the view after a drop changed the picture.
    void setDelegate(std::function<void(ZTScaleImageView*)> imageDidChanged) { m_delegate = std::move(imageDidChanged); }
    void setGuideString(const QString& text);
    QString guideString() const { return mGuideString; }
    bool isChanged() const { return mIsImageChanged; }
    void setIsEntered(bool entered);
    bool isEntered() const { return mIsEntered; }
    bool mouseDownCanMoveWindow() const { return false; }

    // Whether replacing the shown picture may go ahead; the shared alert asks by default.
    void setReplaceConfirmation(std::function<bool()> confirm) { m_confirmReplace = std::move(confirm); }

    // Reads a picture from dropped data: true when the drop is taken. Failures clear
    // the picture.
    bool checkPasteboard(const QMimeData* data);

    // The largest picture a drop may bring (width × height pixels).
    static constexpr qint64 kMaxPixels = 100'000'000;

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QImage m_image;
    QString mGuideString;
    bool mIsEntered = false;
    bool mIsImageChanged = false;
    std::function<void(ZTScaleImageView*)> m_delegate;
    std::function<bool()> m_confirmReplace;
};

class ZTNoBorderImageView : public QWidget {
    Q_OBJECT
public:
    explicit ZTNoBorderImageView(QWidget* parent = nullptr);
    void setImage(const QImage& image);
    QImage image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};
