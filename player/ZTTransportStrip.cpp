#include "player/ZTTransportStrip.h"

#include "controls/Slider.h"
#include "views/ZTBackgroundView.h"
#include "player/ZTInfoViewLayer.h"
#include "controls/ZTSlider.h"
#include "player/ZTTimeArrangeView.h"
#include "player/ZTProMovieSliderView.h"
#include "controls/ZTProTimeCodeView.h"
#include "player/ZTQTMovieView.h"
#include "player/ZTTransportButton.h"
#include "player/ZTTransportController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {
ZTTransportButton* transportButton(QWidget* parent, const char* name) {
    auto* b = new ZTTransportButton(parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// A time display for the full-screen panel, wide enough for the longest time it shows
// ("-00:00:00:00"): the panel's times are placed by hand, not by a layout.
ZTProTimeCodeView* panelTimeCode(QWidget* parent, const char* name) {
    auto* v = new ZTProTimeCodeView(parent);
    v->setObjectName(QLatin1String(name));
    v->setTimeString(QStringLiteral("-00:00:00:00"));
    v->resize(v->minimumSizeHint().width() + 2, v->sizeHint().height());
    v->setTimeString(QString());
    return v;
}
}  // namespace

ZTTransportStrip ZTTransportStrip::make(ZTTransportController& c, ZTQTMovieView* view, const char* name) {
    ZTTransportStrip s;
    auto* strip = new QWidget;
    s.strip = strip;
    strip->setObjectName(QLatin1String(name));
    strip->setAutoFillBackground(true);
    QPalette pal = strip->palette();
    // Dark, as the picture above it: the transport pictures are light glyphs.
    pal.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    strip->setPalette(pal);
    s.row = new QHBoxLayout(strip);
    s.row->setContentsMargins(6, 2, 6, 2);
    s.row->setSpacing(4);
    c.mGotoBeginBtn = transportButton(strip, "mGotoBeginBtn");
    c.mFastBackwardButton = transportButton(strip, "mFastBackwardButton");
    c.mStepbacwardBtn = transportButton(strip, "mStepbacwardBtn");
    c.mPlayButton = transportButton(strip, "mPlayButton");
    c.mStepforwardBtn = transportButton(strip, "mStepforwardBtn");
    c.mFastForwardBtn = transportButton(strip, "mFastForwardBtn");
    c.mGotoEndBtn = transportButton(strip, "mGotoEndBtn");
    for (ZTTransportButton* b : {c.mGotoBeginBtn.data(), c.mFastBackwardButton.data(), c.mStepbacwardBtn.data(),
                                 c.mPlayButton.data(), c.mStepforwardBtn.data(), c.mFastForwardBtn.data(), c.mGotoEndBtn.data()})
        s.row->addWidget(b);
    s.row->addSpacing(8);
    s.timeCode = new ZTProTimeCodeView(strip);
    s.timeCode->setObjectName(QStringLiteral("mTimeCodeView"));
    s.row->addWidget(s.timeCode);
    s.slider = new ZTProMovieSliderView(strip);
    s.slider->setObjectName(QStringLiteral("mScrubbingSlider"));
    s.slider->setMinimumWidth(60);
    s.row->addWidget(s.slider, 1);
    s.totalTimeCode = new ZTProTimeCodeView(strip);
    s.totalTimeCode->setObjectName(QStringLiteral("mTotalTimeCodeView"));
    s.row->addWidget(s.totalTimeCode);
    c.mJumpBacwardBtn = transportButton(strip, "mJumpBacwardBtn");
    c.mJumpforwardBtn = transportButton(strip, "mJumpforwardBtn");
    s.row->addWidget(c.mJumpBacwardBtn);
    s.row->addWidget(c.mJumpforwardBtn);
    s.row->addSpacing(8);
    s.volumeImage = new QLabel(strip);
    s.volumeImage->setObjectName(QStringLiteral("mVolumeImageView"));
    s.volumeImage->setFixedSize(16, 16);
    s.row->addWidget(s.volumeImage);
    // The dark slider look: the standard one draws its knob alone, with no track to show
    // where the volume stands.
    c.mMovieVolumeSlider = new ZTHUDSlider(strip);
    c.mMovieVolumeSlider->setObjectName(QStringLiteral("mMovieVolumeSlider"));
    c.mMovieVolumeSlider->setFixedWidth(70);
    s.row->addWidget(c.mMovieVolumeSlider);
    c.mFullScreenBtn = transportButton(strip, "mFullScreenBtn");
    s.row->addWidget(c.mFullScreenBtn);

    // The full-screen panel: the transport and the volume on top, and below them the
    // position slider between the current and the remaining time, as in the window.
    // On the dark rounded plate of the movie's panels, so that the light glyphs, the
    // times and the slider read over any picture.
    auto* panel = new ZTMovieBlkView;
    s.fullScreenPanel = panel;
    panel->setObjectName(QStringLiteral("fullScreenControlView"));
    panel->setFixedSize(440, 80);
    auto* panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(12, 6, 12, 4);
    panelColumn->setSpacing(0);
    s.panelRow = new QHBoxLayout;
    panelColumn->addLayout(s.panelRow);
    c.mFullScreenFastRewindBtn = transportButton(panel, "mFullScreenFastRewindBtn");
    c.mFullScreenPlayBtn = transportButton(panel, "mFullScreenPlayBtn");
    c.mFullScreenFastForwardBtn = transportButton(panel, "mFullScreenFastForwardBtn");
    auto* panelVolumeImage = new QLabel(panel);
    panelVolumeImage->setObjectName(QStringLiteral("mFullScreenVolumeImageView"));
    panelVolumeImage->setFixedSize(16, 16);
    c.mFullScreenVolumeSlider = new ZTHUDSlider(panel);
    c.mFullScreenVolumeSlider->setObjectName(QStringLiteral("mFullScreenVolumeSlider"));
    c.mFullScreenVolumeSlider->setFixedWidth(90);
    for (QWidget* w : {static_cast<QWidget*>(c.mFullScreenFastRewindBtn), static_cast<QWidget*>(c.mFullScreenPlayBtn),
                       static_cast<QWidget*>(c.mFullScreenFastForwardBtn), static_cast<QWidget*>(panelVolumeImage),
                       static_cast<QWidget*>(c.mFullScreenVolumeSlider)})
        s.panelRow->addWidget(w);
    // The remaining time and the slider are laid out by the time strip (time at its
    // right edge, slider between); the current time takes the room left of the slider.
    auto* times = new ZTTimeArrangeView(panel);
    times->setObjectName(QStringLiteral("fullScreenTimeView"));
    ZTProTimeCodeView* panelTotal = panelTimeCode(times, "mFullScreenTotalTimeCodeView");
    auto* panelSlider = new ZTProMovieSliderView(times);
    panelSlider->setObjectName(QStringLiteral("mFullScreenSliderView"));
    panelSlider->resize(100, s.slider->sizeHint().height());
    ZTProTimeCodeView* panelTime = panelTimeCode(times, "mFullScreenTimeCodeView");
    times->setFixedHeight(std::max(panelTotal->height(), panelSlider->height()) + 8);
    panelTime->move(80 - panelTime->width() - 2, times->height() - 5 - panelTime->height());
    panelColumn->addWidget(times);

    view->setTimeCodeView(s.timeCode);
    view->setTotalTimeCodeView(s.totalTimeCode);
    view->setScrubbingSlider(s.slider);
    view->setVolumeImageView(s.volumeImage);
    view->setFullScreenControlView(panel);
    view->setFullScreenTimeCodeView(panelTime);
    view->setFullScreenTotalTimeCodeView(panelTotal);
    view->setFullScreenSliderView(panelSlider);
    view->setFullScreenVolumeImageView(panelVolumeImage);
    view->setInfoView(new ZTInfoViewLayer(view));
    return s;
}

void ZTTransportStrip::insertBeforeFullScreen(QWidget* widget) const { row->insertWidget(row->count() - 1, widget); }
