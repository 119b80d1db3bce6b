/*
 * Shows up to three pictures as pages. setItemArray picks the side-page width from the item count,
 * deletes and recreates the three ZTImageView children, then lays them out. layoutPages shows the
 * pages the count calls for and gives them absolute paths. It then frames them from the static
 * rectangle functions, which work in y-up drawing space and are converted by toFrame. A mouse
 * press is hit-tested in the same space and stored as the clicked index.
 */
#include "views/ZTPageFlowView.h"

#include "views/ZTImageView.h"

#include <QDir>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace {

// A width of 0 (or no number at all) lays out no pages.
bool isEmptyWidth(double pageWidth) { return pageWidth == 0.0 || !std::isfinite(pageWidth); }

QRectF sized(double x, double y, double w, double h) { return QRectF(x, y, std::max(0.0, w), std::max(0.0, h)); }

// Ten per cent of the height: a 200-high view has 20-point margins above and below the pages.
double margin(const QRectF& b) { return b.height() * 10.0 / 100.0; }

// Drawing coordinates (y up) to the widget's (y down).
QRect toFrame(const QRectF& r, double viewHeight) {
    // Flips y: a rectangle at y 30, 100 high, in a view 200 high starts 70 from the widget's top.
    return QRectF(r.x(), viewHeight - r.y() - r.height(), r.width(), r.height()).toRect();
}

}  // namespace

ZTPageFlowView::ZTPageFlowView(QWidget* parent) : QWidget(parent) {
    // Placeholders until an owner gives the pages something to show.
    setItemArray({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
}

ZTPageFlowView::~ZTPageFlowView() { removeImageViewsFromSuper(); }

QRectF ZTPageFlowView::pageLeftRect(const QRectF& b, double P) {
    if (isEmptyWidth(P)) return QRectF();
    const double m = margin(b);
    // y is the margin itself, not offset by bounds.y(). For 300 × 200 at 33 per cent: margin 20,
    // width 99 − 1 − 2 = 96, giving (1, 20, 96, 160).
    return sized(b.x() + 1.0, m, (P * b.width() / 100.0 - 1.0) - 2.0, b.height() - 2.0 * m);
}

QRectF ZTPageFlowView::pageRightRect(const QRectF& b, double P) {
    if (isEmptyWidth(P)) return QRectF();
    const double m = margin(b);
    const double pw = P * b.width() / 100.0 - 1.0;
    // Mirrors the left page: same case, pw = 98, giving (203, 20, 96, 160), whose right edge is at
    // 299.
    return sized(b.x() + (b.width() - pw) + 1.0, m, pw - 2.0, b.height() - 2.0 * m);
}

QRectF ZTPageFlowView::pageCenterRect(const QRectF& b, double P) {
    if (isEmptyWidth(P)) return QRectF();
    const QRectF L = pageLeftRect(b, P), R = pageRightRect(b, P);
    double w = b.width();
    // At 33: w = 300 − 192 − 14 = 94 from x 103, leaving a 7-point gap to each side page. At 50,
    // the centre runs from L.width + 7 to the right edge and lies over the right page. Any other
    // width gives the full bounds width.
    if (P == 50.0)
        w = b.width() - L.width() - 7.0;
    else if (P == 33.0)
        w = b.width() - (L.width() + R.width()) - 14.0;
    return sized(b.x() + L.width() + 7.0, margin(b), w, L.height());
}

QRectF ZTPageFlowView::pageTopRect(const QRectF& b, double P) {
    if (isEmptyWidth(P)) return QRectF();
    const double m = margin(b);
    // The top and bottom margin strips; the page width only decides whether they are empty.
    return sized(b.x(), b.y() + b.height() - m, b.width(), m);
}

QRectF ZTPageFlowView::pageBottomRect(const QRectF& b, double P) {
    if (isEmptyWidth(P)) return QRectF();
    return sized(b.x(), b.y(), b.width(), margin(b));
}

// Only stored: frames change on the next layoutPages, and setItemArray overwrites the value.
void ZTPageFlowView::setPageWidth(float width) { mPageWidth = width; }

void ZTPageFlowView::setItemArray(const QStringList& items) {
    mItemArray = items;
    const qsizetype n = mItemArray.size();
    // No items gives 0, so every rectangle is empty; two items give 50; one, three or more items
    // give 33.
    mPageWidth = n == 0 ? 0.0f : n == 2 ? 50.0f : 33.0f;
    removeImageViewsFromSuper();
    setupComponents();
    layoutPages();
    update();
}

// Leaves three new, shown views with empty frames and no paths, because layoutPages sets neither
// visibility nor paths for zero items.
void ZTPageFlowView::cleanupPages() { setItemArray({}); }

void ZTPageFlowView::removeImageViewsFromSuper() {
    for (ZTImageView** v : {&mLeftImageView, &mCenterImageView, &mRightImageView}) {
        // Nulled so that setupComponents creates fresh views. A read still running for a deleted
        // view is dropped (see ZTImageView).
        delete *v;
        *v = nullptr;
    }
}

void ZTPageFlowView::setupComponents() {
    const QRectF b = bounds();
    auto make = [&](ZTImageView*& view, const QRectF& frame) {
        if (view) return;
        view = new ZTImageView(this);
        // Clicks are the page flow's to judge, wherever they land.
        view->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A first frame from the current bounds; layoutPages sets the frames again right after.
        view->setGeometry(toFrame(frame, b.height()));
        view->show();
    };
    make(mLeftImageView, pageLeftRect(b));
    make(mCenterImageView, pageCenterRect(b));
    make(mRightImageView, pageRightRect(b));
    // A new item set forgets the previous click.
    mClickedIndex = -1;
}

void ZTPageFlowView::layoutPages() {
    if (!mLeftImageView || !mCenterImageView || !mRightImageView) return;
    const qsizetype n = mItemArray.size();
    if (n == 1) {
        mLeftImageView->hide();
        mCenterImageView->show();
        mRightImageView->hide();
    } else if (n == 2) {
        mLeftImageView->show();
        mCenterImageView->hide();
        mRightImageView->show();
    } else if (n == 3) {
        mLeftImageView->show();
        mCenterImageView->show();
        mRightImageView->show();
    }
    // Zero items, or more than three, leave visibility and paths untouched; only the frames below
    // are updated.
    if (n >= 1 && n <= 3) {
        // Only real files: the placeholders must not pick up a file of that name in
        // whatever folder the program was started from.
        auto pathOf = [&](int i) {
            const QString item = mItemArray.at(i);
            return QDir::isAbsolutePath(item) ? item : QString();
        };
        auto give = [](ZTImageView* view, const QString& path) {
            // setImagePath clears the picture and starts a new read, so giving the same path again
            // on each resize would blank the pages.
            if (view->imagePath() != path) view->setImagePath(path);
        };
        if (n == 1) give(mCenterImageView, pathOf(0));
        if (n == 2) {
            give(mLeftImageView, pathOf(0));
            give(mRightImageView, pathOf(1));
        }
        if (n == 3) {
            give(mLeftImageView, pathOf(0));
            give(mCenterImageView, pathOf(1));
            give(mRightImageView, pathOf(2));
        }
    }
    const QRectF b = bounds();
    mLeftImageView->setGeometry(toFrame(pageLeftRect(b), b.height()));
    mCenterImageView->setGeometry(toFrame(pageCenterRect(b), b.height()));
    mRightImageView->setGeometry(toFrame(pageRightRect(b), b.height()));
}

void ZTPageFlowView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // After the base handler, so width() and height() already have the new size.
    layoutPages();
}

int ZTPageFlowView::pageIndexAt(const QPointF& point) const {
    const QRectF b = bounds();
    // A hidden page takes no clicks: with two items the unseen centre page lies over
    // the right one.
    auto hit = [&](ZTImageView* view, const QRectF& r) { return view && !view->isHidden() && r.contains(point); };
    if (hit(mCenterImageView, pageCenterRect(b))) return 1;
    if (hit(mLeftImageView, pageLeftRect(b))) return 0;
    if (hit(mRightImageView, pageRightRect(b))) return 2;
    return -1;
}

void ZTPageFlowView::mousePressEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    // Converts to y-up space: in a view 200 high, a press at widget y 50 is tested at y 150. A
    // miss stores −1.
    mClickedIndex = pageIndexAt(QPointF(p.x(), height() - p.y()));
    update();
}

// Release does nothing; the index is already set on press.
void ZTPageFlowView::mouseReleaseEvent(QMouseEvent*) {}
