/*
 * Implements the HUD and standard search field cells and the widgets that install them. The HUD
 * cell draws a left cap, a stretched middle and a right image chosen from search mode and the
 * pressed-cancel flag. The HUD field follows a press on the cancel area through move and release,
 * switching that flag as it goes, and clears the text only when the release lands inside the area.
 * The standard cell fills its frame and then draws a rounded plate inside it.
 */
#include "controls/SearchField.h"

#include "platform/graphics/BezierPathAdditions.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"

#include <QMouseEvent>

ZTHUDSearchFieldCell::ZTHUDSearchFieldCell()
    : mLeftSearchCapImage(NamedImage::image(QStringLiteral("search_f_hud"))),
      mMiddleSearchImage(NamedImage::image(QStringLiteral("search_m_hud"))),
      mRightSearchCapImage(NamedImage::image(QStringLiteral("search_l_hud"))),
      mRightSearchCancelImage(NamedImage::image(QStringLiteral("search_l_c_hud"))),
      mRightSearchCancelClickImage(NamedImage::image(QStringLiteral("search_l_cc_hud"))) {}

QRectF ZTHUDSearchFieldCell::textRect(const QRectF& f, const TextField&) const {
    // The text ends before the right cap, so it never runs under the cancel image.
    const qreal right = mRightSearchCapImage.size().width();
    // Example: a left cap of 20, a right cap of 18 and a width of 150 give x 22.5 and width 108,
    // so the text ends at 130.5, before the right cap at 132.
    return QRectF(f.x() + 3.5 + mLeftSearchCapImage.size().width() - 1.0, f.y(),
                  f.width() - 5.0 - mLeftSearchCapImage.size().width() - right + 1.0, f.height());
}

QString ZTHUDSearchFieldCell::rightImageName() const {
    if (!mIsSearchMode) return QStringLiteral("search_l_hud");
    // Mirrors the image choice in drawWithFrame, so the name always matches what is drawn.
    return mClickCancel ? QStringLiteral("search_l_c_hud") : QStringLiteral("search_l_cc_hud");
}

QRectF ZTHUDSearchFieldCell::cancelRect(const QRectF& f) const {
    const qreal w = mRightSearchCancelImage.size().width();
    return QRectF(f.right() - w, f.y(), w, f.height());
}

void ZTHUDSearchFieldCell::drawWithFrame(Canvas& canvas, const QRectF& f, const TextField&) const {
    const QSizeF ls = mLeftSearchCapImage.size(), rs = mRightSearchCapImage.size();
    // The middle begins one point inside the left cap and is two points wider than the gap,
    // overlapping each cap by a point so no seam shows.
    const qreal m = f.width() - (ls.width() + rs.width()) + 2.0;
    const qreal middleX = ls.width() - 1.0;
    // Caps at their own size, aligned left and right and centred vertically.
    canvas.drawImage(mLeftSearchCapImage, QRectF(f.x(), f.y() + (f.height() - ls.height()) / 2, ls.width(), ls.height()));
    if (m > 0) canvas.drawImage(mMiddleSearchImage, QRectF(middleX, 0, m, f.height()));
    const Image& right = !mIsSearchMode ? mRightSearchCapImage
                                        : (mClickCancel ? mRightSearchCancelImage : mRightSearchCancelClickImage);
    const QSizeF r = right.size();
    canvas.drawImage(right, QRectF(f.right() - r.width(), f.y() + (f.height() - r.height()) / 2, r.width(), r.height()));
}

FieldEditorColors ZTHUDSearchFieldCell::fieldEditorColors() const {
    FieldEditorColors c;
    c.drawsBackground = false;
    c.insertionPoint = Qt::white;
    c.selectedTextBackground = Colors::calibrated(0.6, 0.71, 0.85);
    return c;
}

ZTHUDSearchField::ZTHUDSearchField(QWidget* parent) : TextField(std::make_unique<ZTHUDSearchFieldCell>(), parent) {
    // With tracking off, move events arrive only while a button is held, which is all the cancel
    // tracking needs.
    setMouseTracking(false);
}

void ZTHUDSearchField::mousePressEvent(QMouseEvent* event) {
    // A press on the cancel area counts only in search mode and is not passed on, so the editor
    // neither moves the caret nor starts a selection.
    if (event->button() == Qt::LeftButton && isSearchMode() && searchCell()->cancelRect(QRectF(rect())).contains(event->position())) {
        m_trackingCancel = true;
        searchCell()->setClickCancel(true);
        update();
        return;
    }
    TextField::mousePressEvent(event);
}

void ZTHUDSearchField::mouseMoveEvent(QMouseEvent* event) {
    if (m_trackingCancel) {
        // The pressed look follows the pointer in and out of the cancel area while the button
        // stays down.
        searchCell()->setClickCancel(searchCell()->cancelRect(QRectF(rect())).contains(event->position()));
        update();
        return;
    }
    TextField::mouseMoveEvent(event);
}

void ZTHUDSearchField::mouseReleaseEvent(QMouseEvent* event) {
    // Releases that did not start on the cancel area go to the normal field handling.
    if (!m_trackingCancel) return TextField::mouseReleaseEvent(event);
    m_trackingCancel = false;
    searchCell()->setClickCancel(false);
    update();
    // Clearing tells the owner through textChanged; it then leaves search mode.
    if (searchCell()->cancelRect(QRectF(rect())).contains(event->position())) clear();
}

QRectF ZTProSearchFieldCell::textRect(const QRectF& f, const TextField&) const {
    // Example: a 100×20 frame at the origin gives text at x 6, y 2, 88 wide and 17 high.
    return QRectF(f.x() + 6.0, f.y() + 2.0, f.width() - 12.0, f.height() - 3.0);
}

void ZTProSearchFieldCell::drawWithFrame(Canvas& canvas, const QRectF& f, const TextField&) const {
    // The frame is filled first, so the corners outside the rounded plate show that colour.
    canvas.fillRect(f, QColor(Qt::yellow));
    BezierPathAdditions::fillRoundRectInRect(canvas, QRectF(f.x() + 1.5, f.y() + 2.0, f.width() - 3.0, f.height() - 3.0), 5.5,
                                             Colors::device(0.87, 0.87, 0.87));
}

FieldEditorColors ZTProSearchFieldCell::fieldEditorColors() const {
    FieldEditorColors c;
    c.insertionPoint = Qt::black;
    c.selectedTextBackground = Colors::calibrated(0.59, 0.62, 0.66);
    return c;
}

ZTProSearchField::ZTProSearchField(QWidget* parent) : TextField(std::make_unique<ZTProSearchFieldCell>(), parent) {}
