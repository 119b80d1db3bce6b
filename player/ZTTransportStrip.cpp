#include "ZTTransportStrip.h"

#include "Slider.h"
#include "ZTInfoViewLayer.h"
#include "ZTProMovieSliderView.h"
#include "ZTProTimeCodeView.h"
#include "ZTQTMovieView.h"
#include "ZTTransportButton.h"
#include "ZTTransportController.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {
ZTTransportButton* transportButton(QWidget* parent, const char* name) {
    auto* b = new ZTTransportButton(parent);
    b->setObjectName(QLatin1String(name));
    return b;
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
    c.mMovieVolumeSlider = new Slider(strip);
    c.mMovieVolumeSlider->setObjectName(QStringLiteral("mMovieVolumeSlider"));
    c.mMovieVolumeSlider->setFixedWidth(70);
    s.row->addWidget(c.mMovieVolumeSlider);
    c.mFullScreenBtn = transportButton(strip, "mFullScreenBtn");
    s.row->addWidget(c.mFullScreenBtn);

    auto* panel = new QWidget;
    s.fullScreenPanel = panel;
    panel->setObjectName(QStringLiteral("fullScreenControlView"));
    panel->setFixedSize(420, 60);
    s.panelRow = new QHBoxLayout(panel);
    c.mFullScreenFastRewindBtn = transportButton(panel, "mFullScreenFastRewindBtn");
    c.mFullScreenPlayBtn = transportButton(panel, "mFullScreenPlayBtn");
    c.mFullScreenFastForwardBtn = transportButton(panel, "mFullScreenFastForwardBtn");
    c.mFullScreenVolumeSlider = new Slider(panel);
    c.mFullScreenVolumeSlider->setObjectName(QStringLiteral("mFullScreenVolumeSlider"));
    for (QWidget* w : {static_cast<QWidget*>(c.mFullScreenFastRewindBtn), static_cast<QWidget*>(c.mFullScreenPlayBtn),
                       static_cast<QWidget*>(c.mFullScreenFastForwardBtn), static_cast<QWidget*>(c.mFullScreenVolumeSlider)})
        s.panelRow->addWidget(w);

    view->setTimeCodeView(s.timeCode);
    view->setTotalTimeCodeView(s.totalTimeCode);
    view->setScrubbingSlider(s.slider);
    view->setVolumeImageView(s.volumeImage);
    view->setFullScreenControlView(panel);
    view->setInfoView(new ZTInfoViewLayer(view));
    return s;
}

void ZTTransportStrip::insertBeforeFullScreen(QWidget* widget) const { row->insertWidget(row->count() - 1, widget); }
