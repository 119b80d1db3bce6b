/*
 * Declares a family of QWidget background views that share one abstract base: painting goes
 * through drawInto, which paintEvent also uses, and each concrete class supplies the pure virtual
 * draw. Most classes belong to a family that shares one drawing routine and differs only in
 * constructor arguments, and five macros stamp out those classes with a parent-only constructor.
 * Three-slice bars hold three images and a form. Rounded gradient views own a Gradient, image
 * backgrounds hold one image and a stretch flag, and container views size their front-most subview
 * to contentFrame().
 */
#pragma once
// The surfaces of the windows: bars drawn from bundle images, flat fills, frames,
// rounded and gradient boxes and title headers. Each view draws everything from its
// bounds in paint(); the few properties it has are set outside painting (setters
// redisplay), so painting never changes the view or its children.
//
// Geometry is in the view's own coordinates: origin at the bottom left unless the
// view is flipped (origin top left). Background views never start a window drag.
#include "platform/graphics/Canvas.h"
#include "platform/graphics/NamedImage.h"
#include "views/SubviewArranging.h"

#include <QColor>
#include <QWidget>

#include <memory>
#include <optional>

// Only a forward declaration, so every class below that owns a Gradient through std::unique_ptr
// declares its destructor out of line, where Gradient is complete; an inline or implicit
// destructor would not compile here.
class Gradient;

class ZTBackgroundView : public QWidget {
    Q_OBJECT
public:
    // flipped sets the initial coordinate origin, and declaresNoWindowMove is stored as
    // m_noWindowMove, which mouseDownCanMoveWindow() reports inverted, so the default false lets
    // the background move the window.
    explicit ZTBackgroundView(QWidget* parent = nullptr, bool flipped = false, bool declaresNoWindowMove = false);
    ~ZTBackgroundView() override;

    bool isFlipped() const { return m_flipped; }
    // False for the views that refuse to move a textured window by their background.
    bool mouseDownCanMoveWindow() const { return !m_noWindowMove; }

    // Draws the view into any painter (also used by paintEvent).
    void drawInto(QPainter& painter, const QRectF& dirty);

protected:
    // Pure virtual, so ZTBackgroundView itself cannot be constructed; every concrete view,
    // including each macro-generated one, must end up with an implementation.
    virtual void draw(Canvas& canvas, const QRectF& dirty) = 0;
    void paintEvent(QPaintEvent* event) override;
    // Protected, so only the view itself decides its orientation; update() schedules a repaint
    // because every drawing step reads the flag.
    void setFlippedView(bool flipped) {
        m_flipped = flipped;
        update();
    }
    // Always starts at the origin whatever the widget's position in its parent, e.g. a 200 by 30
    // widget gives (0, 0, 200, 30).
    QRectF bounds() const { return QRectF(0, 0, width(), height()); }

private:
    bool m_flipped;
    bool m_noWindowMove;
};

// ---- Three-slice bars -------------------------------------------------------

class ZTThreeSliceBarView : public ZTBackgroundView {
    Q_OBJECT
public:
    // Form A: the middle runs under the right cap; form B: it stops at the cap.
    enum Form { FormA, FormB };
    // left, middle and right are names passed as C strings and kept as the three Image members;
    // form selects how the middle slice meets the right cap in draw.
    ZTThreeSliceBarView(const char* left, const char* middle, const char* right, Form form, bool noWindowMove,
                        QWidget* parent);
    // Overrides QWidget's hint so layouts get a size for the bar rather than the default.
    QSize sizeHint() const override;

protected:
    void draw(Canvas& canvas, const QRectF& dirty) override;
    // Protected so subclasses such as ZTBottomView can draw the same slices in their own draw.
    Image leftImage, middleImage, rightImage;
    Form m_form;
};

// Keeps the three-slice base and overrides draw again; mDrawSideImage starts true, so the side
// image is drawn until setDrawSideImage(false).
class ZTBottomView : public ZTThreeSliceBarView {
    Q_OBJECT
public:
    explicit ZTBottomView(QWidget* parent = nullptr);
    void setDrawSideImage(bool draw);
    bool drawSideImage() const { return mDrawSideImage; }

protected:
    void draw(Canvas& canvas, const QRectF& dirty) override;

private:
    bool mDrawSideImage = true;
};

// The generated classes lack Q_OBJECT, so Qt's meta-object for them, and any qobject_cast to them,
// resolves to ZTThreeSliceBarView; the same holds for the other macros below.
#define ZT_THREE_SLICE_VIEW(Name)                \
    class Name : public ZTThreeSliceBarView {    \
    public:                                      \
        explicit Name(QWidget* parent = nullptr); \
    };
// Each class differs from its base only in its constructor, so images, form and window-move
// behaviour are all chosen there.
ZT_THREE_SLICE_VIEW(ZTMovieControlView)
ZT_THREE_SLICE_VIEW(ZTSMBottomView)
ZT_THREE_SLICE_VIEW(ZTPaletteView)
ZT_THREE_SLICE_VIEW(ZTControlTopView)
ZT_THREE_SLICE_VIEW(ZTWorkspaceBottomView)
ZT_THREE_SLICE_VIEW(ZTProNavBgView)
ZT_THREE_SLICE_VIEW(ZTProNavBotBgView)

class ZTBLKRemoteView : public ZTThreeSliceBarView {
    Q_OBJECT
public:
    explicit ZTBLKRemoteView(QWidget* parent = nullptr);
    void resetRemoteView() {}
};

// ---- Headers ------------------------------------------------------------------

class ZTHeaderView : public ZTBackgroundView {
    Q_OBJECT
public:
    // Holds only a left and a middle image plus the title; draw works from these and the bounds.
    explicit ZTHeaderView(QWidget* parent = nullptr);
    void setHeaderTitle(const QString& title);
    QString headerTitle() const { return title; }

protected:
    void draw(Canvas& canvas, const QRectF& dirty) override;

private:
    Image leftImage, middleImage;
    QString title;
};

// Draws its title over rows whose greys are exposed through rowColor, so other code can match the
// header's shading.
class ZTSmallHeaderView : public ZTBackgroundView {
    Q_OBJECT
public:
    explicit ZTSmallHeaderView(QWidget* parent = nullptr);
    void setTitle(const QString& title);
    QString title() const { return mHeaderTitle; }
    // The grey of each of the 17 rows from the top, as drawn.
    static QColor rowColor(int row);

protected:
    void draw(Canvas& canvas, const QRectF& dirty) override;

private:
    QString mHeaderTitle;
};

// ---- Flat fills, lines and frames ---------------------------------------------

#define ZT_PLAIN_BACKGROUND_VIEW(Name)                              \
    class Name : public ZTBackgroundView {                          \
    public:                                                         \
        explicit Name(QWidget* parent = nullptr);                   \
                                                                    \
    protected:                                                      \
        void draw(Canvas& canvas, const QRectF& dirty) override;    \
    };
// Each generated class must define its own draw and constructor; they hold no state, so everything
// drawn comes from the bounds.
ZT_PLAIN_BACKGROUND_VIEW(ZTTabBackgroundView)
ZT_PLAIN_BACKGROUND_VIEW(ZTLoadingBgView)
ZT_PLAIN_BACKGROUND_VIEW(ZTMovieBackgroundView)
ZT_PLAIN_BACKGROUND_VIEW(ZTWorkingView)
ZT_PLAIN_BACKGROUND_VIEW(ZTGrayBgView)
ZT_PLAIN_BACKGROUND_VIEW(TestView)
ZT_PLAIN_BACKGROUND_VIEW(TestView2)
ZT_PLAIN_BACKGROUND_VIEW(ZTExportBgView)
ZT_PLAIN_BACKGROUND_VIEW(ZTMultiBackgroundView)
ZT_PLAIN_BACKGROUND_VIEW(ZTLayoutView)
ZT_PLAIN_BACKGROUND_VIEW(ZTCollapsibleBgView)
ZT_PLAIN_BACKGROUND_VIEW(ZTLineView)
ZT_PLAIN_BACKGROUND_VIEW(ZTRoundView)
ZT_PLAIN_BACKGROUND_VIEW(ZTBoxView)
ZT_PLAIN_BACKGROUND_VIEW(ZTHUDBox)
ZT_PLAIN_BACKGROUND_VIEW(ZTBlkGradientBorderView)
ZT_PLAIN_BACKGROUND_VIEW(ZTAttachStyleView)
ZT_PLAIN_BACKGROUND_VIEW(ZTHUDHeaderView)
ZT_PLAIN_BACKGROUND_VIEW(ZTHUDHeaderBLKView)

// A drawn border that fits its front-most subview inside itself.
class ZTContainerView : public SubviewArranging<ZTBackgroundView> {
public:
    using SubviewArranging<ZTBackgroundView>::SubviewArranging;
    // Where the front-most subview goes, in the view's own coordinates.
    virtual QRectF contentFrame() const = 0;

protected:
    // The concrete class supplies only contentFrame() and draw; this override is where the
    // front-most subview is fitted to that frame.
    void placeSubviews() override;
};

// Each generated container defines contentFrame() and draw, so the border it paints and the frame
// given to its subview are decided together.
#define ZT_CONTAINER_VIEW(Name)                                     \
    class Name : public ZTContainerView {                           \
    public:                                                         \
        explicit Name(QWidget* parent = nullptr);                   \
        QRectF contentFrame() const override;                       \
                                                                    \
    protected:                                                      \
        void draw(Canvas& canvas, const QRectF& dirty) override;    \
    };
ZT_CONTAINER_VIEW(ZTBorderView)
ZT_CONTAINER_VIEW(ZTContentBackground)
ZT_CONTAINER_VIEW(ZTItemContentView)
ZT_CONTAINER_VIEW(ZTPosterView)

// An image view that frames its picture in white.
class ZTPhotoFrameView : public ZTBackgroundView {
    Q_OBJECT
public:
    explicit ZTPhotoFrameView(QWidget* parent = nullptr);
    // QImage is implicitly shared, so holding it by value in m_image is cheap, and image() hands
    // back the same shared data.
    void setImage(const QImage& image);
    QImage image() const { return m_image; }

protected:
    void draw(Canvas& canvas, const QRectF& dirty) override;

private:
    QImage m_image;
};

class InspectorBg : public ZTBackgroundView {
    Q_OBJECT
public:
    explicit InspectorBg(QWidget* parent = nullptr);
    void setDrawTopLine(bool draw);
    bool drawTopLine() const { return mDrawTopLine; }

protected:
    void draw(Canvas& canvas, const QRectF& dirty) override;

private:
    // Starts false, so the top line appears only after setDrawTopLine(true).
    bool mDrawTopLine = false;
};

class ZTGRBoxView : public ZTBackgroundView {
    Q_OBJECT
public:
    explicit ZTGRBoxView(QWidget* parent = nullptr);
    void setDrawTop(bool draw);
    void setDrawBottom(bool draw);
    // An invalid colour means none (the default grey).
    void setBackgroundColor(const QColor& color);

protected:
    void draw(Canvas& canvas, const QRectF& dirty) override;

private:
    // By default only the top edge is drawn; both edges can be toggled independently.
    bool mDrawTop = true, mDrawBottom = false;
    // Default-constructed QColor is invalid, so a fresh box uses the default grey until
    // setBackgroundColor is given a valid colour.
    QColor mBackgroundColor;
};

class ZTColorBgView : public ZTBackgroundView {
    Q_OBJECT
public:
    explicit ZTColorBgView(QWidget* parent = nullptr);
    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return mBackgroundColor; }
    void setDrawBottomRound(bool round);

protected:
    void draw(Canvas& canvas, const QRectF& dirty) override;

private:
    // Also starts as an invalid QColor until setBackgroundColor is called.
    QColor mBackgroundColor;
    bool mDrawBottomRound = false;
};

class ZTImageBorderView : public ZTBackgroundView {
    Q_OBJECT
public:
    explicit ZTImageBorderView(QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setFillBackground(bool fill);

protected:
    void draw(Canvas& canvas, const QRectF& dirty) override;

private:
    // Both flags start false: unselected and with no background fill.
    bool m_selected = false, m_fillBackground = false;
};

class ZTTrailerBackgroundView : public ZTBackgroundView {
    Q_OBJECT
public:
    explicit ZTTrailerBackgroundView(QWidget* parent = nullptr);
    ~ZTTrailerBackgroundView() override;
    void setGradientMode(bool on);

protected:
    void draw(Canvas& canvas, const QRectF& dirty) override;

private:
    // Empty until set up elsewhere; draws in gradient mode depend on it, while mIsGradientMode
    // starts false.
    std::unique_ptr<Gradient> mGradient;
    bool mIsGradientMode = false;
};

// ---- Rounded and gradient boxes -----------------------------------------------

// A rounded box filled with a two-colour gradient at 270 degrees; `narrowed` takes 3
// points off the right side first.
class ZTRoundedGradientView : public ZTBackgroundView {
    Q_OBJECT
public:
    ZTRoundedGradientView(const QColor& top, const QColor& bottom, qreal radius, bool narrowed, bool noWindowMove,
                          QWidget* parent);
    ~ZTRoundedGradientView() override;

protected:
    void draw(Canvas& canvas, const QRectF& dirty) override;
    // Protected together with the radius and narrowed flag so ZTPlaybackBackgroundView can reuse
    // them in its own draw.
    std::unique_ptr<Gradient> m_gradient;
    qreal m_radius;
    bool m_narrowed;
};

// Each generated class fixes the two colours, radius, narrowing and window-move flag through its
// constructor.
#define ZT_ROUNDED_GRADIENT_VIEW(Name)            \
    class Name : public ZTRoundedGradientView {   \
    public:                                       \
        explicit Name(QWidget* parent = nullptr); \
    };
ZT_ROUNDED_GRADIENT_VIEW(ZTGRBackgroundView)
ZT_ROUNDED_GRADIENT_VIEW(ZTMovieBlkView)
ZT_ROUNDED_GRADIENT_VIEW(ZTPBackgroundView)
ZT_ROUNDED_GRADIENT_VIEW(ZTBlueBgView)
ZT_ROUNDED_GRADIENT_VIEW(ZTBlackGradientView)

class ZTPlaybackBackgroundView : public ZTRoundedGradientView {
    Q_OBJECT
public:
    // The only rounded gradient view with its own draw on top of the shared gradient state.
    explicit ZTPlaybackBackgroundView(QWidget* parent = nullptr);

protected:
    void draw(Canvas& canvas, const QRectF& dirty) override;
};

class ZTCustomGradientView : public ZTBackgroundView {
    Q_OBJECT
public:
    explicit ZTCustomGradientView(QWidget* parent = nullptr);
    ~ZTCustomGradientView() override;
    void setGradient(const Gradient& gradient);
    void clearGradient();
    void setBorderColor(const QColor& color);
    void setRoundMode(bool round);

protected:
    void draw(Canvas& canvas, const QRectF& dirty) override;

private:
    // A default unique_ptr is null, so the view has no gradient until setGradient is called.
    std::unique_ptr<Gradient> mGradient;
    QColor mBorderColor;
    bool mIsRoundMode = false;
};

class ZTMBoxView : public ZTBackgroundView {
    Q_OBJECT
public:
    explicit ZTMBoxView(QWidget* parent = nullptr);
    ~ZTMBoxView() override;
    // Both take the rectangle as an argument rather than reading the bounds, so callers can split
    // any rectangle the same way draw does.
    QRectF topRect(const QRectF& r) const;
    QRectF bottomRect(const QRectF& r) const;

protected:
    void draw(Canvas& canvas, const QRectF& dirty) override;

private:
    std::unique_ptr<Gradient> mTopGradient, mBottomGradient;
};

// ---- Single-image backgrounds -------------------------------------------------

class ZTImageBackgroundView : public ZTBackgroundView {
    Q_OBJECT
public:
    ZTImageBackgroundView(const char* image, bool stretch, QWidget* parent);

protected:
    void draw(Canvas& canvas, const QRectF& dirty) override;
    Image mBgImage;
    // Chooses between stretching mBgImage over the bounds and drawing it at its own size.
    bool m_stretch;
};

#define ZT_IMAGE_BACKGROUND_VIEW(Name)            \
    class Name : public ZTImageBackgroundView {   \
    public:                                       \
        explicit Name(QWidget* parent = nullptr); \
    };
ZT_IMAGE_BACKGROUND_VIEW(ZTHUDBodyView)
ZT_IMAGE_BACKGROUND_VIEW(ZTBLKImgBgView)
ZT_IMAGE_BACKGROUND_VIEW(ZTNavigationBackgroundView)
ZT_IMAGE_BACKGROUND_VIEW(GuideView)

class ZTTimeLineView : public ZTBackgroundView {
    Q_OBJECT
public:
    explicit ZTTimeLineView(QWidget* parent = nullptr);
    // Takes the bounds as an argument, so the time display area can be computed for a size other
    // than the current one.
    QRectF timeDisplayRectInBound(const QRectF& bounds) const;

protected:
    void draw(Canvas& canvas, const QRectF& dirty) override;

private:
    Image mHeaderImage;
};

// Text shown through a picture: the string is a mask over the background image.
class ZTGradientTextView : public ZTBackgroundView {
    Q_OBJECT
public:
    explicit ZTGradientTextView(QWidget* parent = nullptr);
    void setString(const QString& text);
    QString string() const { return text; }
    // Hides the protected base setter and makes it public on this class, so the text view's
    // orientation can be changed from outside.
    void setFlippedView(bool flipped);

protected:
    void draw(Canvas& canvas, const QRectF& dirty) override;

private:
    Image backgroundImage;
    QString text;
};

#undef ZT_THREE_SLICE_VIEW
#undef ZT_PLAIN_BACKGROUND_VIEW
#undef ZT_CONTAINER_VIEW
#undef ZT_ROUNDED_GRADIENT_VIEW
#undef ZT_IMAGE_BACKGROUND_VIEW
