// The movie row's description box: the hovered check box's description in plain text,
// inside a border of the check boxes' title colour in every theme.
#include "trailer/MovieTrailerWebItem.h"
#include "tests/trailer/TrailerFixtures.h"
#include "trailer/TrailerFolder.h"
#include "utilities/ZTWebElements.h"
#include "controls/ZTProCheckboxButton.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(WebItemDescription, BoxBorderTakesTheCheckBoxesTitleColourInEveryTheme) {
    QTemporaryDir dir;
    ZTItem item = TrailerFixtures::trailerItem(dir.path(), dir.path() + "/movie.mov");
    TrailerFolder folder(item);
    for (int t = 0; t < kZTWebThemeCount; ++t) {
        SCOPED_TRACE(t);
        Value movie = ZTMovieBoxElement(t);
        MovieTrailerWebItem row(movie, &folder);
        row.resize(700, row.sizeHint().height());
        row.show();
        auto* box = row.findChild<ZTDescriptionBox*>(QStringLiteral("webItemDescriptionBox"));
        ASSERT_NE(box, nullptr);
        auto* check = row.findChild<ZTProCheckboxButton*>(QStringLiteral("webItemCheckbox_protectmovie"));
        ASSERT_NE(check, nullptr);
        // The colour set last is the HUD one: its red, green and blue at alpha 0.5.
        QColor want = check->HUDTextColor().toRgb();
        want.setAlphaF(0.5f);
        EXPECT_EQ(box->borderColor().rgb(), want.rgb());
        EXPECT_NEAR(box->borderColor().alpha(), 128, 1);
        EXPECT_TRUE(box->isHidden());
        EXPECT_EQ(box->field()->textFormat(), Qt::PlainText);
    }
}

}  // namespace
