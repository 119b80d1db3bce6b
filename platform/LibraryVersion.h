#pragma once

#include <QByteArray>
#include <QString>
#include <QVersionNumber>

// The version of an installed shared library, learnt without loading it: FFmpeg's
// libraries bring about a hundred others with them, which the first window has no use
// for. The answers are certain or empty: wherever the dynamic loader's choice of file
// cannot be told for sure here, the caller loads the library and asks it instead.
namespace LibraryVersion {

// The file the dynamic loader opens for `soname`: the first fitting one in the folders
// of `searchPath` (the value of LD_LIBRARY_PATH), then the one the loader's cache file
// names. Empty when there is none or the choice is not certain (a folder holding
// per-processor variants, a search path with $-words or an empty entry, a cache entry
// for a processor variant, a cache in another format).
QString fileFor(const QByteArray& soname, const QByteArray& searchPath, const QString& cacheFile);

// The version a library states in its own text as "<ident><major>.<minor>.<micro>"
// (libavformat: "Lavf59.27.100", the text it also writes into the files it makes), when
// the file states exactly one such version of the major `major`; null otherwise.
QVersionNumber statedIn(const QString& file, const QByteArray& ident, int major);

// For this process: the version stated in the file the loader would open for `soname`;
// null when the library is loaded already (it can be asked at no cost), when this
// program has a search path of its own, runs with raised privileges, or the file or its
// version is not certain.
QVersionNumber ofInstalled(const QByteArray& soname, const QByteArray& ident, int major);

}  // namespace LibraryVersion
