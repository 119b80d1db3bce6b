#pragma once
// The subtitle files that may stand beside a movie, as the movie's drive answered a
// worker: a row of the content pane asks once, as it is made, and says nothing of them
// until the answer is in (a network share may have stopped answering).
#include "library/ZTItem.h"
#include "platform/PathPresence.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class SubtitleFilesBeside {
public:
    // Asks the drive of the movie at `moviePath`; `answered` runs on `receiver`'s thread
    // once it has, unless the receiver went meanwhile.
    void ask(const QString& moviePath, QObject* receiver, std::function<void()> answered);
    // The drive has answered.
    bool known() const { return m_known; }
    // Whether `path` answered as a file (false while not known).
    bool isFile(const QString& path) const { return m_found.value(path).isFile; }
    // What subtitles `item` has: its own store, the files beside it or none; empty while
    // it has no store and the files are not known.
    QString status(const ZTItem& item) const;
    // The file beside the movie that playback reads; empty for none or while not known.
    QString file(const QString& moviePath) const;
    // Whether any subtitle file stands beside the movie of `item`.
    bool any(const ZTItem& item) const;

private:
    std::function<bool(const QString&)> isFileTest() const {
        return [this](const QString& path) { return isFile(path); };
    }

    bool m_known = false;
    QHash<QString, PathPresence::Found> m_found;
};
