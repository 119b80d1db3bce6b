#pragma once
// The export job list: the small property list that describes one conversion (which
// movie, which preset, what to add) and that the conversion program reads. The
// project pane's export writes one per job with `exportAction` and announces it
// with the local notification ZTREEL_ADDJOB; the export queue takes it from there.
#include "platform/media/MovieComposition.h"
#include "platform/Value.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace ExportJobList {

// What the project pane knows when the user exports.
struct ProjectExport {
    Value record;           // the movie record ("MoviePath", "ProjectPath", metadata, "hasArtCover", "ThumbPath")
    int exportIndex = 0;    // the selected tag of the export preset menu
    bool subtitleExport = false;   // the subtitle export box
    QString subtitleLanguage;      // the selected language's title
    bool chapterExportEnabled = false;
    bool chapterExport = false;    // the chapter export box
    Value chapters;                // the project's current chapter list
    QByteArray fontAttributes;     // keyed archive of the movie view's subtitle text attributes
    // The settings dialog of the custom presets (18, 19): the settings bytes, or
    // nothing when the user cancelled. Without a dialog the job goes without
    // settings (and the conversion then refuses it).
    std::function<std::optional<QByteArray>(int exportIndex)> exportSetting;
    // Whether the hardware encoder is there (presets 22 and above need it).
    std::function<bool()> hardwareEncoderAvailable;
};

// "Holiday.mov.plist" for /x/Holiday.avi: only the last extension goes.
QString jobFileName(const QString& moviePath);
// The path for a new job list named `fileName` ("<base><suffix>") in `folder`: the
// name itself when free, else the first free "<base> - <n><suffix>".
QString freeJobPath(const QString& folder, const QString& fileName, const QString& suffix);
// The same for a project job list, "<base>.mov.plist".
QString freeJobPath(const QString& folder, const QString& fileName);
// The job dictionary; null when the export is refused (cancelled settings dialog,
// hardware preset without the device, a record without a movie path).
Value projectJob(const ProjectExport& request);
// Builds, writes (atomically, into the application support folder) and announces
// the job; answers its path, or an empty string when nothing was written. Every
// refusal is silent, as the pane shows none.
QString exportAction(const ProjectExport& request);

// What the trailer pane knows when the user publishes its page.
struct TrailerExport {
    MovieComposition edit;      // the cut: the item's movie, its time scale and the shots' spans
    QString destinationFolder;  // the published page's folder; the movie goes to <folder>/trailer.mov
    int exportIndex = 13;       // 13 large, 14 medium, 15 small
    QByteArray fontAttributes;  // empty: made from the user's subtitle preferences
    QString movieName;          // names the job list "<movieName>_trailer.plist"
};

// The trailer job: the item's movie as "source" with the spans and their time scale,
// so the cut is fixed when the page is published and the conversion program renders
// exactly those spans. Null for an empty cut.
Value trailerJob(const TrailerExport& request);
// Builds, writes (atomically, into the application support folder) and announces the
// trailer job. A job list of the same movie still queued keeps its file: the new one
// takes the first free "<movieName>_trailer - <n>.plist". Answers the path, or an
// empty string when nothing was written.
QString trailerExportAction(const TrailerExport& request);

// The entries of a subtitle store in Finder order of their keys (start frames,
// compared as numbers); empty for a missing, damaged or empty store.
Value orderedSubtitles(const QString& storePath);

}  // namespace ExportJobList
