#pragma once
// Pictures handed from the inspectors to the content pane pass through the
// application-support Temp folder under names we chose. A handed-over file that is not
// passed on is deleted, but only ever inside Temp: a path read from a record or a
// notification never gets anything else deleted.
#include <QString>

class ZTItem;

// Whether `path` names an existing file inside the Temp folder (links resolved).
bool ZTIsHandedOverFile(const QString& path);
// Deletes `path` when it is a handed-over file; anything else is left alone.
void ZTRemoveHandedOverFile(const QString& path);

// Puts the picture at `path` in place of the item's thumbnail file. Both files must
// exist; the thumbnail is replaced in one step (never removed first), so a failed copy
// leaves the old picture. True when the thumbnail now holds the picture.
bool ZTHandOverArtwork(ZTItem& item, const QString& path);
