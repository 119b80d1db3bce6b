#pragma once
// The playlist slideshow: thumbnails of a list of files shown one after another in a
// black rounded panel framed in white. Every two seconds the shown picture turns over
// to the next one with a page curl that runs for one second.
//
// Both the two-second beat and the curl run on the animation clock, so tests move time
// by hand. The program wakes only for them: once at each beat, and at each of the
// curl's steps; in between, and while the view is hidden (its pane left, the window
// minimised), nothing runs and nothing is drawn. Thumbnails are decoded off the main thread; a file that gives no picture
// (damaged, unreadable, of no known kind, or too large to decode) is passed over.
#include "platform/graphics/Animation.h"

#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QPainter;
class ThumbnailCache;

// A page turn: the source page rolls up around a cylinder from its leading corner,
// travels across showing its back (the backside picture, shaded) and uncovers the
// target lying under it. `inputTime` runs from 0 (the source, flat) to 1 (the target).
class PageCurlTransition {
public:
    void setDefaults() { *this = PageCurlTransition(); }

    QImage inputImage;
    QImage inputTargetImage;
    QImage inputBacksideImage;
    // The direction the curl travels, in radians counter-clockwise from the x axis with
    // y up (0 rolls the page to the right, pi to the left).
    double inputAngle = 0.0;
    double inputTime = 0.0;

    // The fold sits this far off square to the travel direction, so the lower corner
    // leads the way a hand turns a page.
    static constexpr double kTilt = 3.14159265358979323846 / 12.0;

    // Where each part of the turning page lies for a page `extent` (view coordinates,
    // y down) at `time`, measured along the travel direction `d` (a unit vector in view
    // coordinates): the target shows where the distance is below cylinderStart, the
    // rolled part (its back) between cylinderStart and fold, the back of the page laid
    // over the source from fold to backEnd, the flat source beyond.
    struct Geometry {
        QPointF d;
        double radius = 0;
        double fold = 0;
        double cylinderStart = 0;
        double backEnd = 0;
    };
    static Geometry geometry(const QRectF& extent, double angle, double time);

    // Draws the transition over `extent` (the source picture's rectangle in view
    // coordinates); the target is drawn into `targetRect`, clipped to the extent.
    void draw(QPainter& painter, const QRectF& extent, const QRectF& targetRect) const;
    // The same drawing done in horizontal bands of `rows` device rows (0: all at once).
    void drawInBands(QPainter& painter, const QRectF& extent, const QRectF& targetRect, int rows) const;
    // Fewer rows than Qt's raster engine shares out among its threads (96).
    static constexpr int kBandRows = 64;

private:
    void drawWhole(QPainter& painter, const QRectF& extent, const QRectF& targetRect) const;
    // A picture framed for filling with it (see framed()), kept while the picture stays.
    struct Framed {
        qint64 key = 0;
        QImage image;
    };
    static const QImage& framed(const QImage& picture, Framed& cache);
    // A framed picture filled over `rect` once in device pixels (see laid()), kept while
    // the picture, the rectangle and the painter's place stay.
    struct Laid {
        qint64 key = 0;
        QRectF rect;
        QRect area;  // in the painter's coordinates, whole device pixels
        QImage image;
    };
    static QBrush laid(QPainter& painter, const QImage& framedPicture, const QRectF& rect, Laid& cache);
    mutable Framed m_frontFramed, m_backFramed, m_targetFramed;
    mutable Laid m_frontLaid, m_targetLaid;
};

// The animation that drives the curl: linear, non-blocking, and each step of it asks
// the view to redraw.
class MyAnimation {
public:
    MyAnimation(QWidget* delegate, double durationSeconds);

    // Starts again from the beginning: the value is 0 until the first step.
    void startAnimation() {
        setCurrentProgress(0.0);
        m_animation.start();
    }
    void stopAnimation() { m_animation.stop(); }
    bool isAnimating() const { return m_animation.isAnimating(); }
    double currentValue() const { return m_progress; }
    void setCurrentProgress(double progress);

private:
    QWidget* m_delegate;
    Animation m_animation;
    double m_progress = 0.0;
};

class ZTTransitionImageView : public QWidget {
    Q_OBJECT
public:
    explicit ZTTransitionImageView(QWidget* parent = nullptr);
    ~ZTTransitionImageView() override;

    // Starts the slideshow over the files: the first picture shows at once, the first
    // turn comes after two seconds. An empty list ends it.
    void setImageArray(const QStringList& paths);
    QStringList imageArray() const { return mImageArray; }
    // The item the next turn starts from.
    int currentIndex() const { return mCurrentIndex; }
    // Ends the slideshow and drops the pictures.
    void removeAllObjects();

    bool isRunning() const { return mTimer != nullptr; }
    // The beat is counting (not while the view is hidden).
    bool isTicking() const { return mTimer && mTimer->isAnimating(); }
    bool isCurling() const { return mAnimation->isAnimating(); }
    double curlTime() const { return mAnimation->currentValue(); }
    bool hasPictures() const { return !mImage.isNull() && !mImage2.isNull(); }

    // A file's thumbnail fitted in a square of `side` pixels: an image file is read
    // scaled (its size checked before anything is decoded), a movie gives a frame; null
    // for anything else. Runs on a worker thread.
    static QImage thumbnailPicture(const QString& path, int side);
    // Blocks until every picture asked for has been decoded and taken in (tests).
    void waitForPictures();

    static constexpr double kSlideInterval = 2.0;
    static constexpr double kCurlDuration = 1.0;
    // The curl is drawn this many times a second.
    static constexpr int kCurlStepsPerSecond = 20;
    // The largest image file read for a thumbnail (width × height pixels).
    static constexpr qint64 kMaxPixels = 100'000'000;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    enum class Picture { Ready, Pending, Failed };
    Picture pictureAt(int index, QImage* out);
    int pictureSide() const;
    void ask(const QVector<int>& indexes);
    void pictureReady(const QString& path);

    void setFilterAction();
    void resetImageValues();
    void updateImage();
    void showFirstPicture();
    void turnPage();
    void scheduleTimer();

    QImage mImage;
    QImage mImage2;
    QString mImagePath, mImage2Path;
    PageCurlTransition mFilter;
    std::unique_ptr<MyAnimation> mAnimation;
    QStringList mImageArray;
    int mCurrentIndex = 0;
    // The repeating beat: an animation of the interval's length started again each time
    // it ends, so the same clock drives the beat and the curl.
    std::unique_ptr<Animation> mTimer;

    bool mHidden = false;           // hidden after being shown: the beat waits
    bool mWaitingForFirst = false;  // the first picture is still being decoded
    bool mTurnWaiting = false;      // a beat came; the next picture is still being decoded
    std::unique_ptr<ThumbnailCache> mPictures;
    int mDelivered = 0;
};
