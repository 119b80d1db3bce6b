#pragma once
// The work of importing one movie file, away from the main thread: open the movie,
// read its facts and metadata, make its project folder and thumbnail, and build its
// movie record. Nothing here touches the library; the caller puts the record into
// the library on the main thread.
//
// Every failure comes back as a sentence for the user, and a file that fails leaves
// nothing behind on disk: no project folder, no thumbnail.
#include "library/NodeType.h"
#include "platform/Value.h"

#include <QString>

class MediaFile;

namespace ImportMovie {

// What every file of one import needs, read once on the main thread before the work
// starts (the defaults and the library folder are not read from worker threads).
struct Target {
    QString nodeID;           // the node the movies go into
    NodeType nodeType = NodeType::Project;
    QString nodeFolder;       // <library>/Data/<node ID>
    Value subtitleEncoding;   // the user default ZTSUBTITLEENCODING
};

// The defaults-dependent part of a Target for a node, read now (main thread).
Target targetForNode(const QString& nodeID, NodeType nodeType);

struct Result {
    QString path;    // the file as asked for
    Value record;    // the new movie record; null when the file was not imported
    QString error;   // why not, for the user
    bool imported() const { return !record.isNull(); }
};

// The movie steps for one file. Safe to call from any thread; every call opens the
// file with its own demuxer and decoder. decoderThreads 0 lets the decoder use every
// core (one file at a time), 1 suits several files decoded side by side.
Result importFile(const QString& path, const Target& target, int decoderThreads = 1);

// The failure text for a folder that holds no movie files.
QString noMoviesIn(const QString& folder);

// What tells one movie's content from another's, under the record's keys: "Width" and
// "Height" (the natural size truncated), "Size" (bytes), "Duration" (seconds, single
// precision) and "Format" (the tracks' format summaries). A moved file is the same
// movie when these agree with its record, which was made from the same facts.
Value movieFacts(const MediaFile& movie);

// The record for an opened movie with a new identifier `movieID` (keys and values as
// the library's movie records hold them).
Value movieRecord(const MediaFile& movie, const QString& movieID, const Target& target);

// Removes what importFile made for a result that will not enter the library (a
// cancelled import, a node that is gone).
void discard(const Result& result);

}  // namespace ImportMovie
