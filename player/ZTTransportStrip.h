#pragma once
// The transport strip under a pane's movie (begin, rewind, step back, play, step on,
// forward, end, the time codes around the position slider, the jumps, the volume and
// full screen) and the panel the movie view shows over the picture in full screen
// (fast rewind, play, fast forward, volume, and the times around a position slider).
// Both panes that play movies build theirs here, filling the transport controller's
// outlets and handing the time displays to the movie view; each adds its own buttons
// to the rows afterwards.
class QHBoxLayout;
class QLabel;
class QWidget;
class ZTProMovieSliderView;
class ZTProTimeCodeView;
class ZTQTMovieView;
class ZTTransportController;

struct ZTTransportStrip {
    QWidget* strip = nullptr;            // the strip (no parent yet)
    QHBoxLayout* row = nullptr;          // its row; the full-screen button is last
    QWidget* fullScreenPanel = nullptr;  // owned by the movie view from its load on
    QHBoxLayout* panelRow = nullptr;
    ZTProTimeCodeView* timeCode = nullptr;
    ZTProTimeCodeView* totalTimeCode = nullptr;
    ZTProMovieSliderView* slider = nullptr;
    QLabel* volumeImage = nullptr;

    // `name` is the strip's object name.
    static ZTTransportStrip make(ZTTransportController& controller, ZTQTMovieView* view, const char* name);
    // Puts a button into the strip's row just before the full-screen button.
    void insertBeforeFullScreen(QWidget* widget) const;
};
