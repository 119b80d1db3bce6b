#include "ExportJobList.h"

#include "NotificationCenter.h"
#include "Plist.h"
#include "StandardPaths.h"
#include "SubtitleAttributes.h"
#include "SubtitleStore.h"
#include "UserDefaults.h"
#include "ZTFunctions.h"
#include "ZTHelperLaunch.h"
#include "ZTStringExtension.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace ExportJobList {

namespace {
// Export component codes the custom presets' jobs carry.
constexpr long long kMPEG4 = 0x6D706734;      // 'mpg4'
constexpr long long kQuickTime = 0x4D6F6F56;  // 'MooV'
constexpr long long kApple = 0x6170706C;      // 'appl'
}  // namespace

QString freeJobPath(const QString& folder, const QString& fileName) {
    // A job list on disk is queued (or running): a second export of the same movie
    // gets a name of its own instead of replacing the first job's list.
    const QDir dir(folder);
    QString path = dir.filePath(fileName);
    const QString base = fileName.left(fileName.size() - int(qstrlen(".mov.plist")));
    for (int n = 1; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = dir.filePath(QStringLiteral("%1 - %2.mov.plist").arg(base, QString::number(n)));
    return path;
}

QString jobFileName(const QString& moviePath) {
    return QStringLiteral("%1.mov.plist").arg(QFileInfo(moviePath).completeBaseName());
}

Value orderedSubtitles(const QString& storePath) {
    const SubtitleStore::ReadResult store = SubtitleStore::readFile(storePath);
    return store.ok() ? SubtitleStore::orderedEntries(store.store) : Value::array();
}

Value projectJob(const ProjectExport& request) {
    const QString source = StandardPaths::expandTilde(request.record.value(QStringLiteral("MoviePath")).toString());
    if (source.isEmpty()) return {};
    const QString projectFolder =
        StandardPaths::expandTilde(request.record.value(QStringLiteral("ProjectPath")).toString());

    Value job = Value::dict();
    job.set(QStringLiteral("source"), source);
    job.set(QStringLiteral("exportIndex"), request.exportIndex);

    if (request.exportIndex == 18 || request.exportIndex == 19) {
        // Our own encoder stands in for both export components, so one always matches.
        if (request.exportSetting) {
            const std::optional<QByteArray> setting = request.exportSetting(request.exportIndex);
            if (!setting) return {};
            job.set(QStringLiteral("subtype"), Value::integer(request.exportIndex == 18 ? kMPEG4 : kQuickTime));
            job.set(QStringLiteral("manufacturer"), Value::integer(kApple));
            job.set(QStringLiteral("setting"), *setting);
        }
    } else if (request.exportIndex >= 22) {
        if (!request.hardwareEncoderAvailable || !request.hardwareEncoderAvailable()) return {};
    }

    if (request.subtitleExport && !projectFolder.isEmpty()) {
        // The language becomes a file name: the store module refuses one that would
        // leave the project folder.
        const Value subtitles = orderedSubtitles(SubtitleStore::storePath(projectFolder, request.subtitleLanguage));
        if (!subtitles.isEmpty()) {
            job.set(QStringLiteral("subtitles"), subtitles);
            job.set(QStringLiteral("language"), request.subtitleLanguage);
        }
    }

    if (request.chapterExportEnabled && request.chapterExport && request.chapters.isArray() &&
        !request.chapters.isEmpty())
        job.set(QStringLiteral("chapters"), request.chapters);

    job.set(QStringLiteral("meta"), ZTMetadataForMovie(request.record));

    UserDefaults& defaults = UserDefaults::standard();
    const float margin = defaults.floatForKey(QStringLiteral("ZTSUBTITLEMARGINY"));
    const float size = defaults.floatForKey(QStringLiteral("ZTSUBTITLEFONTSIZE"));
    const QString fontName = defaults.stringForKey(QStringLiteral("ZTSUBTITLEFONT"));
    // Every font name finds a font here (the closest installed family stands in),
    // so only a missing name leaves the size at 0.
    const double fontSize = fontName.isEmpty() ? 0.0 : ZTFontWithName(fontName, size).pointSizeF();
    job.set(QStringLiteral("marginValue"), double(margin));
    job.set(QStringLiteral("fontSize"), fontSize);
    // The movie view's render attributes when the pane hands them over, else the
    // same attributes made from the user's subtitle preferences: a job always says how
    // its subtitles look.
    job.set(QStringLiteral("fontAttributes"), request.fontAttributes.isEmpty()
                                                  ? SubtitleAttributes::archive(SubtitleAttributes::fromDefaults())
                                                  : request.fontAttributes);

    const Value hasArtCover = request.record.value(QStringLiteral("hasArtCover"));
    if (hasArtCover.toBool())
        job.set(QStringLiteral("artCoverPath"),
                StandardPaths::expandTilde(request.record.value(QStringLiteral("ThumbPath")).toString()));
    return job;
}

QString exportAction(const ProjectExport& request) {
    const Value job = projectJob(request);
    if (job.isNull()) return {};
    const QString folder = ZTDefaultAppSupportFolder();
    const QString path = freeJobPath(folder, jobFileName(job.value(QStringLiteral("source")).toString()));
    if (!Plist::writeFile(path, job)) return {};
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("ZTREEL_ADDJOB"), Value(path));
    return path;
}

}  // namespace ExportJobList
