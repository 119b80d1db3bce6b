#pragma once
// Pictures of a paused movie decoded by a decoder of our own beside the player, so a
// frame step or a seek can show its picture without waiting for the player's core
// (which paces a step to a frame's duration and walks a whole group of pictures again
// for every step back). The pictures are the frame grabber's, the same frame choice
// the frame index makes, drawn to fit the box the view shows them in.
//
// One worker thread decodes what was asked for last. The frame nearest to the one the
// user is at is drawn first (ahead before behind, a step forward being the likelier):
// the frames decoded on the way to it are held undrawn and drawn right after it, so a
// seek's own picture comes as soon as it is decoded and the steps either way follow
// within a picture's drawing. The run reads on from where it stopped when the next frame
// wanted is a little ahead. Pictures are kept as long as the byte budget allows (the
// frames held undrawn take at most as much again); when it is full the pictures
// farthest from the frame the user is at go first. The worker opens the movie as soon as
// the object is made. Destroying the object stops the worker and joins it when it ends
// at once (it stops at its next frame); a worker held by a drive that stopped answering
// (a share that fell asleep while the movie was open) is left behind instead: it owns
// what it reads jointly with the object, tells nobody anything more, and is counted as
// a worker of the quit (Workers.h).
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class FrameGrabber;

class MovieStills : public QObject {
    Q_OBJECT
public:
    // `frameTimes`: the starts of the movie's frames in its time scale, sorted (the
    // movie view's frame index).
    MovieStills(const QString& path, std::vector<int64_t> frameTimes, int32_t timeScale, qint64 budgetBytes,
                QObject* parent = nullptr);
    ~MovieStills() override;

    // The picture of the frame starting at `frameTime` when it is kept, else a null image.
    QImage picture(int64_t frameTime) const;
    // Asks for the frames `first`..`last` (positions in the frame index) to be kept,
    // drawn to fit `box`; `focus` is the frame the user is at. Frames from `keepFrom`
    // on that the run decodes on its way to them (back to the key frame before a frame
    // wanted) are kept too once those are. Replaces what was asked before; pictures of
    // another box are dropped.
    void want(size_t first, size_t last, size_t focus, const QSize& box, size_t keepFrom = 0);
    // Leaves what was asked for undone (the movie plays).
    void rest();
    // The number of what was asked for last (each want() and rest() counts one); a
    // settled() notice carrying another number tells of work replaced since.
    quint64 latestRequest() const;
    // Drops every picture kept (the next request decodes afresh).
    void clear();
    // Nothing asked for is left to decode (tests).
    bool isIdle() const;
    // The movie could not be read: nothing will be kept.
    bool failed() const;
    // The worker has opened the movie (it does so as soon as the object is made, so the
    // first request finds the file's header read), or found it unreadable.
    bool isOpen() const;
    // Called on the worker just before it opens the movie (tests change the file there).
    static std::function<void(const QString& path)>& openingHook();

    qint64 budget() const;
    qint64 bytes() const;
    // The most bytes the pictures kept ever took.
    qint64 peakBytes() const;
    size_t count() const;

signals:
    // A picture asked for is kept now (on the thread that owns the object).
    void pictureReady(qint64 frameTime);
    // Everything asked for by request `request` is done, or all that could be (the
    // movie could not be read, or the budget is full). The notice is queued: by the time
    // it arrives a newer request may be under way (compare with latestRequest()).
    void settled(quint64 request);

private:
    struct Shared;
    static void run(std::shared_ptr<Shared> shared);

    const std::shared_ptr<Shared> m_shared;
    std::thread m_worker;
};
