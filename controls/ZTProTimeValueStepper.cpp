/*
 * Turns the stored values into one line of text and paints it, centred, over a background image.
 * Most setters store their value and schedule a repaint; setMinValue, setMaxValue and setFps only
 * store, so their effect shows at the next repaint. paintEvent asks displayString for the text.
 * displayString picks a format by the display type and uses formatedTimeString for every time
 * code.
 */
#include "controls/ZTProTimeValueStepper.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Text.h"
#include "utilities/ZTFunctions.h"

#include <QPainter>

#include <cmath>
#include <limits>

namespace {
// Shown in place of a time code when the time scale is not above 0, and as the open end of a range
// whose value is 0.
const QString kNoTime = QStringLiteral("--:--:--:--");

// Truncates towards zero; values a 64-bit integer cannot hold (and NaN) become 0
// instead of undefined behaviour.
qint64 truncated(double v) {
    // 9.2e18 is just under the largest qint64 (about 9.22e18), so every value that passes converts
    // without overflow; 1e19 or infinity gives 0.
    if (!std::isfinite(v) || std::abs(v) >= 9.2e18) return 0;
    return qint64(v);
}
}  // namespace

ZTProTimeValueStepper::ZTProTimeValueStepper(QWidget* parent) : QWidget(parent) {
    mBgImage = NamedImage::image(QStringLiteral("time_gbg"));
}

void ZTProTimeValueStepper::setDoubleValue(double v) {
    mDoubleValue = v;
    update();
}

void ZTProTimeValueStepper::setAlternateValue(qint64 v) {
    mAlternateValue = v;
    update();
}

void ZTProTimeValueStepper::setDisplayType(int type) {
    mDisplayType = type;
    update();
}

void ZTProTimeValueStepper::setIsReverseMode(bool reverse) {
    mIsReverseMode = reverse;
    update();
}

void ZTProTimeValueStepper::setIsHUDMode(bool hud) {
    mIsHUDMode = hud;
    // The HUD look also changes the background's height in paintEvent (14 instead of the full
    // height) and the text colour.
    mBgImage = NamedImage::image(hud ? QStringLiteral("time_bg") : QStringLiteral("time_gbg"));
    update();
}

QString ZTProTimeValueStepper::formatedTimeString(qint64 value) const {
    // A scale of 0 would divide by zero just below, and a negative one would give meaningless
    // fields.
    if (mTimeScale <= 0) return kNoTime;
    // The sign is handled apart, so the division and remainder work on a non-negative value and
    // the minus goes before the hours.
    const bool negative = value < 0;
    const qint64 v = negative ? -value : value;
    // With scale 600, 30 fps and value 3915: 6 seconds and 315 ticks, 315 × 30 / 600 = 15.75
    // frames, shown as 00:00:06:15.
    const qint64 seconds = v / mTimeScale, ticks = v % mTimeScale;
    const double frames = double(ticks) * mFps / double(mTimeScale);
    const qint64 h = seconds / 3600, m = (seconds % 3600) / 60, s = seconds % 60;
    return QStringLiteral("%1%2:%3:%4:%5")
        .arg(negative ? QStringLiteral("-") : QString(), QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')),
             QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')), QStringLiteral("%1").arg(s, 2, 10, QLatin1Char('0')),
             QStringLiteral("%1").arg(truncated(frames), 2, 10, QLatin1Char('0')));
}

QString ZTProTimeValueStepper::displayString() const {
    const qint64 value = truncated(mDoubleValue);
    switch (mDisplayType) {
    case TimeCode: return formatedTimeString(value);
    case ValueOfMaximum: return QStringLiteral("%1 / %2").arg(QString::number(value), QString::number(truncated(mMaxValue)));
    case Seconds:
        // Any value under 2 (0, 1 and negatives) takes the singular word.
        return QStringLiteral("%1 %2").arg(QString::number(value), ZTLocalizedString(value < 2 ? "Second" : "Seconds"));
    case Minutes: return QStringLiteral("%1 %2").arg(QString::number(value), ZTLocalizedString(value < 2 ? "Min" : "Mins"));
    case Range: {
        // In range mode the alternate value is the open end; mDoubleValue only tells whether that
        // end is set (non-zero) and is not itself shown.
        const QString open = mDoubleValue != 0 ? formatedTimeString(mAlternateValue) : kNoTime;
        // Reverse mode runs from the open end back to the maximum; otherwise the range runs from
        // the minimum forward to the open end.
        if (mIsReverseMode) return QStringLiteral("%1 <- %2").arg(open, formatedTimeString(truncated(mMaxValue)));
        return QStringLiteral("%1 -> %2").arg(formatedTimeString(truncated(mMinValue)), open);
    }
    // An unknown display type gives empty text, so paintEvent draws the background alone.
    default: return {};
    }
}

void ZTProTimeValueStepper::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Canvas canvas(p, this, false);
    const qreal w = width(), h = height();
    // The image is inset 12 on each side; at a width of 24 or less no width is left, so neither
    // background nor text is drawn.
    if (w > 24) canvas.drawImage(mBgImage, QRectF(12, 0, w - 24, mIsHUDMode ? 14 : h));
    const QString text = displayString();
    if (text.isEmpty() || w <= 24) return;
    TextAttributes a;
    a.font = Fonts::boldSystem(9.0);
    a.color = mIsHUDMode ? Qt::white : Qt::black;
    a.alignment = TextAlignment::Center;
    a.lineBreak = LineBreakMode::TruncatingMiddle;
    const qreal th = Fonts::lineHeight(a.font);
    // Centred, one point above the middle.
    canvas.drawText(text, QRectF(12, (h - th) / 2 + 1, w - 24, th), a);
}
