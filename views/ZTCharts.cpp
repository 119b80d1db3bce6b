/*
 * Two chart widgets that turn data into cached geometry whenever the data or the size changes, and
 * only draw that cache when painting. The pie chart turns its values into one closed path and one
 * label position per segment, and hit-tests clicks against those paths to change the selection.
 * The bar graph turns a total time, a selected time and a list of items into a bar length, divider
 * x positions and one pixel range per item. A click on an item's range highlights it and opens a
 * pop-over. The pop-over's thumbnail is decoded on a worker thread and filled in when it arrives.
 */
#include "views/ZTCharts.h"

#include "platform/graphics/BezierPathAdditions.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Gradient.h"
#include "platform/NotificationCenter.h"
#include "platform/graphics/Text.h"
#include "platform/SafeImageReader.h"
#include "platform/WorkerCall.h"
#include "utilities/ZTFunctions.h"
#include "views/ZTProToolTipWindow.h"
#include "views/ZTScroller.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

using namespace Colors;

// ---- ZTPieChartView -------------------------------------------------------------

namespace {
// One text style for measuring and drawing pie labels, so the white backing box painted behind a
// label has the size of the drawn text.
TextAttributes labelAttributes() {
    TextAttributes a;
    a.font = Fonts::system(12);
    a.color = black();
    a.lineBreak = LineBreakMode::Clipping;
    a.alignment = TextAlignment::Left;
    return a;
}
}

ZTPieChartView::ZTPieChartView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::ClickFocus);
}

// Entry k always comes from the 4k-th to (4k+3)-th draws of the generator, because the vector only
// grows in index order. An index therefore gets the same colour whatever order indexes are asked
// in. Each component lies in [0, 0.999].
QColor ZTPieChartView::colorForIndex(unsigned index) {
    // One sequence for the whole program, from a fixed seed: the same colours on
    // every run and in every chart.
    static std::vector<QColor> colorsArray;
    static std::mt19937 generator(1u);
    while (colorsArray.size() <= index) {
        auto component = [] { return double(generator() % 1000) / 1000.0; };
        const double r = component(), g = component(), b = component(), a = component();
        colorsArray.push_back(rgb(r, g, b, a));
    }
    return colorsArray[index];
}

// Names and values always emit and rebuild, even when unchanged; selection and rotation below skip
// equal values.
void ZTPieChartView::setSegmentNamesArray(const QStringList& names) {
    mSegmentNamesArray = names;
    emit segmentNamesArrayChanged();
    generateDrawingInformation();
    update();
}

void ZTPieChartView::setSegmentValuesArray(const std::vector<double>& values) {
    mSegmentValuesArray = values;
    emit segmentValuesArrayChanged();
    generateDrawingInformation();
    update();
}

void ZTPieChartView::setSelectionIndexes(const std::set<int>& indexes) {
    if (indexes == mSelectionIndexes) return;
    mSelectionIndexes = indexes;
    emit selectionIndexesChanged();
    generateDrawingInformation();
    update();
}

void ZTPieChartView::setRotationAmount(double degrees) {
    if (degrees == mRotationAmount) return;
    mRotationAmount = degrees;
    emit rotationAmountChanged();
    generateDrawingInformation();
    update();
}

void ZTPieChartView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    generateDrawingInformation();
}

// Rebuilds every segment path and label from the values, the rotation and the current size. With
// no values, or a sum of zero or non-finite, it leaves both caches empty, so nothing is drawn or
// hit.
void ZTPieChartView::generateDrawingInformation() {
    mSegmentPathsArray.clear();
    mSegmentTextsArray.clear();
    if (mSegmentValuesArray.empty()) return;
    double sum = 0;
    for (double v : mSegmentValuesArray) sum += std::isfinite(v) ? v : 0.0;
    if (sum == 0 || !std::isfinite(sum)) return;
    const QRectF bounds(0, 0, width(), height());
    QRectF pie = bounds.adjusted(20, 20, -20, -20);
    const qreal side = std::max<qreal>(0, std::min(pie.width(), pie.height()));
    // The pie is the largest centred square inside a 20-point margin, clamped to zero on views
    // smaller than 40 points.
    pie = QRectF(pie.center().x() - side / 2, pie.center().y() - side / 2, side, side);
    const qreal r = side / 2;
    const QPointF c = pie.center();
    const qreal halfW = bounds.width() / 2, halfH = bounds.height() / 2;
    // The four quadrants of the whole view decide on which side of its segment a label is put.
    const QRectF topLeft(0, 0, halfW, halfH), bottomLeft(0, halfH, halfW, halfH), topRight(halfW, 0, halfW, halfH),
        bottomRight(halfW, halfH, halfW, halfH);
    // Degrees per unit of value, capped at 360. Values {1, 3} give 90 per unit and sweeps of 90
    // and 270. Values {0.25, 0.25} hit the cap and fill only half the pie.
    const double perUnit = std::min(360.0 / sum, 360.0);
    const TextAttributes attrs = labelAttributes();
    double a = mRotationAmount;
    for (size_t i = 0; i < mSegmentValuesArray.size(); ++i) {
        const double v = std::isfinite(mSegmentValuesArray[i]) ? mSegmentValuesArray[i] : 0.0;
        // e is the end angle, s the sweep and m the mid angle. The arc is built in two halves so
        // that p becomes the rim point at mid-sweep, which anchors both the pull-out and the
        // label.
        const double e = a + v * perUnit, s = e - a, m = a + s / 2;
        QPainterPath path;
        path.moveTo(c);
        ZTScroller::appendArc(path, c, r, a, m, false);
        QPointF p = path.currentPosition();
        ZTScroller::appendArc(path, c, r, m, e, false);
        path.closeSubpath();
        if (!mSelectionIndexes.empty() && mSelectionIndexes.count(int(i))) {
            // Pulled out along the middle angle; a thin segment moves further. A
            // segment without sweep (or a pie without radius) has no direction to go.
            if (s != 0 && r > 0) {
                // The offset has length r·f = 5r/s + 5. With r = 100 and a 90-degree segment that
                // is about 10.6 points; a 10-degree segment moves 55.
                const double f = 5 / s + 5 / r;
                const QPointF d((p.x() - c.x()) * f, (p.y() - c.y()) * f);
                path.translate(d);
                p += d;
            }
        }
        const QString name = int(i) < mSegmentNamesArray.size() ? mSegmentNamesArray.at(int(i)) : QString();
        const QSizeF t = textSize(name, attrs);
        QPointF at = p;
        // Quadrants are half-open, so a point exactly on the view's right or bottom edge matches
        // none and its label stays at p.
        auto in = [&](const QRectF& q) { return p.x() >= q.left() && p.x() < q.right() && p.y() >= q.top() && p.y() < q.bottom(); };
        if (in(topLeft)) at += QPointF(-t.width() - 5, -t.height() - 5);
        else if (in(topRight)) at += QPointF(5, -t.height() - 5);
        else if (in(bottomLeft)) at += QPointF(-t.width() - 5, 5);
        else if (in(bottomRight)) at += QPointF(5, 5);
        // Clamps the label into the view, left and top last, so an over-wide label keeps its start
        // visible.
        at.setX(std::max(at.x(), 0.0));
        if (at.x() + t.width() > bounds.right()) at.setX(bounds.right() - t.width());
        at.setY(std::max(at.y(), 0.0));
        if (at.y() + t.height() > bounds.bottom()) at.setY(bounds.bottom() - t.height());
        mSegmentPathsArray.push_back(path);
        mSegmentTextsArray.push_back({name, at});
        a = e;
    }
}

// Segments are tested in order; where pull-outs overlap, the lower index wins.
int ZTPieChartView::objectIndexForPoint(const QPointF& point) const {
    for (size_t i = 0; i < mSegmentPathsArray.size(); ++i)
        if (mSegmentPathsArray[i].contains(point)) return int(i);
    return -1;
}

void ZTPieChartView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    for (size_t i = 0; i < mSegmentPathsArray.size(); ++i) {
        // Selected segments are filled blue instead of their palette colour.
        p.fillPath(mSegmentPathsArray[i], mSelectionIndexes.count(int(i)) ? QColor(Qt::blue) : colorForIndex(unsigned(i)));
        p.strokePath(mSegmentPathsArray[i], QPen(Qt::black, 2));
    }
    Canvas c(p, this, true);
    const TextAttributes attrs = labelAttributes();
    for (const Label& l : mSegmentTextsArray) {
        if (l.text.isEmpty()) continue;
        // A white box under each label keeps it readable over segment colours and outlines.
        p.fillRect(QRectF(l.point, textSize(l.text, attrs)), Qt::white);
        c.drawText(l.text, l.point, attrs);
    }
}

// Ctrl toggles the clicked segment. Shift adds the range from the clicked index to the largest
// selected index. A plain click selects just the clicked segment, or clears everything when it
// misses. Ctrl or Shift clicks that miss leave the selection unchanged.
void ZTPieChartView::mouseReleaseEvent(QMouseEvent* event) {
    const int i = objectIndexForPoint(event->position());
    std::set<int> selection = mSelectionIndexes;
    const auto mods = event->modifiers();
    if (mods & Qt::ControlModifier) {
        if (i >= 0 && !selection.erase(i)) selection.insert(i);
    } else if (mods & Qt::ShiftModifier) {
        if (i >= 0) {
            if (selection.empty()) {
                selection.insert(i);
            } else {
                // The anchor is the highest selected index, not the last clicked one. With {2, 7},
                // shift-clicking 4 adds 4 through 7.
                const int last = *selection.rbegin();
                for (int k = std::min(i, last); k <= std::max(i, last); ++k) selection.insert(k);
            }
        }
    } else {
        selection.clear();
        if (i != -1) selection.insert(i);
    }
    setSelectionIndexes(selection);
}

// ---- ZTBarGraphView -------------------------------------------------------------

namespace {
struct BarGradients {
    QColor topStart, topEnd, bottomStart, bottomEnd;
};
// Blue colours when the window is key, grey otherwise. The grey set also paints the highlighted
// item.
BarGradients progressGradients(bool main) {
    if (main) return {rgb(0.29, 0.42, 0.56), rgb(0.13, 0.39, 0.68), rgb(0.0, 0.27, 0.61), rgb(0.0, 0.14, 0.31)};
    return {rgb(0.49, 0.51, 0.54), rgb(0.45, 0.50, 0.55), rgb(0.35, 0.40, 0.46), rgb(0.20, 0.22, 0.24)};
}
const QString kGradientMouseDown = QStringLiteral("ZTCUSTOMGRADIENTMOUSEDOWN");
}

ZTBarGraphView::ZTBarGraphView(QWidget* parent)
    : QWidget(parent), mBottomDividerImg(NamedImage::image(QStringLiteral("graph_bottom_div"))) {
    // When this notification arrives, the highlight and pop-over are dropped and the bar
    // repainted.
    m_observer = NotificationCenter::defaultCenter().addObserver(this, kGradientMouseDown, [this](const Notification&) {
        clearHighlight();
        hideTooltipWindow();
        update();
    });
    auto makeLabel = [this](const QColor& colour, Qt::Alignment alignment) {
        auto* l = new QLabel(this);
        l->setTextFormat(Qt::PlainText);
        QFont f(QStringLiteral("Helvetica"));
        f.setBold(true);
        l->setFont(Fonts::sized(f, 11));
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, colour);
        l->setPalette(pal);
        l->setAlignment(alignment);
        // Labels let clicks through to mousePressEvent.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        return l;
    };
    for (QLabel*& l : mTimeFields) l = makeLabel(rgb(0.33, 0.33, 0.33), Qt::AlignCenter);
    mTotalTimeField = makeLabel(rgb(0.83, 0.83, 0.83), Qt::AlignRight | Qt::AlignVCenter);
    // Starts from an empty state, so labels and caches exist before any data comes.
    setDuration(0, 0, {});
}

ZTBarGraphView::~ZTBarGraphView() {
    // The observer captures this, so it must be removed before the object is gone.
    NotificationCenter::defaultCenter().removeObserver(m_observer);
    hideTooltipWindow();
}

void ZTBarGraphView::setDuration(double total, double selected, const std::vector<ZTBarGraphItem>& items) {
    mDuration = total;
    mDurationOfSelected = selected;
    mItems = items;
    // Ranges are rebuilt by layoutBar, so an old highlight index could point at another or a
    // missing item.
    clearHighlight();
    hideTooltipWindow();
    layoutBar();
    update();
}

QString ZTBarGraphView::totalTimeText() const {
    return ZTConvertSecsToString(float(mDuration));
}

void ZTBarGraphView::clearHighlight() {
    mDrawSelectionPart = false;
    mDrawSelectionRect = QRectF();
    mDrawSelectionIndex = -1;
}

QRectF ZTBarGraphView::barRect() const {
    // The track, in drawing coordinates (y up): the bottom 11 points stay free.
    QRectF r(0, 11, width(), height() - 11);
    // Zero, negative or non-finite durations give an empty rect, which stops layout and bar
    // drawing.
    const bool valid = mDuration > 0 && mDurationOfSelected > 0 && std::isfinite(mDuration) && std::isfinite(mDurationOfSelected);
    if (!valid) return QRectF();
    // The bar's length comes from the whole width, whatever part is being repainted.
    double s = width() * std::min(mDurationOfSelected / mDuration, 1.0);
    // The inset is added only when the bar is not already near full width.
    if (width() - 2 > s) s += 6.5;
    r.setWidth(s);
    return r;
}

void ZTBarGraphView::layoutBar() {
    // Labels: the total at the right end of the track, each mark's time under it.
    mTotalTimeField->setText(totalTimeText());
    mTotalTimeField->setGeometry(std::max(0, width() - 110), 0, 100, std::max(0, height() - 11));
    const QStringList texts = markTexts();
    const std::vector<double> marks = markPositions();
    for (int i = 0; i < 3; ++i) {
        mTimeFields[i]->setText(texts.value(i));
        const int w = 60;
        const double t = i < int(marks.size()) ? marks[size_t(i)] : -1000;
        // The label's left edge is int(t + 12) − 30, so its centre sits 12 points right of the
        // mark. A missing mark uses t = −1000, which moves its label out of sight.
        mTimeFields[i]->setGeometry(int(t + 27 - w / 4.0) - w / 2, std::max(0, height() - 11), w, 11);
    }
    mRangeArray.clear();
    mDividerXs.clear();
    const QRectF r = barRect();
    if (r.isEmpty()) return;
    const QRectF p = progressBarInBound(r);
    // x starts at the bar's inner inset and advances in proportion to each item's share of the
    // selected time.
    double x = 6.5;
    int previousEnd = 6;
    for (const ZTBarGraphItem& item : mItems) {
        x += (std::isfinite(item.duration) ? item.duration : 0.0) * p.width() / mDurationOfSelected;
        const int xi = int(std::floor(x));
        mDividerXs.push_back(x);
        // Each range runs from the pixel after the previous divider to the floor of this divider.
        // With inner width 200, selected 100 and items 30 and 70, the dividers fall at 66.5 and
        // 206.5, and the ranges are (6, 60) and (67, 139).
        mRangeArray.emplace_back(previousEnd, xi - previousEnd);
        previousEnd = xi + 1;
    }
}

std::vector<double> ZTBarGraphView::markPositions() const {
    const double w = width();
    // For width 400 the marks are at 101, 203 and 306. Marks at or beyond the width are dropped.
    const double t1 = w / 4 + 1, t2 = t1 + w / 4 + 2, t3 = t2 + w / 4 + 3;
    std::vector<double> out;
    for (double t : {t1, t2, t3})
        if (w > t) out.push_back(t);
    return out;
}

QStringList ZTBarGraphView::markTexts() const {
    QStringList texts;
    const double w = width();
    // A mark shows the time at its share of the full width. Labels stay empty at widths of 295 or
    // less, the same limit paintEvent uses for the mark images.
    for (double t : markPositions())
        texts << (w > 295 ? ZTConvertSecsToString(float(mDuration > 0 ? t * mDuration / w : 0.0)) : QString());
    while (texts.size() < 3) texts << QString();
    return texts;
}

void ZTBarGraphView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    hideTooltipWindow();
    layoutBar();
}

void ZTBarGraphView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Canvas c(painter, this, false);
    painter.setRenderHint(QPainter::Antialiasing);
    // The track is drawn whenever the view has room, even with no valid durations.
    const QRectF track(0, 11, width(), height() - 11);
    if (track.height() > 0 && track.width() > 0) {
        BezierPathAdditions::fillRoundRectInRect(c, track, 7, white(0.15));
        BezierPathAdditions::fillRoundRectInRect(c, bgRectInBound(track), 7, white(0.06));
    }
    const QRectF r = barRect();
    if (!r.isEmpty()) {
        BezierPathAdditions::fillRoundRectInRect(c, progrssBgInBound(r), 3, whiteColor());
        const QRectF p = progressBarInBound(r);
        const BarGradients g = progressGradients(isInKeyWindow(this));
        Gradient(g.topStart, g.topEnd).drawInRect(c, QRectF(p.x(), p.y() + p.height() / 2, p.width(), p.height() / 2), 270);
        Gradient(g.bottomStart, g.bottomEnd).drawInRect(c, QRectF(p.x(), p.y(), p.width(), p.height() / 2 + 1), 270);
        // Dividers are one-point white lines at the same x values that ended the ranges.
        for (double x : mDividerXs) c.rectFill(QRectF(x, 17, 1, p.height()), whiteColor());
        if (mDrawSelectionPart && mDrawSelectionIndex >= 0) {
            // Only x and width come from the stored rect; y and height follow the current bar.
            const QRectF s(mDrawSelectionRect.x(), p.y(), mDrawSelectionRect.width(), p.height());
            const BarGradients sel = progressGradients(false);
            Gradient(sel.topStart, sel.topEnd).drawInRect(c, QRectF(s.x(), s.y() + s.height() / 2, s.width(), s.height() / 2), 270);
            Gradient(sel.bottomStart, sel.bottomEnd).drawInRect(c, QRectF(s.x(), s.y(), s.width(), s.height() / 2 + 1), 270);
        }
    }
    // Mark images appear only where markTexts gives text.
    if (width() > 295)
        for (double t : markPositions())
            c.drawImage(mBottomDividerImg, QPointF(t - mBottomDividerImg.size().width() / 2, 3));
}

void ZTBarGraphView::mousePressEvent(QMouseEvent* event) {
    const int x = int(std::floor(event->position().x()));
    int found = -1;
    // Both ends are inclusive, so a divider pixel can match the range that ends there.
    for (size_t i = 0; i < mRangeArray.size(); ++i)
        if (mRangeArray[i].first <= x && x <= mRangeArray[i].first + mRangeArray[i].second) {
            found = int(i);
            break;
        }
    mDrawSelectionPart = true;
    // Zero-length ranges from very short items cannot be highlighted. The old pop-over is hidden
    // first, because showTooltipWindow does nothing while one exists.
    if (found >= 0 && mRangeArray[size_t(found)].second > 0) {
        mDrawSelectionIndex = found;
        mDrawSelectionRect = QRectF(mRangeArray[size_t(found)].first, 0, mRangeArray[size_t(found)].second, 0);
        hideTooltipWindow();
        // Opened here, from the click, never from painting.
        showTooltipWindow(event->position().toPoint());
    } else {
        clearHighlight();
        hideTooltipWindow();
    }
    update();
}

void ZTBarGraphView::enterEvent(QEnterEvent* event) {
    clearHighlight();
    QWidget::enterEvent(event);
}

void ZTBarGraphView::leaveEvent(QEvent* event) {
    clearHighlight();
    QWidget::leaveEvent(event);
}

void ZTBarGraphView::showTooltipWindow(const QPoint& mouse) {
    // Does nothing while a pop-over is open or without a valid highlighted item.
    if (mTooltipWindow || mDrawSelectionIndex < 0 || size_t(mDrawSelectionIndex) >= mItems.size()) return;
    const ZTBarGraphItem& item = mItems[size_t(mDrawSelectionIndex)];
    auto* panel = new QWidget;
    auto* grid = new QGridLayout(panel);
    auto* image = new QLabel;
    image->setFixedSize(90, 90);
    image->setAlignment(Qt::AlignCenter);
    if (!item.thumbPath.isEmpty()) {
        // The thumbnail's file may lie on a drive that stopped answering: it is read on a
        // worker and shown when it comes, unless the pop-over has gone by then.
        const QString path = item.thumbPath;
        Workers::runThen<QImage>(
            image,
            [path] {
                SafeImageReader reader(path);
                reader.setAutoTransform(true);
                const QSize size = reader.size();
                // Images with an invalid size, or over 50 million pixels, are skipped before
                // decoding, and the image slot stays blank.
                if (!size.isValid() || qint64(size.width()) * size.height() > 50'000'000) return QImage();
                const QImage thumb = reader.read();
                return thumb.isNull() ? thumb : thumb.scaled(90, 90, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            },
            [image](QImage thumb) {
                if (!thumb.isNull()) image->setPixmap(QPixmap::fromImage(thumb));
            });
    }
    auto label = [](const QString& text, const QColor& colour) {
        auto* l = new QLabel(text);
        l->setTextFormat(Qt::PlainText);
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, colour);
        l->setPalette(pal);
        return l;
    };
    grid->addWidget(image, 0, 0, 3, 1);
    grid->addWidget(label(item.itemName, whiteColor()), 0, 1);
    grid->addWidget(label(item.timeAsString, rgb(0.49, 0.49, 0.49)), 1, 1);
    grid->addWidget(label(item.sizes, rgb(0.49, 0.49, 0.49)), 2, 1);
    panel->adjustSize();
    QWidget* win = window();
    // The pop-over points at the click's x and 9 points below the view's vertical middle, in
    // window coordinates.
    const QPoint anchor(mapTo(win, mouse).x(), mapTo(win, QPoint(0, height() / 2)).y() + 9);
    mTooltipWindow = ZTProToolTipWindow::create(panel, anchor, win, 1, 0.0);
    // If no window could be created, the pointer stays empty, so a later click can try again.
    if (!mTooltipWindow) return;
    mTooltipWindow->setViewMargin(3);
    mTooltipWindow->setBorderWidth(1.5);
    mTooltipWindow->setArrowBaseWidth(15);
    mTooltipWindow->setArrowHeight(10);
    mTooltipWindow->setCornerRadius(9);
    mTooltipWindow->setBorderColor(rgb(0.27, 0.27, 0.27, 0.9));
    mTooltipWindow->setBackgroundColor(rgb(0.06, 0.06, 0.06, 0.9));
    mTooltipWindow->fadeIn();
}

void ZTBarGraphView::hideTooltipWindow() {
    if (!mTooltipWindow) return;
    ZTProToolTipWindow* w = mTooltipWindow;
    // The member is cleared before fading, so showTooltipWindow can open a new pop-over while the
    // old one fades out.
    mTooltipWindow = nullptr;
    w->fadeOut();
}
