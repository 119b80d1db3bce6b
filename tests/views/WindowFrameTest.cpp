#include "tests/views/ViewTestSupport.h"
#include "controls/ZTProWindowButton.h"
#include "controls/ZTRolloverButton.h"
#include "views/ZTWindowFrame.h"

#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <vector>

namespace {

// Records what the frame asks of the window system and answers as told.
struct RecordedRequests {
    explicit RecordedRequests(bool accept) {
        ZTWindowFrame::setSystemRequests({[this, accept](QWindow* w) {
                                              moves.push_back(w);
                                              return accept;
                                          },
                                          [this, accept](QWindow* w, Qt::Edges edges) {
                                              resizes.push_back({w, edges});
                                              return accept;
                                          }});
    }
    ~RecordedRequests() { ZTWindowFrame::setSystemRequests(ZTWindowFrame::platformRequests()); }
    std::vector<QWindow*> moves;
    std::vector<std::pair<QWindow*, Qt::Edges>> resizes;
};

// A window that may refuse to close, counting the questions.
class Refusing : public QWidget {
public:
    bool allow = false;
    int asked = 0;

protected:
    void closeEvent(QCloseEvent* e) override {
        ++asked;
        allow ? e->accept() : e->ignore();
    }
};

QString imageName(const char* name) { return NamedImage::image(QString::fromLatin1(name)).name(); }

}  // namespace

TEST(WindowFrame, ButtonsOfferedByTheWindowsKind) {
    struct Case {
        Qt::WindowFlags flags;
        bool fixed;
        std::array<bool, 3> want;
    };
    const Qt::WindowFlags all = Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
    const Case cases[] = {
        {Qt::Window | all, false, {true, true, true}},
        {Qt::Window | all, true, {true, true, false}},  // a fixed size cannot zoom
        {Qt::Dialog | Qt::WindowCloseButtonHint, false, {true, false, false}},
        {Qt::Tool | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint, false, {true, false, true}},
        {Qt::Window | Qt::CustomizeWindowHint, false, {false, false, false}},
    };
    for (const Case& c : cases) EXPECT_EQ(ZTWindowFrame::standardButtons(c.flags, c.fixed), c.want) << int(c.flags);

    // Real windows: a plain window offers all three, a dialog only close.
    QWidget window;
    ZTWindowFrame* wf = ZTWindowFrame::install(&window, ZTWindowFrame::WindowStyle);
    QDialog dialog;
    ZTWindowFrame* df = ZTWindowFrame::install(&dialog, ZTWindowFrame::WindowStyle);
    for (auto b : {ZTWindowFrame::CloseButton, ZTWindowFrame::MinimizeButton, ZTWindowFrame::ZoomButton}) {
        EXPECT_TRUE(wf->isButtonEnabled(b));
        EXPECT_EQ(df->isButtonEnabled(b), b == ZTWindowFrame::CloseButton);
        EXPECT_EQ(df->button(b)->isEnabled(), b == ZTWindowFrame::CloseButton);
    }
}

TEST(WindowFrame, PartsAndGeometry) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* content = new QLabel(QStringLiteral("content"));
    layout->addWidget(content);
    window.resize(300, 200);
    ZTWindowFrame* frame = ZTWindowFrame::install(&window, ZTWindowFrame::WindowStyle);
    EXPECT_EQ(ZTWindowFrame::install(&window, ZTWindowFrame::PanelStyle), frame);  // one frame per window
    EXPECT_EQ(ZTWindowFrame::of(&window), frame);
    window.show();
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    // The title strip across the top; the content laid out under it.
    ASSERT_NE(frame->titleBar(), nullptr);
    EXPECT_EQ(frame->titleBar()->geometry(), QRect(0, 0, 300, 22));
    EXPECT_EQ(content->geometry(), QRect(0, 22, 300, 178));
    // Close, minimize, zoom from the left: 14 wide, 6 apart, centred in the strip.
    const ZTWindowFrame::Button order[3] = {ZTWindowFrame::CloseButton, ZTWindowFrame::MinimizeButton, ZTWindowFrame::ZoomButton};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(frame->button(order[i])->geometry(), QRect(8 + i * 20, 4, 14, 14)) << i;
    // The grips: thin sides, square corners, none overlapping another.
    struct Grip {
        int index;
        QRect rect;
        Qt::Edges edges;
    };
    const Grip grips[] = {
        {0, QRect(0, 12, 4, 176), Qt::LeftEdge},
        {1, QRect(296, 12, 4, 176), Qt::RightEdge},
        {2, QRect(12, 0, 276, 4), Qt::TopEdge},
        {3, QRect(12, 196, 276, 4), Qt::BottomEdge},
        {4, QRect(0, 0, 12, 12), Qt::TopEdge | Qt::LeftEdge},
        {5, QRect(288, 0, 12, 12), Qt::TopEdge | Qt::RightEdge},
        {6, QRect(0, 188, 12, 12), Qt::BottomEdge | Qt::LeftEdge},
        {7, QRect(288, 188, 12, 12), Qt::BottomEdge | Qt::RightEdge},
    };
    for (const Grip& g : grips) {
        EXPECT_EQ(ZTWindowFrame::gripRect(QSize(300, 200), g.index), g.rect) << g.index;
        EXPECT_EQ(ZTWindowFrame::gripEdges(g.index), g.edges) << g.index;
        EXPECT_EQ(frame->grip(g.index)->geometry(), g.rect) << g.index;
        EXPECT_TRUE(frame->grip(g.index)->isVisible());
        for (const Grip& other : grips)
            if (other.index != g.index) EXPECT_FALSE(g.rect.intersects(other.rect)) << g.index << " " << other.index;
    }
    // Following a resize; gone while the window cannot be resized.
    window.resize(400, 260);
    EXPECT_EQ(frame->titleBar()->width(), 400);
    EXPECT_EQ(frame->grip(7)->geometry(), QRect(388, 248, 12, 12));
    window.setFixedSize(410, 260);
    EXPECT_FALSE(frame->grip(0)->isVisible());
    window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window.showMaximized();
    EXPECT_FALSE(frame->grip(0)->isVisible());

    // The panel: 11-point buttons one point in; a sheet has no strip, buttons or grips.
    QWidget panel;
    ZTWindowFrame* pf = ZTWindowFrame::install(&panel, ZTWindowFrame::PanelStyle);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pf->button(order[i])->geometry(), QRect(9 + i * 17, 6, 11, 11)) << i;
    QDialog sheet(&window, Qt::Sheet);
    ZTWindowFrame* sf = ZTWindowFrame::install(&sheet, ZTWindowFrame::SheetStyle);
    EXPECT_EQ(sf->titleBar(), nullptr);
    EXPECT_EQ(sf->button(ZTWindowFrame::CloseButton), nullptr);
    EXPECT_EQ(sf->grip(0), nullptr);
    EXPECT_EQ(sheet.contentsMargins().top(), 0);
}

TEST(WindowFrame, ButtonsActOnTheirOwnWindow) {
    Refusing first, second;
    ZTWindowFrame* f1 = ZTWindowFrame::install(&first, ZTWindowFrame::WindowStyle);
    ZTWindowFrame::install(&second, ZTWindowFrame::WindowStyle);
    first.show();
    second.show();
    second.activateWindow();  // another window is key
    // Close asks the window once and honours its refusal; then closes when allowed.
    f1->button(ZTWindowFrame::CloseButton)->click();
    EXPECT_EQ(first.asked, 1);
    EXPECT_TRUE(first.isVisible());
    first.allow = true;
    f1->button(ZTWindowFrame::CloseButton)->click();
    EXPECT_EQ(first.asked, 2);
    EXPECT_FALSE(first.isVisible());
    EXPECT_EQ(second.asked, 0);
    EXPECT_TRUE(second.isVisible());
    // Zoom maximizes and back; minimize minimizes; the other window is untouched.
    first.show();
    f1->button(ZTWindowFrame::ZoomButton)->click();
    EXPECT_TRUE(first.isMaximized());
    EXPECT_FALSE(second.isMaximized());
    f1->button(ZTWindowFrame::ZoomButton)->click();
    EXPECT_FALSE(first.isMaximized());
    f1->button(ZTWindowFrame::MinimizeButton)->click();
    EXPECT_TRUE(first.isMinimized());
    EXPECT_FALSE(second.isMinimized());
}

TEST(WindowFrame, LooksFollowTheWindowsState) {
    QWidget window;
    auto* toolbar = new QWidget(&window);
    ZTWindowFrame* frame = ZTWindowFrame::install(&window, ZTWindowFrame::WindowStyle);
    EXPECT_EQ(frame->toolbarButton(), nullptr);  // no toolbar, no toggle
    frame->setToolbar(toolbar);
    frame->setButtonEnabled(ZTWindowFrame::ZoomButton, false);
    window.resize(300, 200);
    window.show();
    ASSERT_NE(frame->toolbarButton(), nullptr);
    EXPECT_EQ(frame->toolbarButton()->geometry(), QRect(272, 6, 20, 10));

    struct Look {
        bool active;
        const char* close;
        const char* zoom;
        const char* toolbar;
    };
    for (const Look& l : {Look{true, "14x14_default", "14x14_disable", "20x10_tb_d"},
                          Look{false, "14x14_disable", "14x14_disable", "20x10_tb_de"},
                          Look{true, "14x14_default", "14x14_disable", "20x10_tb_d"}}) {
        l.active ? frame->setActiveWindow() : frame->setInactiveWindow();
        EXPECT_EQ(frame->looksActive(), l.active);
        EXPECT_EQ(frame->button(ZTWindowFrame::CloseButton)->normalImage().name(), imageName(l.close));
        EXPECT_EQ(frame->button(ZTWindowFrame::ZoomButton)->normalImage().name(), imageName(l.zoom));
        EXPECT_EQ(frame->toolbarButton()->normalImage().name(), imageName(l.toolbar));
    }
    EXPECT_EQ(frame->button(ZTWindowFrame::CloseButton)->rolloverImage().name(), imageName("14x14_close"));
    EXPECT_EQ(frame->button(ZTWindowFrame::CloseButton)->alternateImage().name(), imageName("14x14_closePressed"));
    EXPECT_EQ(frame->toolbarButton()->rolloverImage().name(), imageName("20x10_tb_r"));
    EXPECT_EQ(frame->toolbarButton()->alternateImage().name(), imageName("20x10_tb_p"));
    EXPECT_FALSE(frame->button(ZTWindowFrame::ZoomButton)->isEnabled());
    // The toggle hides and shows the toolbar.
    ASSERT_TRUE(toolbar->isVisible());
    frame->toolbarButton()->click();
    EXPECT_FALSE(toolbar->isVisible());
    frame->toolbarButton()->click();
    EXPECT_TRUE(toolbar->isVisible());
}

TEST(WindowFrame, DraggingAsksTheWindowSystem) {
    QWidget window;
    ZTWindowFrame* frame = ZTWindowFrame::install(&window, ZTWindowFrame::WindowStyle);
    window.setGeometry(100, 100, 300, 200);
    window.show();
    QWidget* title = frame->titleBar();
    {
        RecordedRequests requests(true);
        // A click on the title is not a drag.
        QTest::mouseClick(title, Qt::LeftButton, {}, QPoint(150, 10));
        EXPECT_TRUE(requests.moves.empty());
        // A press and a drag on the title asks for a move, once.
        QTest::mousePress(title, Qt::LeftButton, {}, QPoint(150, 10));
        QTest::mouseMove(title, QPoint(170, 14));
        QTest::mouseMove(title, QPoint(190, 18));
        QTest::mouseRelease(title, Qt::LeftButton, {}, QPoint(190, 18));
        ASSERT_EQ(requests.moves.size(), 1u);
        EXPECT_EQ(requests.moves[0], window.windowHandle());
        EXPECT_EQ(window.pos(), QPoint(100, 100));  // the window system moves it, not we
        // A press on a grip asks for a resize at its edges.
        for (int i = 0; i < 8; ++i) {
            QTest::mousePress(frame->grip(i), Qt::LeftButton, {}, QPoint(2, 2));
            QTest::mouseRelease(frame->grip(i), Qt::LeftButton, {}, QPoint(2, 2));
        }
        ASSERT_EQ(requests.resizes.size(), 8u);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(requests.resizes[i].first, window.windowHandle());
            EXPECT_EQ(requests.resizes[i].second, ZTWindowFrame::gripEdges(i)) << i;
        }
        // A press on a title button is the button's, not a move.
        QTest::mousePress(frame->button(ZTWindowFrame::ZoomButton), Qt::LeftButton, {}, QPoint(7, 7));
        QTest::mouseMove(frame->button(ZTWindowFrame::ZoomButton), QPoint(30, 7));
        QTest::mouseRelease(frame->button(ZTWindowFrame::ZoomButton), Qt::LeftButton, {}, QPoint(30, 7));
        EXPECT_EQ(requests.moves.size(), 1u);
    }
    {
        // Where the window system refuses, the window follows the pointer itself.
        RecordedRequests refused(false);
        const QPoint start = window.pos();
        QTest::mousePress(title, Qt::LeftButton, {}, QPoint(150, 10));
        QTest::mouseMove(title, QPoint(180, 30));
        QTest::mouseRelease(title, Qt::LeftButton, {}, QPoint(180, 30));
        EXPECT_EQ(refused.moves.size(), 1u);
        EXPECT_EQ(window.pos(), start + QPoint(30, 20));
        const QSize size = window.size();
        QTest::mousePress(frame->grip(7), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseMove(frame->grip(7), QPoint(45, 25));
        QTest::mouseRelease(frame->grip(7), Qt::LeftButton, {}, QPoint(45, 25));
        EXPECT_EQ(window.size(), size + QSize(40, 20));
    }
}

TEST(WindowFrame, DoubleClickOnTheTitleZooms) {
    QWidget window;
    QDialog dialog;  // no zoom button: a double click does nothing
    ZTWindowFrame* wf = ZTWindowFrame::install(&window, ZTWindowFrame::WindowStyle);
    ZTWindowFrame* df = ZTWindowFrame::install(&dialog, ZTWindowFrame::WindowStyle);
    window.show();
    dialog.show();
    RecordedRequests requests(true);
    QTest::mouseDClick(wf->titleBar(), Qt::LeftButton, {}, QPoint(150, 10));
    EXPECT_TRUE(window.isMaximized());
    QTest::mouseDClick(wf->titleBar(), Qt::LeftButton, {}, QPoint(150, 10));
    EXPECT_FALSE(window.isMaximized());
    QTest::mouseDClick(df->titleBar(), Qt::LeftButton, {}, QPoint(150, 10));
    EXPECT_FALSE(dialog.isMaximized());
    EXPECT_TRUE(requests.moves.empty());
}

TEST(WindowFrame, DrawsTheTitleStripOverTheGround) {
    SolidImages images;
    images.add(QStringLiteral("top_left"), 7, 22, QColor(230, 230, 200));
    images.add(QStringLiteral("top_right"), 7, 22, QColor(230, 230, 200));
    images.add(QStringLiteral("panel_top_left"), 7, 22, QColor(10, 200, 10));
    images.add(QStringLiteral("panel_middle"), 1, 22, QColor(10, 10, 200));
    images.add(QStringLiteral("panel_top_right"), 7, 22, QColor(200, 200, 10));
    QWidget window;
    window.setWindowTitle(QStringLiteral("<b>Title</b>"));
    ZTWindowFrame::install(&window, ZTWindowFrame::WindowStyle);
    window.resize(400, 200);
    const QImage img = renderOnWhite(window);
    // The strip is the column of the title images, repeated; the gradient below it.
    for (int x : {1, 80, 300, 398}) EXPECT_TRUE(near(img, x, 2, QColor(230, 230, 200))) << x;
    EXPECT_TRUE(near(img, 200, 199, grey(0.682), 3));
    EXPECT_GT(qGray(img.pixel(200, 60)), qGray(img.pixel(200, 199)));
    // The title is drawn in the middle of the strip (dark ink), as plain text.
    int ink = 0;
    for (int x = 100; x < 300; ++x)
        for (int y = 2; y < 20; ++y) ink += qGray(img.pixel(x, y)) < 90;
    EXPECT_GT(ink, 20);

    // The panel: the light ground, the strip from the left corner image to the right one.
    QWidget panel;
    ZTWindowFrame::install(&panel, ZTWindowFrame::PanelStyle);
    panel.resize(200, 160);  // narrower than 300
    const QImage pimg = renderOnWhite(panel);
    EXPECT_TRUE(near(pimg, 100, 150, QColor(196, 196, 196), 1));
    EXPECT_TRUE(near(pimg, 3, 20, QColor(10, 200, 10)));
    EXPECT_TRUE(near(pimg, 100, 20, QColor(10, 10, 200)));
    EXPECT_TRUE(near(pimg, 196, 20, QColor(200, 200, 10)));

    // A sheet: the gradient alone.
    QDialog sheet(&window, Qt::Sheet);
    ZTWindowFrame::install(&sheet, ZTWindowFrame::SheetStyle);
    sheet.resize(200, 100);
    const QImage simg = renderOnWhite(sheet);
    EXPECT_TRUE(near(simg, 100, 1, grey(0.737), 3));
}

// The toolbar toggle sits on the light title strip: each of its looks is a light pill
// (not a dark block), and the pressed look is darker than the normal one.
TEST(WindowFrame, TheToolbarToggleReadsOnTheLightStrip) {
    auto middle = [](const char* name) {
        const Image image = NamedImage::image(QString::fromLatin1(name));
        EXPECT_EQ(image.size(), QSizeF(20, 10)) << name;
        const QImage px = image.toImage(QSize(20, 10));
        return px.isNull() ? 0 : qGray(px.pixel(10, 5));
    };
    struct Look {
        const char* name;
        int atLeast;
    };
    for (const Look& l : {Look{"20x10_tb_d", 190}, Look{"20x10_tb_de", 190}, Look{"20x10_tb_r", 170}, Look{"20x10_tb_p", 120}})
        EXPECT_GE(middle(l.name), l.atLeast) << l.name;
    EXPECT_LT(middle("20x10_tb_p"), middle("20x10_tb_d"));
}

// The title is centred on the strip, moves aside on a narrow panel rather than being cut
// short, and never runs under the buttons.
TEST(WindowFrame, TitleUsesTheRoomBesideTheButtons) {
    struct Case {
        ZTWindowFrame::Style style;
        int width;
        bool centred;
    };
    for (const Case& c : {Case{ZTWindowFrame::PanelStyle, 200, false}, Case{ZTWindowFrame::WindowStyle, 400, true}}) {
        QWidget window;
        window.setWindowTitle(QStringLiteral("Matroska Converter"));
        ZTWindowFrame* frame = ZTWindowFrame::install(&window, c.style);
        window.resize(c.width, 150);
        const QImage img = renderOnWhite(window);
        int first = -1, last = -1;
        for (int x = 0; x < c.width; ++x)
            for (int y = 4; y < 18; ++y)
                if (qGray(img.pixel(x, y)) < 120 && x > frame->button(ZTWindowFrame::ZoomButton)->geometry().right() + 1) {
                    if (first < 0) first = x;
                    last = x;
                }
        ASSERT_GE(first, 0) << c.width;
        const int whole = frame->titleBar()->fontMetrics().horizontalAdvance(window.windowTitle());
        EXPECT_GE(last - first + 1, whole * 8 / 10) << c.width;
        EXPECT_GT(first, frame->button(ZTWindowFrame::ZoomButton)->geometry().right() + 4) << c.width;
        if (c.centred) {
            EXPECT_NEAR((first + last) / 2.0, c.width / 2.0, 4) << c.width;
        }
    }
}
