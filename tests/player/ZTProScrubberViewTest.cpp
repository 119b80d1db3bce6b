// The scrubber: markers pushing each other, lock modes falling through to the track,
// the play head following drags, and no division by a zero duration or track.
#include "player/ZTProScrubberView.h"

#include "tests/controls/Input.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Recorder : ZTProScrubberViewDelegate {
    std::vector<std::string> calls;
    double start = -1, end = -1;
    void willDragCurrent(ZTProScrubberView*) override { calls.push_back("will"); }
    void currentChangedDuringDrag(ZTProScrubberView*) override { calls.push_back("changed"); }
    void didDragCurrent(ZTProScrubberView*) override { calls.push_back("did"); }
    void setSelectionStart(double s, double e) override {
        calls.push_back("selection");
        start = s;
        end = e;
    }
};

// A 220-point scrubber: the track runs from x 10 to 210 (200 wide). Markers stand at
// the bottom of the view (Qt y 7..20 of 20).
struct Scrubber {
    ZTProScrubberView view;
    Recorder recorder;
    Scrubber(double duration, double start, double end) {
        view.resize(220, 20);
        view.setDuration(duration);
        view.setSelectionStart(start, end);
        view.setDelegate(&recorder);
    }
    QPointF markerPoint(int which) const {
        const QRectF r = view.getFrames()[which];
        return QPointF(r.center().x(), view.height() - r.center().y());
    }
};

TEST(ZTProScrubberView, MarkersPushEachOtherAndThePlayHeadFollows) {
    struct Case {
        const char* name;
        int marker;  // 1 start, 2 end
        double dx;
        float startPos, endPos;
    };
    const Case cases[] = {
        {"start beyond end pushes the end along", 1, 100, 0.7f, 0.7f},
        {"end before start pushes the start back", 2, -80, 0.0f, 0.0f},
        {"start within the selection", 1, 20, 0.3f, 0.4f},
        {"end dragged past the track stops at 1", 2, 500, 0.2f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scrubber s(100.0, 20.0, 40.0);
        const QPointF p = s.markerPoint(c.marker);
        Input::press(&s.view, p);
        Input::drag(&s.view, p + QPointF(c.dx, 0));
        Input::release(&s.view, p + QPointF(c.dx, 0));
        EXPECT_NEAR(s.view.startPos(), c.startPos, 1e-6);
        EXPECT_NEAR(s.view.endPos(), c.endPos, 1e-6);
        // The play head follows the dragged marker.
        const float dragged = c.marker == 1 ? c.startPos : c.endPos;
        EXPECT_NEAR(s.view.current(), dragged * 100.0, 1e-4);
        EXPECT_NEAR(s.recorder.start, c.startPos * 100.0, 1e-4);
        EXPECT_NEAR(s.recorder.end, c.endPos * 100.0, 1e-4);
        EXPECT_EQ(s.recorder.calls, (std::vector<std::string>{"selection", "changed", "did"}));
    }
}

TEST(ZTProScrubberView, LockedMarkersFallThroughToTheTrack) {
    Scrubber s(100.0, 20.0, 40.0);
    s.view.setStartLockMode(true);
    s.view.setEndLockMode(true);
    const QPointF p = s.markerPoint(1);
    Input::press(&s.view, p);
    // A click on the track jumps the play head there (less half the play head's width).
    const double expected = (p.x() + 1 - 10 - 6.5) / 200.0 * 100.0;
    EXPECT_NEAR(s.view.current(), expected, 1e-3);
    Input::drag(&s.view, p + QPointF(20, 0));
    Input::release(&s.view, p + QPointF(20, 0));
    EXPECT_FLOAT_EQ(s.view.startPos(), 0.2f);
    EXPECT_FLOAT_EQ(s.view.endPos(), 0.4f);
    EXPECT_EQ(s.recorder.calls, (std::vector<std::string>{"will", "changed", "did"}));
    EXPECT_NEAR(s.view.current(), expected + 10.0, 1e-3);
}

TEST(ZTProScrubberView, NoDurationOrNoTrackMovesNothingAndSendsNothing) {
    for (const QSize size : {QSize(220, 20), QSize(18, 20)}) {
        Scrubber s(size.width() < 20 ? 100.0 : 0.0, 0.0, 0.0);
        s.view.resize(size);
        Input::press(&s.view, QPointF(size.width() / 2.0, 15));
        Input::drag(&s.view, QPointF(size.width(), 15));
        Input::release(&s.view, QPointF(size.width(), 15));
        EXPECT_TRUE(s.recorder.calls.empty());
        EXPECT_EQ(s.view.current(), 0.0);
        EXPECT_EQ(s.view.nowPos(), 0.0f);
    }
}

TEST(ZTProScrubberView, ValuesAndTheirLimits) {
    ZTProScrubberView view;
    view.resize(220, 20);
    view.setDuration(100.0);
    view.setCurrent(80.0);
    view.setDuration(50.0);
    EXPECT_EQ(view.current(), 50.0);
    const int redraws = view.redrawCount();
    view.setCurrent(50.0);
    EXPECT_EQ(view.redrawCount(), redraws);
    // An invalid selection keeps the fractions and re-applies them.
    view.setSelectionStart(10.0, 20.0);
    view.setSelectionStart(30.0, 20.0);
    EXPECT_FLOAT_EQ(view.startPos(), 0.2f);
    EXPECT_DOUBLE_EQ(view.currentStart(), double(0.2f) * 50.0);
    // A play head before the start or past the end is drawn at the track's ends.
    view.setCurrent(-10.0);
    EXPECT_DOUBLE_EQ(view.getFrames()[0].x(), 10.0 - 6.5);
    view.setCurrent(500.0);
    EXPECT_DOUBLE_EQ(view.getFrames()[0].x(), 210.0 - 6.5);
    // It draws (both styles) without trouble.
    view.setIsHudMode(true);
    EXPECT_FALSE(view.grab().isNull());
}

}  // namespace
