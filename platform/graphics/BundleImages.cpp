/*
 * Draws each named interface image from its name alone, holding no pixel data. names() turns the
 * whitespace-separated list into a sorted, de-duplicated list that contains() searches by exact
 * name. image() sorts a known name into a Kind with kindOf, reads its size from the name's numeric
 * prefix through sizeFromName or else from defaultSize, and returns an Image built from that size,
 * a painter callback and the name. The callback runs paint(), which hands the rectangle to one
 * painter per Kind. The painters read words in the name (pressed, dark, inactive, direction words)
 * through the helpers has and ends to choose colours and shapes.
 */
#include "platform/graphics/BundleImages.h"

#include <QHash>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {
// The names, as the windows and controls ask for them.
const char* const kNames = R"(
1-21_hud_middle_p 10x48_bottomBar_M 11x11_close 11x11_closePressed 11x11_default 11x11_disable
11x11_mini 11x11_miniPressed 11x11_zoom 11x11_zoomPressed 12x25_btn_left 12x25_btn_left_press
12x25_btn_left_rollover 12x25_btn_right 12x25_btn_right_press 12x25_btn_right_rollover
12x48_bottomBar_L 12x48_bottomBar_R 13x16_playHead 13x16_playHead_hud 14x14_close 14x14_closePressed
14x14_default 14x14_disable 14x14_mini 14x14_miniPressed 14x14_zoom 14x14_zoomPressed 14x24_left
14x24_right 16x30_Palette_L 16x30_Palette_R 16x48_control_L 16x48_control_R 17x17_sortArrowDown
17x17_sortArrowUp 18x18_Label_Blue 18x18_Label_BlueSelected 18x18_Label_Gray
18x18_Label_GraySelected 18x18_Label_Green 18x18_Label_GreenSelected 18x18_Label_None
18x18_Label_NoneSelected 18x18_Label_Orange 18x18_Label_OrangeSelected 18x18_Label_Purple
18x18_Label_PurpleSelected 18x18_Label_Red 18x18_Label_RedSelected 18x18_Label_Yellow
18x18_Label_YellowSelected 18x18_folder 18x18_movieTrailer 18x18_moviebook 18x18_playList
18x18_project 18x18_smartFolder 1_14_sld_bg_border 1_14_sld_bg_hud 1_14_sld_bg_hud_border
1_14_sld_bg_hud_select 1_14_sld_bg_normal 1_14_sld_bg_select2 1_21_hud_middle 1_36_blk_hederbg
1x21_hmid_bg 1x24_middle 1x25_btn_middle 1x25_btn_middle_press 1x25_btn_middle_rollover
1x27_T_background 1x27_U_M 20x10_tb_d 20x10_tb_de 20x10_tb_p 20x10_tb_r 26x15_grid_n 26x15_grid_p
26x15_list_n 26x15_list_p 3-21_hud_left_p 3-21_hud_right_p 30-25_adjust 30-25_adjust_p 30-25_info
30-25_info_p 30-25_poster 30-25_poster_p 30-25_rating 30-25_rating_p 30-25_sourceview 30-25_sourceview_p 30-25_sublist 30-25_sublist_p 30-25_subtitle
30-25_subtitle_p 30_18_btn_bold_n 30_18_btn_bold_p 30_18_btn_center_align_n 30_18_btn_center_align_p
30_18_btn_italic_n 30_18_btn_italic_p 30_18_btn_justify_n 30_18_btn_justify_p 30_18_btn_left_align_n
30_18_btn_left_align_p 30_18_btn_right_n 30_18_btn_right_p 30_18_btn_under_n 30_18_btn_under_p
30_22_browseMode 30_22_viewMode 32x22_smallBottom_N_M 32x30_Palette_M 32x48_control_M 3_21_hud_left
3_21_hud_right 40_22_hud_selected_clicked 40_22_hud_selected_rollover 40_22_hud_selected_selected
42x25_HUD_CC 42x25_HUD_CCS 42x25_HUD_CL 42x25_HUD_CLS 42x25_HUD_CR 42x25_HUD_CRS 42x25_HUD_LC
42x25_HUD_LCS 42x25_HUD_LL 42x25_HUD_LLS 42x25_HUD_LR 42x25_HUD_LRS 42x25_HUD_RC 42x25_HUD_RCS
42x25_HUD_RL 42x25_HUD_RLS 42x25_HUD_RR 42x25_HUD_RRS 4_9_sld_left 4_9_sld_right 6x27_N_L 6x27_N_M
6x27_N_R 6x27_U_FL 6x27_U_L 6x27_U_LR 6x27_U_R 8x22_smallBottom_N_L 8x22_smallBottom_N_R
9x13_SelectionMarker_hud_left2 9x13_SelectionMarker_hud_right2 9x13_SelectionMarker_left
9x13_SelectionMarker_right BlueDot CheckBox_0H CheckBox_0N CheckBox_1H CheckBox_1N GrayDot GreenDot
Guide_view HScroller-Knob-End HScroller-Knob-Middle HScroller-Knob-Start HScroller_bg HUDCheckbox0H
HUDCheckbox0N HUDCheckbox1H HUDCheckbox1N HUD_Slider_bg HUD_Slider_knob HUD_Slider_knob_p
HUD_Slider_left HUD_Slider_right NSTruthHResizeCursor NSTruthHorizontalResizeCursor
NSTruthVResizeCursor NSTruthVerticalResizeCursor OrangeDot PurpleDot QuickTimeX QuickTimeX_Thumb
RedDot TunesAppIcon VScroller-Knob-End VScroller-Knob-Middle VScroller-Knob-Start
VScroller-Slot-Middle YellowDot appletv arrow_closed arrow_opened arrow_selected
arrow_selectedclicked arrow_selectedrollover back_btn_c_n back_btn_c_p back_btn_l_n back_btn_l_p
back_btn_r_n back_btn_r_p bar3 bg0 bg1 bg2 bg3 bg4 bg5 bg6 bg7 blk21_pause blk21_pause_p blk21_play
blk21_play_p blk_25_pause blk_25_play blk_25_repeat blk_25_repeat_p blk_grd_bg blk_header_bg
blk_metal_background blk_navigation_bg blk_progress_bg blk_progress_div blk_progress_end
blk_progress_fill blk_remote_c blk_remote_l blk_remote_pause blk_remote_play blk_remote_r
blk_remote_subtitle blk_remote_subtitle_p body_c_0 body_c_1 body_c_2 body_c_3 body_c_4 body_c_5
body_c_6 body_c_7 body_l_0 body_l_1 body_l_2 body_l_3 body_l_4 body_l_5 body_l_6 body_l_7 body_r_0
body_r_1 body_r_2 body_r_3 body_r_4 body_r_5 body_r_6 body_r_7 book_bg book_contents_bg
book_m_b_pattern book_m_t_pattern book_main box_br calendar_hud_4 calendar_hud_5 calendar_hud_6
calendar_hud_7 default_book dot download_click dropHere elgato footer_bottom_c_0 footer_bottom_c_1
footer_bottom_c_2 footer_bottom_c_3 footer_bottom_c_4 footer_bottom_c_5 footer_bottom_c_6
footer_bottom_c_7 footer_bottom_l_0 footer_bottom_l_1 footer_bottom_l_2 footer_bottom_l_3
footer_bottom_l_4 footer_bottom_l_5 footer_bottom_l_6 footer_bottom_l_7 footer_bottom_r_0
footer_bottom_r_1 footer_bottom_r_2 footer_bottom_r_3 footer_bottom_r_4 footer_bottom_r_5
footer_bottom_r_6 footer_bottom_r_7 forward forward_p goodaudio goodshot gotoBeg gotoBeg_p gotoEnd
gotoEnd_p gr_popup_center_n gr_popup_center_p gr_popup_left_n gr_popup_left_p gr_popup_right_n
gr_popup_right_p gr_px_37 gr_small_center gr_small_center_p gr_small_left gr_small_left_p
gr_small_right gr_small_right_p graph_bottom_div graphite_bg graphite_knob_n graphite_knob_p
graphite_l graphite_r gray_gradient h_t_BR h_t_FL h_t_IL h_t_L h_t_L_v h_t_M h_t_M_v h_t_R h_t_R_NM
h_t_R_NM_v h_t_div hd_icon hd_marker header_top_c_0 header_top_c_1 header_top_c_2 header_top_c_3
header_top_c_4 header_top_c_5 header_top_c_6 header_top_c_7 header_top_l_0 header_top_l_1
header_top_l_2 header_top_l_3 header_top_l_4 header_top_l_5 header_top_l_6 header_top_l_7
header_top_r_0 header_top_r_1 header_top_r_2 header_top_r_3 header_top_r_4 header_top_r_5
header_top_r_6 header_top_r_7 hud_bg hud_dark_slider_c hud_dark_slider_knob hud_dark_slider_l
hud_dark_slider_r hud_small_center hud_small_center_p hud_small_left hud_small_left_p
hud_small_right hud_small_right_p hud_titlebar-close iPad iphone ipod jumpbackward jumpbackward_p
jumpforward jumpforward_p knob_b knob_d knob_m knob_n knob_p knob_t link_arrow link_arrow_click
m_fullscreen m_fullscreen_p middle_bar_down middle_bar_normal middle_bar_selected movieSlider_L
movieSlider_M movieSlider_R movieSlider_knob nav_btn_c_n nav_btn_c_p nav_btn_l_n nav_btn_l_p
nav_btn_r_n nav_btn_r_p newFolder no_content no_cover no_poster no_sub overflowImage
overflowImagePressed panel_middle panel_top_left panel_top_right pause_btn pause_btn_p pl_c pl_l
pl_r play play_p prefs_folder prefs_general prefs_metadata prefs_subtitle progress_back progress_fill
progress_left progress_right ps3 psp qt_mkv qt_web quicktime ratebg rating_dot rating_star
remote_playlist_btn_n remote_playlist_btn_p rewind rewind_p sbackward sbackward_p scroll_hr_bg
scroll_hr_decrementArrow scroll_hr_decrementArrow_Pressed scroll_hr_decrementArrow_inactive
scroll_hr_decrementArrow_tb scroll_hr_decrementArrow_tb_Pressed scroll_hr_decrementArrow_tb_inactive
scroll_hr_gap scroll_hr_incrementArrow scroll_hr_incrementArrow_Pressed
scroll_hr_incrementArrow_inactive scroll_hr_incrementArrow_tb scroll_hr_incrementArrow_tb_Pressed
scroll_hr_incrementArrow_tb_inactive scroll_hr_left scroll_hr_left_inactive scroll_hr_middle
scroll_hr_middle_inactive scroll_hr_right scroll_hr_right_inactive scroll_vt_bg
scroll_vt_bottom_inactive scroll_vt_bottom_n scroll_vt_decrementArrow
scroll_vt_decrementArrowInactive scroll_vt_decrementArrowPressed scroll_vt_decrementArrow_tb
scroll_vt_decrementArrow_tb_Pressed scroll_vt_decrementArrow_tb_inactive scroll_vt_gap
scroll_vt_incrementArrow scroll_vt_incrementArrowPressed scroll_vt_incrementArrow_inactive
scroll_vt_incrementArrow_tb scroll_vt_incrementArrow_tb_Pressed scroll_vt_incrementArrow_tb_inactive
scroll_vt_middle scroll_vt_middle_inactive scroll_vt_top scroll_vt_top_inactive scrub_bar_progress
scrub_knob sd_icon search_end_btn_cancel_n search_end_btn_cancel_p search_f_hud search_l_c_hud
search_l_cc_hud search_l_hud search_m_hud search_normal_btn sforward sforward_p slider_L slider_R
slider_bg slider_blue_bg slider_white_bg small_timebg sortDown sortUp split_div_show splitview_div
splitview_vert_div stp_click16 stp_click_r16 stp_normal16 stp_normal_r16 stp_over16 stp_over_r16
sub_ok tab_bar_end thumbnail-download thumbnail-download-select time_bg time_gbg timeline_blk_header
top_header_left top_header_middle top_left top_middle top_right topcontrol_left topcontrol_middle
topcontrol_right volume_high volume_low volume_mid volume_w volume_w_l volume_w_m volume_w_z
volume_zero web white_knob_n white_knob_p wii workspace_bottom_left workspace_bottom_middle
workspace_bottom_right wsp_t_left wsp_t_middle wsp_t_right
)";

// has ignores case, so "hud" also matches "HUD" and "knob" matches "Knob". ends compares
// case-sensitively, which is why callers test "_p" and "_P" separately.
bool has(const QString& name, const char* part) { return name.contains(QLatin1String(part), Qt::CaseInsensitive); }
bool ends(const QString& name, const char* suffix) { return name.endsWith(QLatin1String(suffix)); }

// Pressed, clicked and selected looks are darker than the normal look.
bool pressedLook(const QString& n) {
    // A name ending in capital "S" counts as pressed, as in the "42x25_HUD_CCS" segments. The
    // tests on "1H" and "0H" make every checkbox name ending in H pressed. Because has ignores
    // case, any name holding "down" or "select", such as "middle_bar_down" or "arrow_selected",
    // also counts.
    return ends(n, "_p") || ends(n, "_P") || has(n, "press") || has(n, "click") || ends(n, "S") || has(n, "down") ||
           has(n, "select") || ends(n, "1H") || ends(n, "0H");
}

// The exceptions must run before the list, since "top_" and "panel" in it would otherwise make
// them dark. For example, "top_middle" is dark while "top_left" stays light.
bool darkLook(const QString& n) {
    // The title strips of the framed windows and panels are light, over their grey ground.
    if (n == QLatin1String("top_left") || n == QLatin1String("top_right") || n.startsWith(QLatin1String("panel_")))
        return false;
    // Each part is matched anywhere in the name and without regard to case, so "control" also
    // catches "topcontrol_left" and "16x48_control_L". The first part found settles the answer.
    for (const char* part : {"hud", "blk", "graphite", "dark", "black", "timeline", "metal", "navigation", "remote", "scrub",
                             "time_", "timebg", "Guide", "_tb", "control", "playHead", "Palette", "smallBottom", "bottomBar",
                             "_U_", "1x27_T", "wsp_t", "panel", "top_", "topcontrol", "workspace", "book_"})
        if (has(n, part)) return true;
    return false;
}

// Matching here is case-sensitive, which keeps "GreenDot" from matching "Red". The first word
// found in table order wins: "18x18_Label_RedSelected" is red and "BlueDot" is blue.
QColor labelColor(const QString& n) {
    static const std::pair<const char*, QColor> colors[] = {
        {"Red", QColor(0xe0, 0x44, 0x3e)},    {"Orange", QColor(0xf0, 0x9a, 0x37)}, {"Yellow", QColor(0xf2, 0xcf, 0x3a)},
        {"Green", QColor(0x6a, 0xc2, 0x59)},  {"Blue", QColor(0x4a, 0x90, 0xe2)},   {"Purple", QColor(0xa0, 0x6a, 0xd6)},
        {"Gray", QColor(0x9a, 0x9a, 0x9a)}};
    // Structured bindings take each word and its colour from the table.
    for (const auto& [word, color] : colors)
        if (n.contains(QLatin1String(word))) return color;
    // Names with no colour word, such as "rating_dot", "dot" or "18x18_Label_None", get the same
    // grey as "Gray".
    return QColor(0x9a, 0x9a, 0x9a);
}

// ---- painters: each paints the whole image into `r` --------------------------------

void slice(QPainter& p, const QRectF& r, const QString& n) {
    // The base colours come first, the blue override next and the pressed darkening after it, so
    // pressed blue pieces darken too. The inactive transparency comes last.
    const bool dark = darkLook(n), pressed = pressedLook(n);
    QColor top = dark ? QColor(0x4a, 0x4a, 0x4a) : QColor(0xfb, 0xfb, 0xfb);
    QColor bottom = dark ? QColor(0x1e, 0x1e, 0x1e) : QColor(0xd4, 0xd4, 0xd4);
    // Because has ignores case, "slider_blue_bg", "progress_fill" and "blk_progress_fill" all take
    // the blue fill, whether dark or light.
    if (has(n, "blue") || has(n, "fill") || has(n, "bar3") || has(n, "progress_bar")) {
        top = QColor(0x8c, 0xbd, 0xf5);
        bottom = QColor(0x2f, 0x78, 0xd2);
    }
    // QColor::darker(125) divides the colour's value by 1.25, so a pressed piece is about 20
    // percent darker.
    if (pressed) {
        top = top.darker(125);
        bottom = bottom.darker(125);
    }
    // Disabled and inactive pieces keep their colours but draw at 60 percent opacity.
    if (has(n, "inactive") || has(n, "disable")) {
        top.setAlphaF(0.6f);
        bottom.setAlphaF(0.6f);
    }
    // The gradient runs from top to bottom by default. Vertical scroll pieces shade from left to
    // right instead, across the bar's thickness.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    if (n.startsWith(QLatin1String("scroll_vt")) || has(n, "vert") || has(n, "VScroller")) g = QLinearGradient(r.topLeft(), r.topRight());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(r, g);
    // Dividers and separators are a line down the middle of their image.
    if (has(n, "div") || has(n, "gap") || has(n, "marker")) {
        // The line's direction follows the shape of the image. "splitview_div" defaults to 1 by
        // 22, so width 1 is not above height 22 and the line runs down the middle; a wider image
        // gets a horizontal line.
        p.setPen(QPen(dark ? QColor(0x0c, 0x0c, 0x0c) : QColor(0xa0, 0xa0, 0xa0), 1));
        if (r.width() <= r.height()) p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
        else p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
    }
}

// The ellipse is inset half a pixel so that the 1-pixel outline falls on whole pixels inside the
// image. The radial highlight sits a sixth of the size up and to the left of centre.
void knob(QPainter& p, const QRectF& r, const QString& n) {
    const QRectF c = r.adjusted(0.5, 0.5, -0.5, -0.5);
    QRadialGradient g(c.center() - QPointF(c.width() / 6, c.height() / 6), c.width() / 1.6);
    // Names holding "white" stay light even when darkLook would make them dark.
    const bool dark = darkLook(n) && !has(n, "white");
    g.setColorAt(0, dark ? QColor(0x9a, 0x9a, 0x9a) : QColor(0xff, 0xff, 0xff));
    g.setColorAt(1, dark ? QColor(0x3a, 0x3a, 0x3a) : QColor(0xb8, 0xb8, 0xb8));
    // A pressed knob gets a flat mid-grey fill in place of the gradient.
    p.setBrush(pressedLook(n) ? QBrush(QColor(0x80, 0x80, 0x80)) : QBrush(g));
    p.setPen(QPen(QColor(0x30, 0x30, 0x30, 160), 1));
    p.drawEllipse(c);
}

// The triangle fills the middle half of r, inset 25 percent on each side. For r = (0,0,16,16), b
// is (4,4,8,8), and direction 1 gives (4,4), (12,8), (4,12). The pen and brush it sets stay on the
// painter for the caller.
void triangle(QPainter& p, const QRectF& r, const QColor& color, int direction /* 0 up 1 right 2 down 3 left */) {
    const QRectF b = r.adjusted(r.width() * 0.25, r.height() * 0.25, -r.width() * 0.25, -r.height() * 0.25);
    QPolygonF t;
    switch (direction) {
    case 0: t << QPointF(b.center().x(), b.top()) << b.bottomRight() << b.bottomLeft(); break;
    case 1: t << b.topLeft() << QPointF(b.right(), b.center().y()) << b.bottomLeft(); break;
    case 2: t << b.topLeft() << b.topRight() << QPointF(b.center().x(), b.bottom()); break;
    default: t << b.topRight() << b.bottomRight() << QPointF(b.left(), b.center().y()); break;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(t);
}

// The tests run in order, so the sort and disclosure names are settled before the scroll and
// stepper rules. "arrow_closed" and every name that no test matches point right.
int arrowDirection(const QString& n) {
    if (has(n, "sortArrowUp") || has(n, "sortUp")) return 0;
    if (has(n, "sortArrowDown") || has(n, "sortDown") || has(n, "opened")) return 2;
    const bool vertical = n.startsWith(QLatin1String("scroll_vt"));
    // Steppers: "stp_normal16" lowers the value (points left), "stp_normal_r16" raises it.
    if (n.startsWith(QLatin1String("stp_"))) return has(n, "_r") ? 1 : 3;
    // Scroll arrows point along their bar: a vertical bar's decrement arrow points up, a
    // horizontal bar's points left.
    if (has(n, "decrement")) return vertical ? 0 : 3;
    if (has(n, "increment")) return vertical ? 2 : 1;
    return 1;
}

// Scroll and stepper arrows draw a slice background first, so they look like buttons. The other
// arrows are a bare triangle on a transparent ground.
void arrow(QPainter& p, const QRectF& r, const QString& n) {
    if (n.startsWith(QLatin1String("scroll_")) || n.startsWith(QLatin1String("stp_"))) slice(p, r, n);
    // The conditions are checked in order: inactive, then pressed, then dark or disclosure arrows.
    // For example, "arrow_selectedclicked" counts as pressed and is near-black, while
    // "arrow_opened" is light.
    const QColor color = has(n, "inactive") ? QColor(0x70, 0x70, 0x70, 140)
                         : pressedLook(n) ? QColor(0x20, 0x20, 0x20)
                         : darkLook(n) || n.startsWith(QLatin1String("arrow_")) ? QColor(0xe8, 0xe8, 0xe8)
                                                                                 : QColor(0x40, 0x40, 0x40);
    triangle(p, r, color, arrowDirection(n));
}

// A five-pointed star around `c`.
QPolygonF starShape(const QPointF& c, qreal outer) {
    // There are ten points, alternating between the outer radius and an inner one of 0.45 times
    // it. They step 36 degrees apart from angle minus 90 degrees; with y growing downward in
    // painter coordinates, the first point lies straight above the centre.
    QPolygonF s;
    const qreal inner = outer * 0.45;
    for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5;
        const qreal radius = (i % 2) ? inner : outer;
        s << QPointF(c.x() + radius * std::cos(a), c.y() + radius * std::sin(a));
    }
    return s;
}

// Transport and tool buttons: a round button with a white glyph.
void transport(QPainter& p, const QRectF& r, const QString& n) {
    // The rounded corners measure a quarter of each side. Glyph offsets are all scaled by b's
    // width, even vertical ones, so the glyphs assume a roughly square button.
    const QRectF c = r.adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient g(c.topLeft(), c.bottomLeft());
    g.setColorAt(0, pressedLook(n) ? QColor(0x30, 0x30, 0x30) : QColor(0x5a, 0x5a, 0x5a));
    g.setColorAt(1, pressedLook(n) ? QColor(0x10, 0x10, 0x10) : QColor(0x22, 0x22, 0x22));
    p.setPen(QPen(QColor(0, 0, 0, 160), 1));
    p.setBrush(g);
    p.drawRoundedRect(c, c.width() * 0.25, c.height() * 0.25);
    const QColor white(0xf4, 0xf4, 0xf4);
    const QRectF b = c.adjusted(c.width() * 0.12, c.height() * 0.12, -c.width() * 0.12, -c.height() * 0.12);
    const qreal w = b.width();
    p.setPen(Qt::NoPen);
    p.setBrush(white);
    // Each call to half draws a triangle in the middle half of its area; triangle also resets the
    // pen and brush.
    auto half = [&](const QRectF& area, int dir) { triangle(p, area, white, dir); };
    // The first matching word picks the glyph, so order matters. "blk_remote_pause" gets bars,
    // "jumpforward" and "sforward" take the forward branch, and "remote_playlist_btn_n" reaches
    // the play triangle through "play".
    if (has(n, "pause")) {
        // Each bar is 14 percent of w wide and 56 percent tall, starting at 28 and 58 percent of
        // the way across, leaving a gap of 16 percent between them.
        p.drawRect(QRectF(b.left() + w * 0.28, b.top() + w * 0.22, w * 0.14, w * 0.56));
        p.drawRect(QRectF(b.left() + w * 0.58, b.top() + w * 0.22, w * 0.14, w * 0.56));
    } else if (has(n, "repeat")) {
        p.setPen(QPen(white, std::max<qreal>(1.0, w * 0.1)));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(b.adjusted(w * 0.2, w * 0.2, -w * 0.2, -w * 0.2));
    } else if (has(n, "fullscreen")) {
        p.setPen(QPen(white, std::max<qreal>(1.0, w * 0.08)));
        p.setBrush(Qt::NoBrush);
        p.drawRect(b.adjusted(w * 0.2, w * 0.25, -w * 0.2, -w * 0.25));
    } else if (has(n, "subtitle") || has(n, "sublist")) {
        p.drawRect(QRectF(b.left() + w * 0.2, b.top() + w * 0.45, w * 0.6, w * 0.1));
        p.drawRect(QRectF(b.left() + w * 0.3, b.top() + w * 0.62, w * 0.4, w * 0.1));
    } else if (has(n, "forward") || has(n, "gotoEnd")) {
        // The two triangle areas, from 0 to 0.6 w and from 0.35 w to 0.95 w, overlap, so the two
        // right-pointing heads sit close together.
        half(QRectF(b.left(), b.top(), w * 0.6, b.height()), 1);
        half(QRectF(b.left() + w * 0.35, b.top(), w * 0.6, b.height()), 1);
    } else if (has(n, "rewind") || has(n, "backward") || has(n, "gotoBeg")) {
        // These are mirrored in shape, but they start at 0.05 w, so the pair sits slightly right
        // of the forward pair.
        half(QRectF(b.left() + w * 0.05, b.top(), w * 0.6, b.height()), 3);
        half(QRectF(b.left() + w * 0.4, b.top(), w * 0.6, b.height()), 3);
    } else if (has(n, "play")) {
        half(b, 1);
    } else if (has(n, "_info")) {
        // An "i": the dot over the stem.
        p.drawEllipse(QRectF(b.left() + w * 0.43, b.top() + w * 0.14, w * 0.14, w * 0.14));
        // The stem is 12 percent wide, a little narrower than the 14-percent dot, and begins below
        // the dot.
        p.drawRect(QRectF(b.left() + w * 0.44, b.top() + w * 0.36, w * 0.12, w * 0.46));
    } else if (has(n, "_adjust")) {
        // Three sliders with their knobs at different places.
        const qreal xs[3] = {0.3, 0.65, 0.45};
        // The tracks sit at 25, 50 and 75 percent of w from the top, and each knob is centred at
        // its fraction from xs.
        for (int i = 0; i < 3; ++i) {
            const qreal y = b.top() + w * (0.25 + 0.25 * i);
            p.drawRect(QRectF(b.left() + w * 0.15, y - w * 0.03, w * 0.7, w * 0.06));
            p.drawEllipse(QRectF(b.left() + w * (xs[i] - 0.08), y - w * 0.08, w * 0.16, w * 0.16));
        }
    } else if (has(n, "_rating")) {
        // The star's outer radius is 0.4 w around the centre of the glyph area.
        p.drawPolygon(starShape(b.center(), w * 0.4));
    } else if (has(n, "_poster")) {
        // A picture in a frame: the frame, a hill and the sun.
        p.setPen(QPen(white, std::max<qreal>(1.0, w * 0.08)));
        p.setBrush(Qt::NoBrush);
        const QRectF frame = b.adjusted(w * 0.15, w * 0.22, -w * 0.15, -w * 0.22);
        p.drawRect(frame);
        p.setPen(Qt::NoPen);
        p.setBrush(white);
        // The hill is a triangle from the frame's lower left corner, up to a peak 40 percent
        // across and 45 percent down, then to the lower right corner.
        p.drawPolygon(QPolygonF({QPointF(frame.left(), frame.bottom()), QPointF(frame.left() + frame.width() * 0.4,
                                 frame.top() + frame.height() * 0.45), QPointF(frame.right(), frame.bottom())}));
        p.drawEllipse(QRectF(frame.right() - w * 0.2, frame.top() + w * 0.06, w * 0.12, w * 0.12));
    } else {
        // Info, adjustments, views: a small emblem.
        p.drawEllipse(QRectF(b.center() - QPointF(w * 0.12, w * 0.12), QSizeF(w * 0.24, w * 0.24)));
    }
}

// The diameter is 75 percent of the shorter side, centred in r. A 12 by 12 image gets a 9-point
// dot from 1.5 to 10.5.
void dot(QPainter& p, const QRectF& r, const QString& n) {
    const qreal d = std::min(r.width(), r.height()) * 0.75;
    const QRectF c(r.center() - QPointF(d / 2, d / 2), QSizeF(d, d));
    p.setPen(QPen(labelColor(n).darker(140), 1));
    p.setBrush(labelColor(n));
    p.drawEllipse(c);
}

// For an 18 by 18 image, the inner area c runs from 3.5 to 14.5, a box of 11 points.
void label(QPainter& p, const QRectF& r, const QString& n) {
    const QRectF c = r.adjusted(3.5, 3.5, -3.5, -3.5);
    // The selection outline goes around the whole image and is drawn first, so it also shows on
    // "18x18_Label_NoneSelected".
    if (has(n, "Selected")) {
        p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
    // "None" draws only a grey cross and returns before any colour tile is drawn.
    if (has(n, "None")) {
        p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1.5));
        p.drawLine(c.topLeft(), c.bottomRight());
        p.drawLine(c.topRight(), c.bottomLeft());
        return;
    }
    p.setPen(QPen(labelColor(n).darker(140), 1));
    p.setBrush(labelColor(n));
    p.drawRoundedRect(c, 2, 2);
}

// The name is not used: every star is the same dark grey, with an outer radius of half the shorter
// side less half a point. For 12 by 12 that is 5.5.
void star(QPainter& p, const QRectF& r) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x40, 0x40, 0x40));
    p.drawPolygon(starShape(r.center(), std::min(r.width(), r.height()) / 2 - 0.5));
}

// HUD variants invert the scheme, with a light border on a dark box. A name ending in H switches
// to the mid-tone fill.
void checkbox(QPainter& p, const QRectF& r, const QString& n) {
    const bool hud = n.startsWith(QLatin1String("HUD"));
    const QRectF b = r.adjusted(1.5, 1.5, -1.5, -1.5);
    p.setPen(QPen(hud ? QColor(0xc0, 0xc0, 0xc0) : QColor(0x60, 0x60, 0x60), 1));
    p.setBrush(hud ? QColor(0x30, 0x30, 0x30) : QColor(0xfa, 0xfa, 0xfa));
    if (ends(n, "H")) p.setBrush(hud ? QColor(0x50, 0x50, 0x50) : QColor(0xd8, 0xd8, 0xd8));
    p.drawRoundedRect(b, 2, 2);
    // A check mark is drawn when the name contains the digit 1, as "CheckBox_1N" and
    // "HUDCheckbox1H" do. Its width is at least 1.5, or a seventh of the box: 11/7, about 1.57,
    // for a 14-point image.
    if (n.contains(QLatin1Char('1'))) {
        p.setPen(QPen(hud ? QColor(0xf4, 0xf4, 0xf4) : QColor(0x20, 0x20, 0x20), std::max<qreal>(1.5, b.width() / 7)));
        p.setBrush(Qt::NoBrush);
        const qreal w = b.width(), h = b.height();
        p.drawPolyline(QPolygonF{QPointF(b.left() + w * 0.2, b.top() + h * 0.5), QPointF(b.left() + w * 0.42, b.top() + h * 0.75),
                                 QPointF(b.left() + w * 0.82, b.top() + h * 0.22)});
    }
}

// The colour comes from the first word matched, and a pressed look darkens it by 130. Names with
// none of these words, such as "11x11_disable", keep light grey.
void windowButton(QPainter& p, const QRectF& r, const QString& n) {
    QColor color(0xb0, 0xb0, 0xb0);
    if (has(n, "close")) color = QColor(0xe0, 0x50, 0x48);
    else if (has(n, "mini")) color = QColor(0xf0, 0xc0, 0x40);
    else if (has(n, "zoom")) color = QColor(0x60, 0xc0, 0x50);
    else if (has(n, "default")) color = QColor(0x8a, 0x8a, 0x8a);
    if (pressedLook(n)) color = color.darker(130);
    // The outline is the fill colour darkened by 150.
    p.setPen(QPen(color.darker(150), 1));
    p.setBrush(color);
    p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
}

void speaker(QPainter& p, const QRectF& r, const QString& n) {
    const qreal w = r.width(), h = r.height();
    // Names starting with "volume_w" draw in near-white, and all others in dark grey.
    const QColor color = has(n, "volume_w") ? QColor(0xf0, 0xf0, 0xf0) : QColor(0x40, 0x40, 0x40);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // The speaker body is a six-point polygon in the left half of the image: a box from 10 to 30
    // percent across, flaring to a cone whose mouth is at 50 percent.
    p.drawPolygon(QPolygonF{QPointF(r.left() + w * 0.1, r.top() + h * 0.35), QPointF(r.left() + w * 0.3, r.top() + h * 0.35),
                            QPointF(r.left() + w * 0.5, r.top() + h * 0.15), QPointF(r.left() + w * 0.5, r.top() + h * 0.85),
                            QPointF(r.left() + w * 0.3, r.top() + h * 0.65), QPointF(r.left() + w * 0.1, r.top() + h * 0.65)});
    // Wave counts are checked in order: low, then mid, then high. "volume_w_m" ends in "_m" and
    // gets two waves, while "volume_zero" and "volume_w_z" get none.
    int waves = 0;
    if (has(n, "low") || ends(n, "_l")) waves = 1;
    else if (has(n, "mid") || ends(n, "_m")) waves = 2;
    else if (has(n, "high") || ends(n, "volume_w")) waves = 3;
    p.setPen(QPen(color, std::max<qreal>(1.0, w / 14)));
    p.setBrush(Qt::NoBrush);
    for (int i = 1; i <= waves; ++i) {
        const qreal s = h * 0.15 * i;
        // Qt arc angles are in sixteenths of a degree, so each arc spans minus 45 to plus 45
        // degrees and opens to the right. Arc i has radius 0.15 h times i, centred on the cone's
        // mouth.
        p.drawArc(QRectF(r.left() + w * 0.5 - s, r.center().y() - s, 2 * s, 2 * s), -45 * 16, 90 * 16);
    }
}

// Icons of the source list, toolbars, presets and placeholders: a rounded tile with
// a simple emblem for the kind of thing it stands for.
void icon(QPainter& p, const QRectF& r, const QString& n) {
    // The tint is chosen first, because the folder branch and the tile both use it.
    const qreal w = r.width(), h = r.height();
    QColor tint(0x6a, 0x8c, 0xb8);
    if (has(n, "folder")) tint = QColor(0x7a, 0xa6, 0xd8);
    else if (has(n, "playList")) tint = QColor(0x5a, 0xa0, 0x70);
    else if (has(n, "Trailer") || has(n, "web")) tint = QColor(0xc8, 0x78, 0x40);
    else if (has(n, "book")) tint = QColor(0x9a, 0x6a, 0x48);
    else if (has(n, "mkv")) tint = QColor(0x8a, 0x5a, 0xb0);
    // Folders are drawn as a tabbed folder shape, not a tile, and return early. "prefs_folder"
    // therefore also draws as a folder.
    if (has(n, "folder")) {
        QPainterPath f;
        f.moveTo(r.left() + w * 0.08, r.top() + h * 0.25);
        f.lineTo(r.left() + w * 0.4, r.top() + h * 0.25);
        f.lineTo(r.left() + w * 0.48, r.top() + h * 0.35);
        f.lineTo(r.left() + w * 0.92, r.top() + h * 0.35);
        f.lineTo(r.left() + w * 0.92, r.top() + h * 0.85);
        f.lineTo(r.left() + w * 0.08, r.top() + h * 0.85);
        f.closeSubpath();
        p.setPen(QPen(tint.darker(140), 1));
        p.setBrush(tint);
        p.drawPath(f);
        // Smart and new folders add a white plus sign on the folder.
        if (has(n, "smart") || has(n, "new")) {
            p.setPen(QPen(Qt::white, std::max<qreal>(1.0, w / 12)));
            p.drawLine(QPointF(r.center().x(), r.top() + h * 0.45), QPointF(r.center().x(), r.top() + h * 0.75));
            p.drawLine(QPointF(r.left() + w * 0.35, r.top() + h * 0.6), QPointF(r.left() + w * 0.65, r.top() + h * 0.6));
        }
        return;
    }
    // The tile is inset 8 percent on each side, plus half a point so that its 1-point outline
    // stays within the image.
    const QRectF tile = r.adjusted(w * 0.08 + 0.5, h * 0.08 + 0.5, -w * 0.08 - 0.5, -h * 0.08 - 0.5);
    // Placeholders ("no_" names, "default_book", thumbnails and the drop target) get a grey tile
    // in place of the tint.
    const bool placeholder = n.startsWith(QLatin1String("no_")) || has(n, "default_book") || has(n, "Thumb") || has(n, "dropHere");
    QLinearGradient g(tile.topLeft(), tile.bottomLeft());
    g.setColorAt(0, placeholder ? QColor(0x5a, 0x5a, 0x5a) : tint.lighter(130));
    g.setColorAt(1, placeholder ? QColor(0x2a, 0x2a, 0x2a) : tint.darker(120));
    p.setPen(QPen(QColor(0, 0, 0, 120), 1));
    p.setBrush(g);
    p.drawRoundedRect(tile, std::min(w, h) * 0.15, std::min(w, h) * 0.15);
    // A film frame: the emblem of movies, projects and placeholders alike.
    const QRectF frame = tile.adjusted(tile.width() * 0.22, tile.height() * 0.3, -tile.width() * 0.22, -tile.height() * 0.3);
    p.setPen(QPen(QColor(0xff, 0xff, 0xff, 220), std::max<qreal>(1.0, std::min(w, h) / 16)));
    p.setBrush(Qt::NoBrush);
    p.drawRect(frame);
    // Playlists get two lines that split the frame into thirds. Every other tile gets a
    // right-pointing triangle inside the frame.
    if (has(n, "playList")) {
        for (int i = 1; i <= 2; ++i) {
            const qreal y = frame.top() + frame.height() * i / 3;
            p.drawLine(QPointF(frame.left(), y), QPointF(frame.right(), y));
        }
    } else {
        triangle(p, frame, QColor(0xff, 0xff, 0xff, 220), 1);
    }
}

enum class Kind { Slice, Knob, Arrow, Transport, Dot, Label, Star, Checkbox, WindowButton, Speaker, Icon };

// The first test that matches decides the kind, and the order matters. "rating_dot" is a Dot, but
// "rating_star" is a Star. "HScroller-Knob-Middle" is kept out of Knob by the "Knob-" test and
// falls through to Slice. Names that no test matches are Slices.
Kind kindOf(const QString& n) {
    if (n.endsWith(QLatin1String("Dot")) || n == QLatin1String("rating_dot") || n == QLatin1String("dot")) return Kind::Dot;
    if (has(n, "_Label_")) return Kind::Label;
    if (has(n, "star")) return Kind::Star;
    if (has(n, "checkbox")) return Kind::Checkbox;
    // Scroll-bar knob pieces contain "Knob-" and are painted as stretched slices, not round knobs.
    if (has(n, "knob") && !has(n, "Knob-") ) return Kind::Knob;
    if (has(n, "volume_")) return Kind::Speaker;
    // This matches the 11x11 and 14x14 title-bar buttons; the pattern would also accept 11x14 and
    // 14x11 prefixes.
    if (QRegularExpression(QStringLiteral("^1[14]x1[14]_")).match(n).hasMatch()) return Kind::WindowButton;
    if (has(n, "arrow") || has(n, "sortUp") || has(n, "sortDown") || n.startsWith(QLatin1String("stp_"))) return Kind::Arrow;
    // The group is anchored at the start, and some parts also at the end. For example, "web$"
    // matches only the bare name "web", while "prefs_" matches every preference icon.
    if (QRegularExpression(QStringLiteral("^(18x18_|no_|default_book|QuickTimeX|qt_|TunesAppIcon|dropHere|appletv|"
                                          "elgato|iPad|iphone|ipod|ps3|psp|quicktime|web$|wii|newFolder|prefs_|hd_icon|"
                                          "sd_icon|sub_ok|no_sub|goodshot|goodaudio|movieTrailer$|moviebook$|playList$|"
                                          "project$|smartFolder$)"))
            .match(n).hasMatch())
        return Kind::Icon;
    // Because "play" is only anchored at the start, "play" and "play_p" match here. Names starting
    // "18x18_" have already become Icons.
    if (QRegularExpression(QStringLiteral("^(blk21_|blk_25_|blk_remote_(play|pause|subtitle)|pause_btn|play|"
                                          "remote_playlist|m_fullscreen|forward|rewind|sforward|sbackward|jumpforward|"
                                          "jumpbackward|gotoBeg|gotoEnd|30-25_|30_22_|26x15_|30_18_)"))
            .match(n).hasMatch())
        return Kind::Transport;
    return Kind::Slice;
}

// This is only reached when sizeFromName finds no size in the name. The fixed table is checked
// first, then calendar names, then theme pieces, and last the per-kind sizes.
QSizeF defaultSize(const QString& n, Kind kind) {
    static const QHash<QString, QSizeF> fixed = {
        {QStringLiteral("no_cover"), {445, 700}},        {QStringLiteral("no_content"), {445, 300}},
        {QStringLiteral("no_poster"), {70, 70}},          {QStringLiteral("default_book"), {128, 128}},
        {QStringLiteral("QuickTimeX_Thumb"), {128, 128}}, {QStringLiteral("TunesAppIcon"), {16, 16}},
        {QStringLiteral("dropHere"), {64, 64}},           {QStringLiteral("Guide_view"), {400, 240}},
        {QStringLiteral("book_main"), {1000, 750}},       {QStringLiteral("page_d_template"), {600, 800}},
        {QStringLiteral("rating_star"), {12, 12}},        {QStringLiteral("rating_dot"), {12, 12}},
        {QStringLiteral("hd_icon"), {24, 14}},            {QStringLiteral("sd_icon"), {24, 14}},
        {QStringLiteral("sub_ok"), {24, 14}},             {QStringLiteral("no_sub"), {24, 14}},
        {QStringLiteral("goodshot"), {16, 16}},           {QStringLiteral("goodaudio"), {16, 16}},
    };
    const auto it = fixed.constFind(n);
    if (it != fixed.constEnd()) return *it;
    static const QRegularExpression calendar(QStringLiteral("^calendar_hud_(\\d)$"));
    // The digit adds 19 points of height each: "calendar_hud_5" is 154 by 24 + 95, that is 154 by
    // 119.
    if (const auto m = calendar.match(n); m.hasMatch()) return QSizeF(154, 24 + 19 * m.captured(1).toInt());
    if (static const QRegularExpression theme(QStringLiteral("^(bg|header_top_|footer_bottom_|body_)")); theme.match(n).hasMatch())
        return n.startsWith(QLatin1String("bg")) ? QSizeF(64, 64) : QSizeF(24, 24);
    switch (kind) {
    case Kind::Dot: return {12, 12};
    case Kind::Label: return {18, 18};
    case Kind::Star: return {12, 12};
    case Kind::Checkbox: return {14, 14};
    case Kind::Knob: return {12, 12};
    case Kind::Speaker: return {16, 16};
    case Kind::WindowButton: return {14, 14};
    case Kind::Arrow: return n.startsWith(QLatin1String("scroll_")) ? QSizeF(15, 15) : QSizeF(9, 9);
    case Kind::Transport: return {25, 25};
    case Kind::Icon: return {32, 32};
    case Kind::Slice: break;
    }
    // Scroll bars are 15 points thick; caps are narrow, middles and backgrounds one
    // point long (they are stretched), patterns and textures are tiles.
    const bool vertical = n.startsWith(QLatin1String("scroll_vt")) || n.startsWith(QLatin1String("VScroller"));
    // For example, "scroll_vt_top" is vertical and matches "top", so it is 15 wide and 7 long.
    const bool horizontal = n.startsWith(QLatin1String("scroll_hr")) || n.startsWith(QLatin1String("HScroller"));
    // Pieces that are not scroll bars are 22 points thick.
    const qreal thickness = vertical || horizontal ? 15 : 22;
    qreal length = 1;
    // The tile test comes before the cap test, so "scroll_hr_bg" becomes a 64-point tile even
    // though it is a scroll piece. "scroll_vt_middle" matches neither and keeps length 1, giving
    // 15 by 1.
    if (has(n, "pattern") || has(n, "background") || has(n, "_bg") || has(n, "gradient") || has(n, "metal") || has(n, "hud_bg"))
        length = 64;
    else if (has(n, "left") || has(n, "right") || has(n, "top") || has(n, "bottom") || has(n, "Start") || has(n, "End") ||
             ends(n, "_l") || ends(n, "_r") || ends(n, "_L") || ends(n, "_R") || ends(n, "_FL") || has(n, "_l_") ||
             has(n, "_r_") || has(n, "end"))
        length = 7;
    // Tiles are square whichever way their bar runs.
    if (length == 64) return {64, 64};
    return vertical ? QSizeF(thickness, length) : QSizeF(length, thickness);
}

// The painter state is saved and restored around the drawing, so the pens, brushes and
// antialiasing the painters set do not reach the caller's painter.
void paint(QPainter& p, const QRectF& r, const QString& n, Kind kind) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    switch (kind) {
    case Kind::Slice: slice(p, r, n); break;
    case Kind::Knob: knob(p, r, n); break;
    case Kind::Arrow: arrow(p, r, n); break;
    case Kind::Transport: transport(p, r, n); break;
    case Kind::Dot: dot(p, r, n); break;
    case Kind::Label: label(p, r, n); break;
    case Kind::Star: star(p, r); break;
    case Kind::Checkbox: checkbox(p, r, n); break;
    case Kind::WindowButton: windowButton(p, r, n); break;
    case Kind::Speaker: speaker(p, r, n); break;
    case Kind::Icon: icon(p, r, n); break;
    }
    p.restore();
}
}

// The list is built once, on first use, into a function-local static. The split skips the empty
// parts left by the raw string's leading and trailing newlines.
const QStringList& BundleImages::names() {
    static const QStringList list = [] {
        QStringList l = QString::fromLatin1(kNames).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        // The list must be sorted for contains() to binary-search it. Both sides use QString's
        // case-sensitive ordering.
        l.sort();
        l.removeDuplicates();
        return l;
    }();
    return list;
}

// The lookup is exact and case-sensitive, so "hud_bg" is found but "HUD_bg" is not.
bool BundleImages::contains(const QString& name) {
    const QStringList& l = names();
    return std::binary_search(l.begin(), l.end(), name);
}

// The size comes from the first pattern that matches, else from an empty QSizeF, which makes
// image() fall back to defaultSize.
QSizeF BundleImages::sizeFromName(const QString& name) {
    // "12x25_btn_left", "1_14_sld_bg_hud", "30-25_adjust", "4_9_sld_left", "1-21_hud_middle_p"
    static const QRegularExpression prefix(QStringLiteral("^(\\d+)[x_\\-](\\d+)[_\\-]"));
    // Two numbers separated by x, underscore or hyphen and followed by an underscore or hyphen:
    // "12x25_btn_left" gives 12 by 25, and "1_14_sld_bg_hud" gives 1 by 14.
    if (const auto m = prefix.match(name); m.hasMatch()) return QSizeF(m.captured(1).toInt(), m.captured(2).toInt());
    // "blk21_play", "blk_25_pause": square transport buttons.
    static const QRegularExpression square(QStringLiteral("^blk_?(\\d+)_"));
    // The optional underscore covers both "blk21_play" (21 by 21) and "blk_25_pause" (25 by 25).
    // "blk_grd_bg" has no digits and falls through.
    if (const auto m = square.match(name); m.hasMatch()) return QSizeF(m.captured(1).toInt(), m.captured(1).toInt());
    // "stp_normal16": square steppers.
    static const QRegularExpression suffix(QStringLiteral("^stp_\\w+?(\\d+)$"));
    // The lazy \w+? leaves every trailing digit to the group: "stp_normal16" gives 16, not 6.
    if (const auto m = suffix.match(name); m.hasMatch()) return QSizeF(m.captured(1).toInt(), m.captured(1).toInt());
    return QSizeF();
}

// Unknown names return a default-constructed Image, and no painting is done for them.
Image BundleImages::image(const QString& name) {
    if (!contains(name)) return Image();
    const Kind kind = kindOf(name);
    QSizeF size = sizeFromName(name);
    // QSizeF() has negative sides, so isEmpty() is true for it. A parsed side of 0 also falls back
    // to the default size.
    if (size.isEmpty()) size = defaultSize(name, kind);
    // The callback captures the name and kind by value, so it stays usable after this function
    // returns and draws into whatever rectangle it is later given.
    return Image(size, [name, kind](QPainter& p, const QRectF& r) { paint(p, r, name, kind); }, name);
}
