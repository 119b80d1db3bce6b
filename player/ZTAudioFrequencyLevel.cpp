/*
 * Drives the bar meter. The constructor lays out channels × bands bars in a hidden container, and
 * a timer refresh reads levels from an AudioLevelReader at the player's position. applyLevels then
 * resizes the bars and hands the container a copy to repaint. The reader is made by invalidate and
 * made again whenever the player's path changes; with no movie, no sound or a failed open,
 * refreshes change nothing and the bars keep their last heights.
 */
#include "player/ZTAudioFrequencyLevel.h"

#include "player/AudioLevelReader.h"
#include "platform/graphics/Canvas.h"
#include "platform/player/MoviePlayer.h"
#include "platform/graphics/NamedImage.h"

#include <QPainter>

namespace {
int gNumberOfBands = 8;
constexpr qreal kBarWidth = 30.0;
constexpr qreal kBarHeight = 240.0;
constexpr qreal kFirstBarX = 23.0;
constexpr qreal kBarStep = 38.0;

// The bars drawn from the meter's list; the meter asks it to repaint after each refresh.
class LevelContainer : public QWidget {
public:
    LevelContainer() : m_image(NamedImage::image(QStringLiteral("top_middle"))) {
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        Canvas canvas(p, this, false);
        const Shadow shadow{QColor::fromRgbF(0, 0, 0, 0.75f), QSizeF(0, -3), 3.0};
        canvas.drawWithShadow(shadow, QRectF(), [this](Canvas& c) {
            for (const auto& bar : m_bars) {
                const qreal h = bar.bounds.height();
                // A bar at level 0 has zero height and draws nothing.
                if (h <= 0) continue;
                // Bars stand on the container's bottom edge and grow upwards.
                const QRectF r(bar.position.x() - bar.bounds.width() / 2, bar.position.y(), bar.bounds.width(), h);
                if (!bar.mirrored) {
                    c.drawImage(m_image, r);
                    continue;
                }
                // A mirrored bar is flipped about its own vertical centre line in device
                // coordinates: translate to the centre, scale x by -1, translate back.
                const QRectF target = c.map(r);
                QPainter& painter = c.painter();
                painter.save();
                painter.translate(target.center().x(), 0);
                painter.scale(-1, 1);
                painter.translate(-target.center().x(), 0);
                m_image.draw(painter, target);
                painter.restore();
            }
        });
    }

public:
    void setBars(const std::vector<ZTAudioFrequencyLevel::FrequencyBar>& bars) {
        m_bars = bars;
        update();
    }

private:
    std::vector<ZTAudioFrequencyLevel::FrequencyBar> m_bars;
    Image m_image;
};
}

int ZTAudioFrequencyLevel::numberOfBands() {
    return gNumberOfBands;
}

ZTAudioFrequencyLevel::ZTAudioFrequencyLevel(QObject* parent) : QObject(parent) {
    const int n = gNumberOfBands;
    mFreqResults.assign(size_t(numberOfChannels) * size_t(n), 0.0f);
    auto* container = new LevelContainer;
    // Each band takes two 38-point steps, one per channel, plus a margin. With 8 bands the
    // container is 8 × 76 + 8 = 616 wide, and the last of the 16 bar centres sits at 23 + 15 × 38
    // = 593, its right edge at 608.
    container->resize(int(n * 76 + 8), int(kBarHeight));
    container->hide();
    mContainer = container;
    qreal x = kFirstBarX;
    for (int channel = 0; channel < numberOfChannels; ++channel) {
        for (int band = 0; band < n; ++band) {
            // Bars go channel by channel, so bar channel × n + band; the second channel's are
            // mirrored, and all start at full height until the first levels arrive.
            mFrequencyLayers.push_back(FrequencyBar{QRectF(0, 0, kBarWidth, kBarHeight), QPointF(x, 0), channel == 1});
            x += kBarStep;
        }
    }
    container->setBars(mFrequencyLayers);
    // Integer division gives 66 ms, about 15 refreshes a second.
    mTimer.setInterval(1000 / 15);
    connect(&mTimer, &QTimer::timeout, this, &ZTAudioFrequencyLevel::levelTimerMethod);
}

ZTAudioFrequencyLevel::~ZTAudioFrequencyLevel() {
    mTimer.stop();
    // A container placed in a window belongs to the window; one never placed is ours.
    if (mContainer && !mContainer->parent()) delete mContainer.data();
}

std::unique_ptr<ZTAudioFrequencyLevel> ZTAudioFrequencyLevel::levelsWithMovie(MoviePlayer* movie) {
    auto meter = std::make_unique<ZTAudioFrequencyLevel>();
    meter->setMovie(movie);
    return meter;
}

void ZTAudioFrequencyLevel::setMovie(MoviePlayer* movie) {
    mMovie = movie;
    // A null movie is stored but the reader is kept; refreshes then stop at the missing movie.
    if (!movie) return;
    invalidate();
    if (mContainer) mContainer->update();
}

void ZTAudioFrequencyLevel::invalidate() {
    if (!mMovie || !mMovie->hasAudio()) {
        mReader.reset();
        return;
    }
    // The same file is already open, so the reader is kept rather than reopened.
    if (mReader && mReader->path() == mMovie->path()) return;
    auto reader = std::make_unique<AudioLevelReader>();
    // A reader is kept only if it opened; otherwise there is none, and each refresh tries again
    // through invalidate.
    if (reader->open(mMovie->path())) mReader = std::move(reader);
    else mReader.reset();
}

void ZTAudioFrequencyLevel::toggleFreqLevels(int state) {
    if (state == 1) {
        mTimer.start();
        if (mContainer) mContainer->show();
    } else {
        mTimer.stop();
        if (mContainer) mContainer->hide();
    }
}

void ZTAudioFrequencyLevel::levelTimerMethod() {
    if (!mMovie) return;
    // The player may have opened another file (or learnt it has sound) since.
    if (!mReader || mReader->path() != mMovie->path()) invalidate();
    if (!mReader) return;
    // No levels for this position leaves the bars as they were.
    const auto levels = mReader->levels(mMovie->position(), gNumberOfBands);
    if (!levels) return;
    applyLevels(*levels);
}

void ZTAudioFrequencyLevel::applyLevels(const std::vector<float>& levels) {
    mFreqResults = levels;
    // Only as many bars as there are levels are resized, in the bars' order; each level scales the
    // 240-point height, so 0.5 gives 120.
    const size_t n = std::min(levels.size(), mFrequencyLayers.size());
    for (size_t i = 0; i < n; ++i) mFrequencyLayers[i].bounds = QRectF(0, 0, kBarWidth, kBarHeight * levels[i]);
    if (mContainer) static_cast<LevelContainer*>(mContainer.data())->setBars(mFrequencyLayers);
}
