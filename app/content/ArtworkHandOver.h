#pragma once
// Pictures handed from the inspectors to the content pane pass through the
// application-support Temp folder (a cover the user chose) or its Cache folder (a cover
// an online lookup fetched) under names we chose. A handed-over file that is not passed
// on is deleted, but only ever inside those two folders: a path read from a record or a
// notification never gets anything else deleted.
#include <QString>

class ZTItem;

// Whether `path` names a file (or a link) inside the Temp or the Cache folder. The
// folder holding it is resolved, so ".." and links to other folders cannot lead out; a
// Temp or Cache folder that is itself a link holds nothing of ours.
bool ZTIsHandedOverFile(const QString& path);
// Deletes `path` when it is a handed-over file (a link as a link); anything else is left
// alone.
void ZTRemoveHandedOverFile(const QString& path);

// Puts the picture at `path` in place of the item's thumbnail file (made when it was
// missing, in its existing folder). The copy is written beside the thumbnail and renamed
// over it only when complete (never removed first), so a failed copy leaves the old
// picture. True when the thumbnail now holds the picture; the item's image version is
// then one higher.
bool ZTHandOverArtwork(ZTItem& item, const QString& path);
