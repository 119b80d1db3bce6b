// The badge that marks a picture 1280 pixels wide or more reads "HD": white letters on a
// dark, framed plate in the top part of its square, the rest left clear over the picture.
#include "platform/graphics/NamedImage.h"

#include <QImage>

#include <gtest/gtest.h>

TEST(HDMarkerPicture, ShowsHDLettersOnADarkPlateAndLeavesThePictureClear) {
    const Image marker = NamedImage::image(QStringLiteral("hd_marker"));
    ASSERT_EQ(marker.size(), QSizeF(128, 128));
    const QImage px = marker.toImage(QSize(128, 128)).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(px.isNull());
    struct Spot {
        const char* what;
        int x, y;
        enum { White, DarkPlate, Clear } look;
    };
    for (const Spot& s : {Spot{"left stem of the H", 34, 25, Spot::White}, Spot{"bar of the H", 45, 38, Spot::White},
                          Spot{"right stem of the H", 57, 50, Spot::White}, Spot{"stem of the D", 72, 38, Spot::White},
                          Spot{"inside the D", 82, 38, Spot::DarkPlate}, Spot{"above the H's bar", 45, 26, Spot::DarkPlate},
                          Spot{"below the plate", 64, 100, Spot::Clear}, Spot{"left of the plate", 8, 38, Spot::Clear}}) {
        SCOPED_TRACE(s.what);
        const QRgb c = px.pixel(s.x, s.y);
        switch (s.look) {
        case Spot::White: EXPECT_GE(qGray(c), 240); EXPECT_EQ(qAlpha(c), 255); break;
        case Spot::DarkPlate: EXPECT_LE(qGray(c), 80); EXPECT_GE(qAlpha(c), 100); break;
        case Spot::Clear: EXPECT_EQ(qAlpha(c), 0); break;
        }
    }
}
