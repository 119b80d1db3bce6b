#include "project/ExportJobList.h"

#include "platform/NotificationCenter.h"
#include "platform/Plist.h"
#include "platform/StandardPaths.h"
#include "subtitles/SubtitleAttributes.h"
#include "subtitles/SubtitleStore.h"
#include "platform/UserDefaults.h"
#include "utilities/ZTFunctions.h"
#include "utilities/ZTHelperLaunch.h"
#include "utilities/ZTStringExtension.h"
#include "utilities/SettingsKeys.h"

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

QString freeJobPath(const QString& folder, const QString& fileName, const QString& suffix) {
    // A job list on disk is queued (or running): a second export of the same movie
    // gets a name of its own instead of replacing the first job's list.
    const QDir dir(folder);
    QString path = dir.filePath(fileName);
    const QString base = fileName.endsWith(suffix) ? fileName.chopped(suffix.size()) : fileName;
    for (int n = 1; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = dir.filePath(QStringLiteral("%1 - %2%3").arg(base, QString::number(n), suffix));
    return path;
}

QString freeJobPath(const QString& folder, const QString& fileName) {
    return freeJobPath(folder, fileName, QStringLiteral(".mov.plist"));
}

QString jobFileName(const QString& moviePath) {
    return QStringLiteral("%1.mov.plist").arg(QFileInfo(moviePath).completeBaseName());
}

Value orderedSubtitles(const QString& storePath) {
    const SubtitleStore::ReadResult store = SubtitleStore::readFile(storePath);
    return store.ok() ? SubtitleStore::orderedEntries(store.store) : Value::array();
}

namespace {
void setSubtitleStyle(Value& job, double fontSize, const QByteArray& fontAttributes) {
    job.set(QStringLiteral("marginValue"), double(UserDefaults::standard().floatForKey(SettingsKey::ZTSUBTITLEMARGINY)));
    job.set(QStringLiteral("fontSize"), fontSize);
    // The movie view's render attributes when the pane hands them over, else the
    // same attributes made from the user's subtitle preferences: a job always says how
    // its subtitles look.
    job.set(QStringLiteral("fontAttributes"), fontAttributes.isEmpty()
                                                  ? SubtitleAttributes::archive(SubtitleAttributes::fromDefaults())
                                                  : fontAttributes);
}
}  // namespace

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
    const float size = defaults.floatForKey(SettingsKey::ZTSUBTITLEFONTSIZE);
    const QString fontName = defaults.stringForKey(SettingsKey::ZTSUBTITLEFONT);
    // Every font name finds a font here (the closest installed family stands in),
    // so only a missing name leaves the size at 0.
    const double fontSize = fontName.isEmpty() ? 0.0 : ZTFontWithName(fontName, size).pointSizeF();
    setSubtitleStyle(job, fontSize, request.fontAttributes);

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

Value trailerJob(const TrailerExport& request) {
    const MovieComposition& edit = request.edit;
    if (edit.isEmpty() || edit.sourcePath().isEmpty()) return {};
    Value job = Value::dict();
    job.set(QStringLiteral("source"), StandardPaths::expandTilde(edit.sourcePath()));
    Value spans = Value::array();
    for (const CompositionSpan& span : edit.spans())
        spans.append(Value::dict({{QStringLiteral("start"), Value::integer(span.start)},
                                  {QStringLiteral("end"), Value::integer(span.end)}}));
    job.set(QStringLiteral("spans"), spans);
    job.set(QStringLiteral("timeScale"), Value::integer(edit.timeScale()));
    job.set(QStringLiteral("dest"), QDir(request.destinationFolder).filePath(QStringLiteral("trailer.mov")));
    job.set(QStringLiteral("exportIndex"), request.exportIndex);
    // The size as the user stored it: the trailer's text has no font of its own.
    setSubtitleStyle(job, double(UserDefaults::standard().floatForKey(SettingsKey::ZTSUBTITLEFONTSIZE)),
                     request.fontAttributes);
    job.set(QStringLiteral("ForWeb"), true);
    return job;
}

QString trailerExportAction(const TrailerExport& request) {
    const Value job = trailerJob(request);
    if (job.isNull()) return {};
    QString name = request.movieName;
    // The name becomes a file name in the support folder: no folder of its own.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QFileInfo(job.value(QStringLiteral("source")).toString()).completeBaseName();
    const QString path =
        freeJobPath(ZTDefaultAppSupportFolder(), name + QStringLiteral("_trailer.plist"), QStringLiteral(".plist"));
    if (!Plist::writeFile(path, job)) return {};
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("ZTREEL_ADDJOB"), Value(path));
    return path;
}

}  // namespace ExportJobList
