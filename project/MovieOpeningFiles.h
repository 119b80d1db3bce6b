#pragma once
// What opening a movie in the project pane reads from the movie's drive: whether the file
// is there, its header, and the subtitle file beside it (parsed in the recorded encoding)
// when the record has no store. Read off the GUI thread (see
// MovieProjectViewController::readOpeningFiles), since the drive may have stopped
// answering since it was last asked.
#include "platform/Value.h"
#include "platform/player/MovieHeader.h"

#include <QString>

struct MovieOpeningFiles {
    bool isFile = false;
    HeaderFacts header;
    QString subtitleFile;
    Value subtitles;  // the file's cues
};
