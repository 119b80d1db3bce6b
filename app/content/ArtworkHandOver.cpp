#include "app/content/ArtworkHandOver.h"

#include "platform/AtomicFile.h"
#include "library/LibraryFiles.h"
#include "utilities/ZTFunctions.h"
#include "library/ZTItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// A picture larger than this is no poster; copying it would hold up the window.
constexpr qint64 kMaxArtworkBytes = 64LL * 1024 * 1024;
}  // namespace

bool ZTIsHandedOverFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (!info.isFile() && !info.isSymLink())
        return false;
    for (const QString& folder : {ZTDefaultTempFolder(), ZTDefaultImageCacheFolder()})
        if (!QFileInfo(folder).isSymLink() && LibraryFiles::liesInFolder(path, folder))
            return true;
    return false;
}

void ZTRemoveHandedOverFile(const QString& path)
{
    if (ZTIsHandedOverFile(path))
        QFile::remove(path);
}

bool ZTHandOverArtwork(ZTItem& item, const QString& path)
{
    const QString thumb = item.thumbPath();
    const QFileInfo source(path);
    // The thumbnail is written over, so it must be one of the library's own files: a
    // damaged or hand-edited library could otherwise name any file of the user's.
    if (path.isEmpty() || thumb.isEmpty() || !source.isFile() || source.size() > kMaxArtworkBytes ||
        !LibraryFiles::liesInDataFolder(thumb) || !QFileInfo(QFileInfo(thumb).absolutePath()).isDir())
        return false;
    const QString canonical = source.canonicalFilePath();
    if (canonical.isEmpty() || canonical != QFileInfo(thumb).canonicalFilePath()) {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = in.read(kMaxArtworkBytes + 1);
        if (in.error() != QFileDevice::NoError || bytes.size() > kMaxArtworkBytes || !AtomicFile::write(thumb, bytes))
            return false;
    }
    item.setThumbPath(thumb);
    item.setImageVersion(item.imageVersion() + 1);
    return true;
}
