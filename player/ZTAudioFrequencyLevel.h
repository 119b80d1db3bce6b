#pragma once
// A meter of level bars that follow the frequency levels of a playing movie: for each
// of the two channels one bar per band, the bars of the second channel mirrored. A
// ready component: a host adds layer() to its window and turns the meter on and off
// with toggleFreqLevels(). The levels come from the movie's own file (AudioLevelReader)
// at the player's position.
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

#include "platform/player/MoviePlayer.h"

class AudioLevelReader;

class ZTAudioFrequencyLevel : public QObject {
    Q_OBJECT
public:
    // One bar: its bounds (height = 240 x level), its position (the centre of its
    // bottom edge in the container, origin bottom left) and whether it is mirrored.
    struct FrequencyBar {
        QRectF bounds;
        QPointF position;
        bool mirrored = false;
    };

    ZTAudioFrequencyLevel(QObject* parent = nullptr);
    ~ZTAudioFrequencyLevel() override;

    static std::unique_ptr<ZTAudioFrequencyLevel> levelsWithMovie(MoviePlayer* movie);
    // The movie to meter (not owned; forgotten when it goes away).
    void setMovie(MoviePlayer* movie);
    MoviePlayer* movie() const { return mMovie; }
    // Prepares metering of the movie's sound (nothing for a movie without sound).
    void invalidate();
    // 1 starts refreshing 15 times a second and shows the bars; anything else stops and hides.
    void toggleFreqLevels(int state);
    // One refresh: the bars take the levels at the movie's position.
    void levelTimerMethod();

    // The container the bars are drawn in, for the host to place. It is the host's once
    // the host gives it a parent; until then the meter owns it.
    QWidget* layer() const { return mContainer; }
    const std::vector<FrequencyBar>& frequencyLayers() const { return mFrequencyLayers; }
    bool isRunning() const { return mTimer.isActive(); }

    static int numberOfBands();
    static constexpr int numberOfChannels = 2;

private:
    void applyLevels(const std::vector<float>& levels);

    std::vector<FrequencyBar> mFrequencyLayers;
    QTimer mTimer;
    std::vector<float> mFreqResults;  // channels x bands, 0..1
    QPointer<QWidget> mContainer;
    QPointer<MoviePlayer> mMovie;
    std::unique_ptr<AudioLevelReader> mReader;
};
