/*
 * Deletes files only when their resolved path lies inside the Temp folder, and copies a picture
 * over an item's existing thumbnail file, then raises the item's image version.
 */
#include "ArtworkHandOver.h"

#include "AtomicFile.h"
#include "ZTFunctions.h"
#include "ZTItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool ZTIsHandedOverFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString temp = QDir(ZTDefaultTempFolder()).canonicalPath();
    const QFileInfo info(path);
    const QString file = info.canonicalFilePath();
    // An empty temp path would shrink the prefix to a bare slash that matches every absolute path;
    // the added slash also keeps a sibling folder such as Temp2 from matching.
    return !temp.isEmpty() && info.isFile() && !file.isEmpty() && file.startsWith(temp + QLatin1Char('/'));
}

void ZTRemoveHandedOverFile(const QString& path)
{
    // The resolved path is removed, so a link deletes its target, which the check has already
    // placed inside Temp.
    if (ZTIsHandedOverFile(path))
        QFile::remove(QFileInfo(path).canonicalFilePath());
}

bool ZTHandOverArtwork(ZTItem& item, const QString& path)
{
    const QString thumb = item.thumbPath();
    if (path.isEmpty() || thumb.isEmpty() || !QFileInfo(path).isFile() || !QFileInfo(thumb).isFile())
        return false;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    if (!AtomicFile::write(thumb, in.readAll()))
        return false;
    item.setThumbPath(thumb);
    item.setImageVersion(item.imageVersion() + 1);
    return true;
}
