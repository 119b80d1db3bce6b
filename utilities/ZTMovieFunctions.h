#pragma once
// Which files count as movies, the descriptive metadata inside a movie, whether the
// codec families that used to need outside components can be read, and handing files
// to the desktop's file manager.
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class MediaFile;
class QObject;

// Extensions accepted besides what the movie reader names itself, in this order.
QStringList ZTAvailableVideoFormat();
// Movie type codes (quoted four-character text) that make an extensionless file a movie.
QStringList ZTAvailableVideoFormatHFSType();
// Every extension the movie reader can open, then those of ZTAvailableVideoFormat
// not already in it.
QStringList ZTCheckQuickTimeFormatList();

// The paths to import, in the order met: files with a known extension; for a folder
// the files found through it at every depth (its own first, then each sub-folder's;
// no hidden entries, no linked folders) with a known extension or, failing that, a
// movie type code; extensionless files with a movie type code.
QStringList ZTMakeImportableMovieList(const QStringList& paths);
// The same for paths that may lie on a drive that stopped answering (files dropped from
// another program), never asked on the calling thread: each path's drive is asked first,
// on workers, at most `limit`; the paths whose drive answered are then listed on a worker
// of their own, and `done` gets, on receiver's thread (not at all once it is gone), the
// movies found and the paths whose drive did not answer.
void ZTMakeImportableMovieListLater(const QStringList& paths, QObject* receiver,
                                    std::function<void(const QStringList& movies, const QStringList& silent)> done,
                                    std::chrono::milliseconds limit = std::chrono::seconds(3));
// The type code of a file as ZTAvailableVideoFormatHFSType writes them, guessed from
// its content (files here carry no type codes of their own); empty when none fits.
QString ZTFileTypeCode(const QString& path);

// The movie's metadata item for a four-character key ('name', 'arts'...); nothing
// when absent, empty or not UTF-8.
std::optional<QString> ZTReadMetadataInMovie(const MediaFile& movie, const QString& key);

// Matroska (with its usual AC-3 sound), Windows Media, and MPEG-4 part 2 (DivX).
bool ZTCheckPerianInstalled();
bool ZTCheckWMVInstalled();
bool ZTCheckDivXInstalled();

// "N/A" for a missing path, else the formatted size of the file.
QString ZTGetFileSizeWithPath(const QString& path);

// Opens the file manager with the items selected (the freedesktop FileManager1
// interface), or the first item's folder when no file manager answers; when the
// desktop cannot open even that, the user is told (ZTDesktopOpenFailedHandler).
void RevealSelectedItemsInFinder(const QStringList& paths);
// Hands an address or a file to the desktop's program for it. When the desktop cannot
// open it, the failure handler tells the user: at once (and false is answered) when
// nothing could be started, else once the desktop's opener has ended without success.
bool ZTOpenWithDesktop(const QUrl& url);
// Runs `opener argument` (the desktop's opener, xdg-open) and tells the failure handler
// about `target` when it cannot start or ends with a failure. Deleting `owner` stops
// listening, never the program the opener started.
void ZTRunDesktopOpener(const QString& opener, const QString& argument, const QString& target, QObject* owner);
// Who tells the user that the desktop could not open something (the application sets
// it to an alert; without one a line goes to standard error). The argument is the file
// or the address as the user knows it.
std::function<void(const QString& target)>& ZTDesktopOpenFailedHandler();
// The target of a symbolic link (chains followed); the path itself otherwise.
QString ResolveAliasToPath(const QString& path);
// False for names starting with ".", for /dev, /etc, /home, /net and /Volumes, and for
// names listed in the parent folder's ".hidden" file.
bool isVisibleFileAtPath(const QString& path);
// Whether the file manager hides the item (a name starting with ".").
bool FileIsInvisible(const QString& path);
