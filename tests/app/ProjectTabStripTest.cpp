// The project pane's tab strip as the user sees it in the main window: the selected
// tab is one light body whatever its place in the strip, and nothing of it spills
// beside it onto the dark strip, where an unselected tab shows its title alone.
#include "tests/app/ProjectPaneFixture.h"

#include "tests/support/MovieFixtures.h"
#include "project/MovieProjectViewController.h"
#include "controls/ZTProHeaderTabButton.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

namespace {
bool light(QRgb c) { return qGray(c) > 150; }
}  // namespace

TEST_F(ProjectPaneTest, TheSelectedTabIsOneLightBodyAndNothingSpillsBesideIt) {
    openLibrary({{"M1", MovieFixtures::movMovie()}});
    MovieProjectViewController* c = openProject(QStringLiteral("M1"));
    ASSERT_NE(c, nullptr);
    using M = MovieProjectViewController;
    for (M::Mode mode : {M::PreviewMode, M::SubtitleMode, M::ChapterMode, M::ExportMode}) {
        SCOPED_TRACE(int(mode));
        ZTProHeaderTabButton* selected = c->tabButton(mode);
        selected->click();
        QApplication::processEvents();
        c->hideSubtitleWindow();
        QWidget* strip = selected->parentWidget();
        const QImage img = strip->grab().toImage();
        const QRect tab = selected->geometry();
        // A row above the title: the tab's own picture, not its text.
        const int y = tab.top() + 3;
        int dark = 0;
        for (int x = tab.left() + 2; x <= tab.right() - 2; ++x) dark += !light(img.pixel(x, y));
        EXPECT_EQ(dark, 0) << "gaps in the selected tab's body";
        for (int x = tab.right() + 2; x <= std::min(tab.right() + 8, img.width() - 1); ++x)
            EXPECT_FALSE(light(img.pixel(x, y))) << "light ink right of the selected tab at " << x - tab.right();
        // Every other tab shows no picture of its own at its edges (the first tab's left edge included).
        for (int m = 0; m < 4; ++m) {
            if (m == int(mode)) continue;
            const QRect other = c->tabButton(M::Mode(m))->geometry();
            for (int x = other.left(); x <= other.left() + 2; ++x)
                EXPECT_FALSE(light(img.pixel(x, y))) << "tab " << m << " column " << x - other.left();
        }
    }
}

// The dividers between unselected tabs: each mode draws one at the right edge of the
// tabs that need it (none beside the selected tab), the first tab's included.
TEST_F(ProjectPaneTest, DividersStandBetweenTheUnselectedTabsOfEveryMode) {
    openLibrary({{"M1", MovieFixtures::movMovie()}});
    MovieProjectViewController* c = openProject(QStringLiteral("M1"));
    ASSERT_NE(c, nullptr);
    using M = MovieProjectViewController;
    struct Case {
        M::Mode mode;
        bool divider[4];
    };
    const Case cases[] = {{M::PreviewMode, {false, true, true, false}},
                          {M::SubtitleMode, {false, false, true, false}},
                          {M::ChapterMode, {true, false, false, false}},
                          {M::ExportMode, {true, true, false, false}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.mode));
        c->tabButton(k.mode)->click();
        QApplication::processEvents();
        c->hideSubtitleWindow();
        for (int m = 0; m < 4; ++m) {
            if (m == int(k.mode)) continue;
            ZTProHeaderTabButton* tab = c->tabButton(M::Mode(m));
            const QImage img = tab->parentWidget()->grab().toImage();
            const QRect g = tab->geometry();
            const QRgb ground = img.pixel(g.left() + 4, g.top() + 3);
            const int y = g.center().y();
            int ink = 0;
            for (int x = g.right() - 1; x <= g.right(); ++x) ink += std::abs(qGray(img.pixel(x, y)) - qGray(ground)) > 40;
            EXPECT_EQ(ink > 0, k.divider[m]) << "tab " << m;
        }
    }
}

