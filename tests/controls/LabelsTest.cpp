/*
 * Checks label cells by counting pixels that differ from a known ground. ZTProHUDTextFieldCell
 * shows at most its first two lines, joined by a space. ZTHightlightTextCell draws a given image
 * behind its text, and ZTProCustomTextFieldCell a grey plate. ZTEmbossedTextField draws nothing
 * until it has text. The two text views start with set flags and colours.
 */
#include "tests/controls/ControlImages.h"
#include "controls/Labels.h"

#include <gtest/gtest.h>

namespace {
// Counts pixels of r that differ exactly from ground. QRect's right() is left + width - 1, so
// QRect(2, 2, 190, 12) covers x 2 to 191.
int ink(const QImage& img, const QRect& r, const QColor& ground) {
    int n = 0;
    for (int x = r.left(); x <= r.right(); ++x)
        for (int y = r.top(); y <= r.bottom(); ++y) n += img.pixelColor(x, y) != ground;
    return n;
}
}  // namespace

TEST(Labels, TwoLineLabelJoinsTheFirstTwoLines) {
    struct Case {
        const char* in;
        const char* shown;
    };
    // Three lines keep only the first two. A lone newline gives " ", the join of two empty lines.
    for (const Case& c : {Case{"one", "one"}, Case{"one\ntwo", "one two"}, Case{"one\ntwo\nthree", "one two"}, Case{"", ""},
                          Case{"\n", " "}})
        EXPECT_EQ(ZTProHUDTextFieldCell::shownText(QString::fromUtf8(c.in)), QString::fromUtf8(c.shown)) << c.in;
    TextField label(std::make_unique<ZTProHUDTextFieldCell>(), nullptr);
    label.resize(200, 16);
    label.setText(QStringLiteral("<b>Movie</b>\nsecond\nthird"));
    QImage img(200, 16, QImage::Format_RGB32);
    img.fill(Qt::black);
    label.render(&img);
    EXPECT_GT(ink(img, QRect(2, 2, 190, 12), Qt::black), 20);
}

TEST(Labels, ImageBackedPlateAndEmbossedLooks) {
    SolidImages images;
    images.add(QStringLiteral("bg"), 4, 4, QColor(0, 0, 180));
    TextField hl(std::make_unique<ZTHightlightTextCell>(), nullptr);
    hl.resize(60, 20);
    const QImage none = renderOnWhite(hl);
    EXPECT_TRUE(near(none, 30, 10, QColor(255, 255, 255)));
    // With no image the centre is white. After setImage even the point (2, 2) takes the image's
    // blue.
    static_cast<ZTHightlightTextCell*>(hl.cell())->setImage(NamedImage::image(QStringLiteral("bg")));
    EXPECT_TRUE(near(renderOnWhite(hl), 2, 2, QColor(0, 0, 180)));
    hl.setText(QStringLiteral("42"));
    // Text ink is counted against the image's blue, not against white.
    EXPECT_GT(ink(renderOnWhite(hl), QRect(20, 4, 20, 15), QColor(0, 0, 180)), 5);

    TextField plate(std::make_unique<ZTProCustomTextFieldCell>(), nullptr);
    plate.resize(60, 20);
    const QImage p = renderOnWhite(plate);
    // The plate fills the middle with (222, 222, 222), within 2, while row 1 stays white.
    EXPECT_TRUE(near(p, 30, 10, QColor(222, 222, 222), 2));
    EXPECT_TRUE(near(p, 30, 1, QColor(255, 255, 255)));

    ZTEmbossedTextField emb;
    emb.resize(80, 20);
    EXPECT_EQ(ink(renderOnWhite(emb), QRect(0, 0, 80, 20), Qt::white), 0);
    emb.setStringValue(QStringLiteral("Chapters"));
    EXPECT_GT(ink(renderOnWhite(emb), QRect(0, 0, 80, 20), Qt::white), 20);
}

TEST(Labels, TextViewsAreSetUp) {
    ZTProHUDTextView hud;
    EXPECT_FALSE(hud.isReadOnly());
    EXPECT_FALSE(hud.acceptRichText());
    EXPECT_EQ(hud.palette().color(QPalette::Text), QColor(Qt::white));
    EXPECT_TRUE(hud.toPlainText().isEmpty());
    ZTProStdTextView std;
    std.setReadOnly(true);
    // commonInit after setReadOnly(true) must keep read-only and set the base colour to 0.77 grey.
    std.commonInit();
    EXPECT_TRUE(std.isReadOnly());  // kept as it was
    EXPECT_EQ(std.palette().color(QPalette::Base), QColor::fromRgbF(0.77f, 0.77f, 0.77f));
}
