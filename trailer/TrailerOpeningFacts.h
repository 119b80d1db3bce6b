#pragma once
// What opening the trailer pane reads of its movie file: whether it is there, its facts
// and its header. Reading it waits on the movie's drive, which may have stopped answering
// since it was last asked (a share asleep): it is read off the GUI thread
// (MovieTrailerViewController::readOpeningFacts) before the pane opens.
#include "platform/player/MovieHeader.h"

#include <QSizeF>

#include <cstdint>

struct TrailerOpeningFacts {
    bool isFile = false;
    bool readable = false;  // the facts below are the movie's
    int32_t timeScale = 0;
    double frameRate = 0;
    QSizeF naturalSize;
    int64_t duration = 0;
    HeaderFacts header;
};
