/*
 * Tests of the check box button, its cells and its list delegate. Every check box image name is
 * given a distinct solid colour, so sampling one pixel of a rendering shows which image was drawn
 * and at what opacity. The tests cover how HUD mode, state, enabled and pressed pick the image,
 * how the title and the hover description box appear, how cells track a press, drag and release,
 * and which colour the description box's border takes.
 */
#include "platform/graphics/Canvas.h"
#include "tests/controls/ControlImages.h"
#include "tests/controls/Input.h"
#include "controls/ZTProCheckboxButton.h"

#include <QLabel>
#include <functional>
#include <QPainter>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {
const QColor kWhite(255, 255, 255);
struct Named {
    const char* name;
    QColor color;
};
// The first letter of each name matters: the fixture sizes "C" names at 16 and all others at 14.
const Named kSet[] = {{"PCheckbox0N", QColor(200, 0, 0)},   {"PCheckbox0H", QColor(0, 200, 0)},
                      {"PCheckbox1N", QColor(0, 0, 200)},   {"PCheckbox1H", QColor(200, 200, 0)},
                      {"HUDCheckbox0N", QColor(0, 200, 200)}, {"HUDCheckbox0H", QColor(200, 0, 200)},
                      {"HUDCheckbox1N", QColor(100, 0, 0)}, {"HUDCheckbox1H", QColor(0, 100, 0)},
                      {"CheckBox_0N", QColor(0, 0, 100)},   {"CheckBox_1N", QColor(100, 100, 0)},
                      {"CheckBox_1H", QColor(0, 100, 100)}, {"CheckBox_0H", QColor(100, 0, 100)}};
// An unknown name gives an invalid QColor.
QColor colorOf(const QString& name) {
    for (const Named& n : kSet)
        if (name == QLatin1String(n.name)) return n.color;
    return QColor();
}
QColor over(const QColor& c, double a) {
    auto mix = [a](int v) { return int(v * a + 255 * (1 - a) + 0.5); };
    return QColor(mix(c.red()), mix(c.green()), mix(c.blue()));
}

class CheckFixture : public ::testing::Test {
protected:
    void SetUp() override {
        for (const Named& n : kSet) images.add(QLatin1String(n.name), n.name[0] == 'C' ? 16 : 14, n.name[0] == 'C' ? 16 : 14, n.color);
    }
    SolidImages images;
};
}  // namespace

// In standard mode an off box shows its H image and shows N while pressed, and an on box is the
// other way round. Disabled standard boxes keep the unpressed-off image, 0H, or the pressed-on
// image, 1H, and are drawn at 0.8 opacity. HUD boxes show N normally and H when pressed or
// disabled, always at full opacity.
TEST_F(CheckFixture, StateLookAndModePickTheImage) {
    struct Case {
        bool hud, on, enabled, pressed;
        const char* image;
        double fraction;
    };
    const Case cases[] = {
        {false, false, true, false, "PCheckbox0H", 1.0}, {false, false, true, true, "PCheckbox0N", 1.0},
        {false, true, true, false, "PCheckbox1N", 1.0},  {false, true, true, true, "PCheckbox1H", 1.0},
        {false, false, false, false, "PCheckbox0H", 0.8}, {false, true, false, false, "PCheckbox1H", 0.8},
        {true, false, true, false, "HUDCheckbox0N", 1.0}, {true, true, true, true, "HUDCheckbox1H", 1.0},
        {true, true, false, false, "HUDCheckbox1H", 1.0}, {true, false, false, false, "HUDCheckbox0H", 1.0},
    };
    for (const Case& c : cases) {
        ZTProCheckboxButton b;
        b.resize(120, 18);
        b.setIsHUDMode(c.hud);
        b.setState(c.on);
        b.setEnabled(c.enabled);
        if (c.pressed) b.setDown(true);
        EXPECT_EQ(b.imageName(), QLatin1String(c.image));
        const QImage img = renderOnWhite(b);
        // Standard boxes stand 2 points up (y 2..16 from the top of an 18-high view), HUD ones on the bottom edge.
        const int y = c.hud ? 10 : 8;
        EXPECT_TRUE(near(img, 8, y, over(colorOf(QLatin1String(c.image)), c.fraction))) << c.image;
    }
}

// Before a title is set, nothing is drawn right of x 19. Once set, the title, markup included,
// leaves ink there in both modes.
TEST_F(CheckFixture, TitleIsDrawnBesideTheBoxOnlyWhenSet) {
    for (bool hud : {false, true}) {
        ZTProCheckboxButton b;
        b.resize(120, 18);
        b.setIsHUDMode(hud);
        b.setHUDTextColor(Qt::black);  // visible on the white test ground
        auto inkRight = [&] {
            const QImage img = renderOnWhite(b);
            for (int x = 19; x < 120; ++x)
                for (int y = 0; y < 18; ++y)
                    if (img.pixelColor(x, y) != kWhite) return true;
            return false;
        };
        EXPECT_FALSE(inkRight());
        b.setText(QStringLiteral("<b>Show</b> guide"));
        EXPECT_TRUE(inkRight());
    }
    // A plain HUD check button starts off, and one click turns it on along with its image.
    ZTHUDCheckButton plain;
    plain.resize(100, 16);
    EXPECT_EQ(plain.imageName(), QStringLiteral("HUDCheckbox0N"));
    Input::click(&plain, QPointF(5, 8));
    EXPECT_EQ(plain.state(), 1);
    EXPECT_EQ(plain.imageName(), QStringLiteral("HUDCheckbox1N"));
}

// The box appears on hover only when there is a description and the window is active. The text
// goes in as plain text, so the markup shows as written. Leaving hides the box and clears the
// field.
TEST_F(CheckFixture, HoverDescriptionNeedsADescriptionAndTheActiveWindow) {
    QWidget window;
    window.setGeometry(400, 400, 300, 100);
    auto* box = new QWidget(&window);
    auto* field = new QLabel(box);
    auto* b = new ZTProCheckboxButton(&window);
    b->setGeometry(0, 0, 120, 18);
    b->setDescriptionBox(box, field);
    window.show();
    window.activateWindow();
    QApplication::processEvents();
    Input::enter(b);
    EXPECT_FALSE(box->isVisible());  // no description
    Input::leave(b);
    b->setDescription(QStringLiteral("Turns <i>this</i> on"));
    Input::enter(b);
    // Window activation is not guaranteed in every test setup, so these checks run only when it
    // took effect.
    if (window.isActiveWindow()) {
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(field->text(), QStringLiteral("Turns <i>this</i> on"));
        EXPECT_EQ(field->textFormat(), Qt::PlainText);
    }
    Input::leave(b);
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(field->text().isEmpty());
    // A background window shows nothing.
    QWidget other;
    other.setGeometry(50, 50, 50, 50);
    other.show();
    other.activateWindow();
    QApplication::processEvents();
    if (!window.isActiveWindow()) {
        Input::enter(b);
        EXPECT_FALSE(box->isVisible());
    }
    // The standard text colour gives a border with alpha 51, which is 0.2 of 255.
    b->setTextColor(QColor(255, 0, 0));
    EXPECT_EQ(b->descriptionBorderColor(), QColor(255, 0, 0, 51));
}

// A press outside the frame is not tracked, and stopping without a start returns false. While
// tracking, the highlight follows whether the pointer is inside the frame. Release returns true
// inside the frame and false outside.
TEST_F(CheckFixture, CellsTrackPressDragReleaseAndDrawInTheirOwnColumn) {
    ZTProHUDChkButtonCell cell;
    const QRectF frame(40, 0, 30, 18);
    EXPECT_FALSE(cell.startTracking(QPointF(10, 5), frame));  // outside: not tracked
    EXPECT_FALSE(cell.stopTracking(QPointF(50, 5)));
    EXPECT_TRUE(cell.startTracking(QPointF(50, 5), frame));
    EXPECT_TRUE(cell.isHighlighted());
    cell.continueTracking(QPointF(100, 5));
    EXPECT_FALSE(cell.isHighlighted());
    cell.continueTracking(QPointF(55, 5));
    EXPECT_TRUE(cell.stopTracking(QPointF(55, 5)));
    cell.startTracking(QPointF(50, 5), frame);
    EXPECT_FALSE(cell.stopTracking(QPointF(100, 5)));

    QImage img(80, 18, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        Canvas canvas(p, QSizeF(80, 18), true);
        ZTProHUDChkButtonCell().drawWithFrame(canvas, frame, true);
        ZTProCheckButtonCell().drawWithFrame(canvas, QRectF(0, 0, 30, 18), false);
    }
    // The HUD cell centres its 14-point image in the 30 by 18 frame at x 40, which gives x 48 to
    // 62. So x 44 is still frame margin and stays white.
    EXPECT_TRUE(near(img, 55, 9, colorOf(QStringLiteral("HUDCheckbox1N"))));  // x 48..62, y 2..16
    EXPECT_TRUE(near(img, 44, 9, kWhite));
    EXPECT_TRUE(near(img, 15, 9, colorOf(QStringLiteral("CheckBox_0N"))));  // source-atop over opaque white
}

// The check state flips only when press and release both fall on the cell. A drag off it before
// release leaves the state alone, and a press outside the rect is not handled.
TEST_F(CheckFixture, DelegateTogglesOnAClickThatStaysOnTheCell) {
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
    CheckBoxCellDelegate delegate(CheckButtonCell::Kind::HUD);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 30, 18);
    const QModelIndex idx = model.index(0, 0);
    auto send = [&](QEvent::Type t, QPointF at) {
        QMouseEvent e(t, at, at, Qt::LeftButton, t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        return delegate.editorEvent(&e, &model, option, idx);
    };
    send(QEvent::MouseButtonPress, {10, 9});
    send(QEvent::MouseButtonRelease, {10, 9});
    EXPECT_EQ(model.data(idx, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    send(QEvent::MouseButtonPress, {10, 9});
    send(QEvent::MouseMove, {90, 9});
    send(QEvent::MouseButtonRelease, {90, 9});
    EXPECT_EQ(model.data(idx, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_FALSE(send(QEvent::MouseButtonPress, {90, 9}));
}

namespace {
// Equal within one step of 255 in every channel (alpha fractions round either way).
bool sameColor(const QColor& a, const QColor& b) {
    // A tolerance of one step covers alpha fractions that round either way, such as 0.5 of 255
    // giving 127 or 128.
    const QColor x = a.toRgb(), y = b.toRgb();
    return std::abs(x.red() - y.red()) <= 1 && std::abs(x.green() - y.green()) <= 1 &&
           std::abs(x.blue() - y.blue()) <= 1 && std::abs(x.alpha() - y.alpha()) <= 1;
}
}  // namespace

// The border takes the colour set last, with its own alpha replaced: 0.2 for the standard text
// colour and 0.5 for the HUD text colour. A new button starts with HUD white because that is set
// after black. A colour given in another model, such as HSV, is compared as RGB.
TEST_F(CheckFixture, DescriptionBoxTakesTheBorderColourOfTheColourSetLast) {
    struct Step {
        const char* what;
        std::function<void(ZTProCheckboxButton&)> apply;
        QColor border;
    };
    const Step steps[] = {
        {"made: the HUD white, set after the black", [](ZTProCheckboxButton&) {}, QColor(255, 255, 255, 128)},
        {"standard colour: alpha 0.2", [](ZTProCheckboxButton& b) { b.setTextColor(QColor(200, 0, 0)); },
         QColor(200, 0, 0, 51)},
        {"HUD colour: alpha 0.5", [](ZTProCheckboxButton& b) { b.setHUDTextColor(QColor(0, 0, 255)); },
         QColor(0, 0, 255, 128)},
        {"a colour given with alpha: its own alpha goes",
         [](ZTProCheckboxButton& b) { b.setTextColor(QColor(0, 100, 0, 10)); }, QColor(0, 100, 0, 51)},
        {"a grey in another model", [](ZTProCheckboxButton& b) { b.setHUDTextColor(QColor::fromHsv(0, 0, 128)); },
         QColor(128, 128, 128, 128)},
    };
    QWidget window;
    auto* box = new ZTDescriptionBox(&window);
    box->setGeometry(10, 30, 100, 40);
    ZTProCheckboxButton b(&window);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.apply(b);
        EXPECT_TRUE(sameColor(b.descriptionBorderColor(), s.border));
        // Attached later, the box takes the colour at once; attached earlier, it follows.
        b.setDescriptionBox(box);
        EXPECT_TRUE(sameColor(box->borderColor(), s.border));
        EXPECT_TRUE(box->isHidden());
        EXPECT_EQ(box->field()->textFormat(), Qt::PlainText);
    }
    // The border is drawn: a one-point line inside the box's edge, over a white ground.
    b.setTextColor(QColor(0, 0, 0));
    QImage img(box->size(), QImage::Format_ARGB32);
    img.fill(Qt::white);
    box->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    // Black at 0.2 over white gives grey 255 - 51 = 204 along each edge, while the centre stays
    // white.
    const int expected = 255 - qRound(255 * 0.2);
    for (const QPoint& at : {QPoint(50, 0), QPoint(50, 39), QPoint(0, 20), QPoint(99, 20)}) {
        SCOPED_TRACE(at.x() * 1000 + at.y());
        EXPECT_NEAR(qGray(img.pixel(at)), expected, 1);
    }
    EXPECT_EQ(img.pixelColor(50, 20), QColor(Qt::white));
}
