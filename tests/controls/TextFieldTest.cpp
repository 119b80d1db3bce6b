/*
 * Checks text field cells and search fields. Each cell kind, editable or not, is rendered empty on
 * white and probed at edge and centre pixels for its bevel and fill. Further tests cover the
 * margins and palette each cell applies to its TextField, and truncateString cutting at whole
 * characters with an ellipsis. They also cover ZTTextFieldCell's vertical centring, and the HUD
 * search field's right cap, which changes image with search mode and cancel press and clears the
 * text when clicked.
 */
#include "tests/controls/ControlImages.h"
#include "tests/controls/Input.h"
#include "controls/SearchField.h"
#include "controls/TextField.h"


#include <gtest/gtest.h>

namespace {
// Maps a 0 to 1 weight to an even grey, rounded to the nearest channel value.
QColor grey(double w) {
    const int v = int(w * 255 + 0.5);
    return QColor(v, v, v);
}
// Renders the field on white; text empty so only the cell's drawing shows.
QImage drawn(TextField& f) {
    return renderOnWhite(f);
}
}  // namespace

TEST(TextFieldCells, BevelRowsAndPlates) {
    struct Probe {
        int x, y;
        double grey;
    };
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TextFieldCell>()> make;
        bool editable;
        std::vector<Probe> probes;
    };
    // For editable cells, rows 0 and 19 and columns 0 and 99 are the outer edge, rows 1 and 18 and
    // columns 1 and 98 the inner line, and (50, 10) the fill. Label cases have a white column 1
    // and a flat fill. The HUD label is black at x 3, and the frameless label is white at every
    // probe.
    const std::vector<Case> cases = {
        {"HUD editable", [] { return std::make_unique<ZTHUDTextFieldCell>(); }, true,
         {{50, 0, 0.04}, {50, 1, 0.26}, {50, 19, 0.05}, {50, 18, 0.41}, {0, 10, 0.05}, {1, 1, 0.24}, {1, 10, 0.31},
          {99, 10, 0.05}, {98, 10, 0.31}, {50, 10, 0.33}}},
        {"standard editable", [] { return std::make_unique<ZTProStdTextFieldCell>(); }, true,
         {{50, 0, 0.28}, {50, 1, 0.73}, {50, 19, 0.57}, {50, 18, 0.95}, {0, 10, 0.57}, {1, 1, 0.68}, {1, 10, 0.78},
          {99, 10, 0.57}, {98, 10, 0.78}, {50, 10, 0.85}}},
        {"HUD label", [] { return std::make_unique<ZTHUDTextFieldCell>(); }, false, {{1, 10, 1.0}, {50, 10, 0.23}, {3, 10, 0.0}}},
        {"standard label", [] { return std::make_unique<ZTProStdTextFieldCell>(); }, false, {{1, 10, 1.0}, {50, 10, 0.77}}},
        {"frameless label", [] { return std::make_unique<ZTHUDStdTextFieldCell>(); }, false, {{1, 10, 1.0}, {50, 10, 1.0}}},
    };
    for (const Case& c : cases) {
        TextField f(c.make(), nullptr);
        f.resize(100, 20);
        f.setEditable(c.editable);
        const QImage img = drawn(f);
        // Each probe allows a difference of 2 per channel.
        for (const Probe& p : c.probes) EXPECT_TRUE(near(img, p.x, p.y, grey(p.grey), 2)) << c.name << " " << p.x << "," << p.y;
    }
    // The dark inset field: a translucent fill and its own inner lines.
    TextField dark(std::make_unique<ZTProTextFieldCell>(), nullptr);
    dark.resize(100, 22);
    const QImage img = drawn(dark);
    // Over white, the translucent fill comes out as (89, 89, 89) in the middle, with its own lines
    // at rows 0 and 21 and column 1.
    EXPECT_TRUE(near(img, 50, 10, QColor(89, 89, 89), 2));
    EXPECT_TRUE(near(img, 50, 0, grey(0.24), 2));
    EXPECT_TRUE(near(img, 50, 21, grey(0.36), 2));
    EXPECT_TRUE(near(img, 1, 10, grey(0.29), 2));
}

TEST(TextFieldCells, InsetsAndEditorColours) {
    TextField f(std::make_unique<ZTProStdTextFieldCell>(), nullptr);
    f.resize(100, 20);
    f.setEditable(false);
    // Label margins are (2, 1, 2, 0). Switching to editable must replace them with (0, 0, 1, 0)
    // and set a blue-grey Highlight.
    EXPECT_EQ(f.textMargins(), QMargins(2, 1, 2, 0));
    f.setEditable(true);
    EXPECT_EQ(f.textMargins(), QMargins(0, 0, 1, 0));
    EXPECT_EQ(f.palette().color(QPalette::Highlight), QColor::fromRgbF(0.59f, 0.62f, 0.66f));
    TextField dark(std::make_unique<ZTProTextFieldCell>(), nullptr);
    dark.resize(100, 30);
    // The dark field uses margins of 10, 8, 10, 0, white text and red selected text.
    EXPECT_EQ(dark.textMargins(), QMargins(10, 8, 10, 0));
    EXPECT_EQ(dark.palette().color(QPalette::HighlightedText), QColor(Qt::red));
    EXPECT_EQ(dark.palette().color(QPalette::Text), QColor(Qt::white));
    auto* cell = static_cast<ZTProTextFieldCell*>(dark.cell());
    // An invalid selected-text colour, once applyCell runs, leaves the default palette's
    // HighlightedText in place.
    cell->setSelectedTextColor(QColor());
    dark.applyCell();
    EXPECT_EQ(dark.palette().color(QPalette::HighlightedText), QPalette().color(QPalette::HighlightedText));
    // A tiny field: no negative margins, no crash.
    dark.resize(3, 3);
    EXPECT_GE(dark.textMargins().left(), 0);
    (void)drawn(dark);
}

TEST(TextFieldCells, TruncationCutsWholeCharactersAndDropsBlanks) {
    TextAttributes a;
    a.font = Fonts::system(10.0);
    const QString ell(QChar(0x2026));
    // "ab" comes back unchanged even at width 1, as "short" does at 500.
    EXPECT_EQ(truncateString(QStringLiteral("ab"), 1, a), QStringLiteral("ab"));
    EXPECT_EQ(truncateString(QStringLiteral("short"), 500, a), QStringLiteral("short"));
    const QString words = QStringLiteral("The quick brown fox jumps");
    // The width leaves room for "The quick ", the ellipsis and one pixel, yet the result drops the
    // trailing space before the ellipsis. Width 0 leaves the ellipsis alone.
    const qreal w = textSize(QStringLiteral("The quick "), a).width() + textSize(ell, a).width() + 1;
    EXPECT_EQ(truncateString(words, w, a), QStringLiteral("The quick") + ell);
    EXPECT_EQ(truncateString(words, 0, a), ell);
    // Surrogate pairs and combining marks stay whole.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\xAC\xF0\x9F\x8E\xAC\xF0\x9F\x8E\xAC\xF0\x9F\x8E\xAC");
    for (qreal width : {5.0, 20.0, 30.0}) {
        const QString cut = truncateString(emoji, width, a);
        // A result without an ellipsis means the whole string fitted at that width, so that width
        // is skipped.
        if (!cut.endsWith(ell)) continue;  // it fitted
        // With the ellipsis removed, the length must be even and the unit before the ellipsis must
        // not be a high surrogate.
        EXPECT_EQ((cut.size() - 1) % 2, 0) << width;
        EXPECT_FALSE(cut.at(cut.size() - 2).isHighSurrogate()) << width;
    }
    const QString accents = QString::fromUtf8("e\xCC\x81" "e\xCC\x81" "e\xCC\x81" "e\xCC\x81" "e\xCC\x81");
    // Half the full width cuts partway through. A plain 'e' just before the ellipsis would mean
    // its accent had been cut off.
    const QString cut = truncateString(accents, textSize(accents, a).width() / 2, a);
    EXPECT_NE(cut.at(cut.size() - 2), QLatin1Char('e'));  // never a base letter without its accent
}

TEST(TextFieldCells, TableCellCentresItsText) {
    struct Case {
        QRectF bounds;
        qreal content;
        QRectF expected;
    };
    // 14 of content in a 30-high box is centred at y 8, that is (30 - 14) / 2. Bounds exactly 14
    // high are kept. Bounds shorter than the content (10 < 14) come back unchanged rather than
    // grown.
    for (const Case& c : {Case{{0, 0, 80, 30}, 14, {0, 8, 80, 14}}, Case{{0, 10, 80, 14}, 14, {0, 10, 80, 14}},
                          Case{{0, 0, 80, 10}, 14, {0, 0, 80, 10}}})
        EXPECT_EQ(ZTTextFieldCell::drawingRectForBounds(c.bounds, c.content), c.expected);
}

TEST(SearchFields, RightImageFollowsSearchModeAndCancelPress) {
    SolidImages images;
    images.add(QStringLiteral("search_f_hud"), 10, 20, QColor(200, 0, 0));
    images.add(QStringLiteral("search_m_hud"), 1, 20, QColor(0, 200, 0));
    images.add(QStringLiteral("search_l_hud"), 16, 20, QColor(0, 0, 200));
    images.add(QStringLiteral("search_l_c_hud"), 16, 20, QColor(200, 200, 0));
    // The left cap is 10 wide and the fill 1. The 16-wide right cap is blue when plain, (0, 200,
    // 200) in search mode and (200, 200, 0) while cancel is pressed. The plain cap ignores the
    // press.
    images.add(QStringLiteral("search_l_cc_hud"), 16, 20, QColor(0, 200, 200));
    ZTHUDSearchField f;
    f.resize(120, 20);
    struct Case {
        bool searchMode, pressed;
        QColor right;
    };
    for (const Case& c : {Case{false, false, QColor(0, 0, 200)}, Case{false, true, QColor(0, 0, 200)},
                          Case{true, false, QColor(0, 200, 200)}, Case{true, true, QColor(200, 200, 0)}}) {
        f.setSearchMode(c.searchMode);
        f.searchCell()->setClickCancel(c.pressed);
        const QImage img = renderOnWhite(f);
        EXPECT_TRUE(near(img, 4, 10, QColor(200, 0, 0)));
        EXPECT_TRUE(near(img, 60, 2, QColor(0, 200, 0)));
        // x 115 lies in the right cap, which spans x 104 to 119 of the 120-wide field.
        EXPECT_TRUE(near(img, 115, 2, c.right)) << c.searchMode << c.pressed;
    }
    f.searchCell()->setClickCancel(false);

    // Clicking the cancel image clears the text (the owner hears it through textChanged).
    f.setText(QStringLiteral("matrix"));
    f.setSearchMode(true);
    int changed = 0;
    QObject::connect(&f, &QLineEdit::textChanged, [&] { ++changed; });
    // A press on the cap at x 112 arms the cancel. Dragging to x 50 disarms it, and releasing
    // there keeps the text.
    Input::press(&f, QPointF(112, 10));
    EXPECT_TRUE(f.searchCell()->isClickCancel());
    Input::drag(&f, QPointF(50, 10));
    EXPECT_FALSE(f.searchCell()->isClickCancel());
    Input::release(&f, QPointF(50, 10));
    EXPECT_EQ(f.text(), QStringLiteral("matrix"));
    Input::click(&f, QPointF(112, 10));
    // A full click on the cap clears the text, and textChanged fires exactly once.
    EXPECT_TRUE(f.text().isEmpty());
    EXPECT_EQ(changed, 1);
    // Out of search mode the right cap is no button.
    f.setText(QStringLiteral("x"));
    f.setSearchMode(false);
    // Out of search mode a click at the same point keeps the text. The HUD field's text colour is
    // white.
    Input::click(&f, QPointF(112, 10));
    EXPECT_EQ(f.text(), QStringLiteral("x"));
    EXPECT_EQ(f.palette().color(QPalette::Text), QColor(Qt::white));
}

TEST(SearchFields, StandardFieldSitsOnAGreyPlateOverYellow) {
    ZTProSearchField f;
    f.resize(100, 22);
    const QImage img = renderOnWhite(f);
    // Centre 0.87 grey and yellow at row 0, each within 2.
    EXPECT_TRUE(near(img, 50, 11, grey(0.87), 2));
    EXPECT_TRUE(near(img, 50, 0, QColor(255, 255, 0), 2));
}
