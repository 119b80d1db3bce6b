/*
 * Checks that every image name the controls ask for resolves to a loaded image of non-empty size.
 * Most names are listed as they are; the check box, 42x25 and popup families are built from their
 * parts so no combination is missed. A few sizes that the drawing code and other tests depend on
 * are pinned at the end.
 */
#include "platform/graphics/NamedImage.h"

#include <gtest/gtest.h>

// Every image the controls ask for resolves to artwork of the program: a name that
// resolves to nothing would draw nothing.
TEST(ControlImageNames, EveryNameResolves) {
    QStringList names = {
        "rating_star", "rating_dot", "time_bg", "time_gbg", "calendar_hud_4", "calendar_hud_5", "calendar_hud_6",
        "h_t_L", "h_t_IL", "h_t_M", "h_t_FL", "h_t_R", "h_t_BR", "h_t_div", "bar3", "link_arrow", "link_arrow_click",
        "thumbnail-download", "thumbnail-download-select", "download_click", "ratebg", "arrow_opened", "arrow_closed",
        "box_br", "search_f_hud", "search_m_hud", "search_l_hud", "search_l_c_hud", "search_l_cc_hud",
        "3_21_hud_left", "1_21_hud_middle", "3_21_hud_right", "3-21_hud_left_p", "1-21_hud_middle_p", "3-21_hud_right_p",
        "hud_small_left", "hud_small_center", "hud_small_right", "hud_small_left_p", "hud_small_center_p",
        "hud_small_right_p", "gr_small_left", "gr_small_center", "gr_small_right", "gr_small_left_p", "gr_small_center_p",
        "gr_small_right_p", "nav_btn_l_n", "nav_btn_c_n", "nav_btn_r_n", "nav_btn_l_p", "nav_btn_c_p", "nav_btn_r_p",
        "back_btn_l_n", "back_btn_c_n", "back_btn_r_n", "back_btn_l_p", "back_btn_c_p", "back_btn_r_p", "14x24_left",
        "1x24_middle", "14x24_right", "gr_popup_left_n", "gr_popup_center_n", "gr_popup_right_n", "gr_popup_left_p",
        "gr_popup_center_p", "gr_popup_right_p"};
    // Each of the four state codes gives one name in each of the three check box families, twelve
    // names in all.
    for (const char* s : {"0N", "0H", "1N", "1H"}) {
        names << QStringLiteral("PCheckbox%1").arg(QLatin1String(s)) << QStringLiteral("HUDCheckbox%1").arg(QLatin1String(s));
        names << QStringLiteral("CheckBox_%1").arg(QLatin1String(s));
    }
    // The three nested loops give 3 × 3 × 2 = 18 names; the last part is empty or "S".
    for (const char* p : {"L", "C", "R"})
        for (const char* s : {"L", "C", "R"})
            for (const char* sel : {"", "S"})
                names << QStringLiteral("42x25_HUD_%1%2%3").arg(QLatin1String(p), QLatin1String(s), QLatin1String(sel));
    // HUD popups come in two looks and tools popups in three, for each of the three pieces.
    for (const char* piece : {"Left", "Fill", "Right"}) {
        for (const char* look : {"N", "P"}) names << QStringLiteral("hud-popup%1-%2").arg(QLatin1String(piece), QLatin1String(look));
        for (const char* look : {"N", "P", "D"}) names << QStringLiteral("tools-popup%1-%2").arg(QLatin1String(piece), QLatin1String(look));
    }
    for (const QString& n : names) {
        const Image img = NamedImage::image(n);
        EXPECT_FALSE(img.isNull()) << n.toStdString();
        EXPECT_FALSE(img.size().isEmpty()) << n.toStdString();
    }
    // Sizes the drawing relies on.
    EXPECT_EQ(NamedImage::image(QStringLiteral("PCheckbox0H")).size(), QSizeF(14, 14));
    EXPECT_EQ(NamedImage::image(QStringLiteral("14x24_left")).size(), QSizeF(14, 24));
    // Only a positive height is required for ratebg.
    EXPECT_EQ(NamedImage::image(QStringLiteral("ratebg")).size().height() > 0, true);
}
