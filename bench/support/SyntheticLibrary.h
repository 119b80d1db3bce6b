#pragma once
// A deterministic synthetic library for benchmarks: the dictionary Marquetide.plist
// holds, with movie records and source-list nodes shaped like the real ones.
//
// Same arguments, same library, byte for byte once written: identifiers, texts,
// numbers and dates all come from a fixed seed, never from the clock or ZTUUID.
//
// Each movie record carries about 45 keys of every property-list type: the keys
// the import writes (strings, integers, reals, booleans, dates, the Document
// dictionary with a small data value) and the metadata keys the inspectors and the
// online lookup add. The nodes are a tree of folders three deep holding projects,
// playlists, movie trailers, smart folders and movie books; every movie belongs to
// one project (its PID) and playlists, trailers and books list some movies too.
#include "platform/Value.h"

#include <QString>

namespace SyntheticLibrary {

struct Shape {
    int movies = 10000;  // records in MasterList
    int nodes = 200;     // nodes in Library (at least 10; about a third are folders)
};

// The whole library dictionary (Major/Minor Version, Archive Path, Library,
// KeywordsList, MasterList). `archivePath` is stored as the Archive Path key.
Value library(const Shape& shape = {}, const QString& archivePath = QStringLiteral("~/Documents/Marquetide.mqlib/Data"));

// One movie record, numbered `index`, owned by the node `pid` of type `type`.
Value movieRecord(int index, const QString& pid, int type = 0);

// The movie count a benchmark runs with: `--movies=N` (1000, 10000, 100000, 300000...)
// taken out of the arguments, so the benchmark library never sees it; `fallback`
// without it. Ends the program with a message on a count that is not a positive number.
int moviesFromArguments(int* argc, char** argv, int fallback = 10000);

// A fixed identifier in UUID form for a number and a namespace letter.
QString identifier(char space, int index);

}  // namespace SyntheticLibrary
