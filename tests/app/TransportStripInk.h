#pragma once
// Whether a time of the player's transport strip is drawn whole: its ink, in a picture of
// the strip, keeps clear of both of its edges (a time squeezed narrower than its digits is
// cut off at both).
#include "controls/ZTProTimeCodeView.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

namespace TransportStripInk {
inline void expectDrawnWhole(ZTProTimeCodeView* time) {
    SCOPED_TRACE(time->objectName().toStdString());
    constexpr QRgb kStripGround = 0x303030;
    const QImage strip = time->parentWidget()->grab().toImage();
    const QRect area = time->geometry();
    int first = -1, last = -1;
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if ((strip.pixel(x, y) & 0xffffff) != kStripGround) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    ASSERT_GE(first, 0) << "nothing drawn";
    EXPECT_GT(first, area.left());
    EXPECT_LT(last, area.right());
}

// The pane's two times, set to their longest (hours, minutes, seconds and frames), each
// drawn whole.
inline void expectTimesDrawnWhole(QWidget* paneView) {
    auto* current = paneView->findChild<ZTProTimeCodeView*>(QStringLiteral("mTimeCodeView"));
    auto* total = paneView->findChild<ZTProTimeCodeView*>(QStringLiteral("mTotalTimeCodeView"));
    ASSERT_TRUE(current && total);
    current->setTimeString(QStringLiteral("00:00:01:15"));
    total->setTimeString(QStringLiteral("-00:00:10:10"));
    QApplication::processEvents();
    for (ZTProTimeCodeView* time : {current, total}) expectDrawnWhole(time);
}
}  // namespace TransportStripInk
