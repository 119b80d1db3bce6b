#include "converter/MarquetideHelperAppDelegate.h"

#include "converter/ChapterAndMetadata.h"
#include "converter/ConversionJob.h"
#include "converter/ExportPresets.h"
#include "platform/LeftoverFiles.h"
#include "platform/media/MediaFile.h"
#include "platform/Plist.h"
#include "platform/StandardPaths.h"
#include "converter/SubtitleBurnIn.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

using namespace ConversionProtocol;

namespace {
const QString kSource = QStringLiteral("source");
const QString kDest = QStringLiteral("dest");
}

MarquetideHelperAppDelegate::MarquetideHelperAppDelegate(const QStringList& arguments, Post post)
    : m_post(std::move(post)),
      m_subtitleFontAttributes(Value::dict()),
      m_subtitleArray(Value::array()),
      m_metaDictionary(Value::dict()),
      m_chapterArray(Value::array()) {
    // Fewer than two arguments: both are missing.
    if (arguments.size() >= 3) {
        m_sourceMoviePath = arguments.at(1);
        m_destMoviePath = arguments.at(2);
    }
}

MarquetideHelperAppDelegate::~MarquetideHelperAppDelegate() = default;

int MarquetideHelperAppDelegate::exitStatus(Outcome outcome) {
    switch (outcome) {
    case Outcome::Completed: return 0;
    case Outcome::Failed:
    case Outcome::Invalid: return 1;
    case Outcome::Cancelled: return 2;
    case Outcome::Quit: return 3;
    }
    return 1;
}

void MarquetideHelperAppDelegate::post(const QString& name, const QString& object) {
    // After a quit request the main program hears nothing more.
    if (m_quit.load() || !m_post) return;
    m_post(name, object);
}

QString MarquetideHelperAppDelegate::freeDestinationPath(const QString& destination) {
    if (!QFileInfo::exists(destination) && !QFileInfo(destination).isSymLink()) return destination;
    const QFileInfo info(destination);
    const QString base = info.completeBaseName();
    const QString ext = info.suffix();
    for (int n = 1;; ++n) {
        QString name = QStringLiteral("%1 - %2").arg(base).arg(n);
        if (!ext.isEmpty()) name += QLatin1Char('.') + ext;
        const QString candidate = info.dir().filePath(name);
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink()) return candidate;
    }
}

QString MarquetideHelperAppDelegate::partialPath(const QString& destination) {
    const QFileInfo info(destination);
    return info.dir().filePath(QStringLiteral(".%1.part").arg(info.fileName()));
}

bool MarquetideHelperAppDelegate::isPartialName(const QString& name) { return LeftoverFiles::isPartialMovieName(name); }

bool MarquetideHelperAppDelegate::moveIntoPlace(const QString& partial) {
    // The page shows "trailer.mov": the finished cut takes the older one's place in one
    // rename, so the page never shows a missing or half-written movie.
    if (m_replacesDestination)
        return std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(m_destMoviePath).constData()) == 0;
    // Never over a file that appeared meanwhile: the next free name takes its place.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (QFile::rename(partial, m_destMoviePath)) return true;
        if (!QFileInfo::exists(m_destMoviePath) && !QFileInfo(m_destMoviePath).isSymLink()) return false;
        m_destMoviePath = freeDestinationPath(m_destMoviePath);
    }
    return false;
}

MarquetideHelperAppDelegate::Outcome MarquetideHelperAppDelegate::quitActionWhenInvalid(const QString& code) {
    post(INVALIDMOVIE, invalidObject(code, m_sourceMoviePath));
    return m_quit.load() ? Outcome::Quit : Outcome::Invalid;
}

MarquetideHelperAppDelegate::Outcome MarquetideHelperAppDelegate::failWithReason(const QString& code,
                                                                                 const QString& details) {
    std::fprintf(stderr, "MarquetideHelper: %s failed: %s %s\n", qPrintable(m_sourceMoviePath), qPrintable(code),
                 qPrintable(details));
    post(FAILUREREASON, failureReasonObject(code, details));
    post(FAILEDCONVERT, m_sourceMoviePath);
    return Outcome::Failed;
}

std::pair<QString, QString> MarquetideHelperAppDelegate::unusableDestinationFolder(bool make) const {
    const QString folder = QFileInfo(m_destMoviePath).absolutePath();
    // A file in the way is named as such: no folder can be made or used there.
    for (QString at = folder;;) {
        const QFileInfo info(at);
        if (info.exists() || info.isSymLink()) {
            if (!info.isDir()) return {ERR_DESTISFILE, at};
            break;
        }
        const QString up = info.absolutePath();
        if (up == at) break;
        at = up;
    }
    if (make && !QDir().mkpath(folder)) return {ERR_DESTFOLDER, folder};
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isWritable()) return {ERR_DESTFOLDER, folder};
    return {};
}

bool MarquetideHelperAppDelegate::testCancelMarker() {
    if (!QFileInfo::exists(m_cancelMarkerPath)) return false;
    QFile::remove(m_cancelMarkerPath);
    return true;
}

MarquetideHelperAppDelegate::Outcome MarquetideHelperAppDelegate::run() {
    const Outcome outcome = runJob();
    // A quit that arrives once the completion was reported changes nothing.
    if (!m_quit.load() || outcome == Outcome::Completed) return outcome;
    // A quit request ends the job from any state: only the marker goes with it.
    if (!m_cancelMarkerPath.isEmpty() && QFileInfo::exists(m_cancelMarkerPath)) QFile::remove(m_cancelMarkerPath);
    return Outcome::Quit;
}

MarquetideHelperAppDelegate::Outcome MarquetideHelperAppDelegate::runJob() {
    if (m_sourceMoviePath.isNull() || m_destMoviePath.isNull()) return quitActionWhenInvalid(ERR_NOPARAMETERS);
    m_cancelMarkerPath = cancelMarkerPath(m_destMoviePath);
    MovieExporter::setQuietLogging();

    Outcome outcome;
    if (QFileInfo(m_sourceMoviePath).suffix().toLower() == QLatin1String("mkv")) {
        m_isMKVMode = true;
        outcome = readMKVFileInPath();
    } else {
        m_isMKVMode = false;
        // A marker left from an earlier run of this job is not a cancel of this one.
        if (QFileInfo::exists(m_cancelMarkerPath)) QFile::remove(m_cancelMarkerPath);
        outcome = readMovFileInPath();
    }
    if (outcome != Outcome::Completed) return outcome;
    if (!checkMovieLoading()) return m_quit.load() ? Outcome::Quit : Outcome::Cancelled;
    if (m_isMKVMode) return saveConvertedMKVMovie();
    outcome = addSubtitleTrack();
    if (outcome != Outcome::Completed) return outcome;
    return saveConvertedQuickTimeMovie();
}

// Reads the job list and opens its source; Completed means "ready to go on".
MarquetideHelperAppDelegate::Outcome MarquetideHelperAppDelegate::readMovFileInPath() {
    m_movie.reset();
    if (m_sourceMoviePath.isEmpty() || m_destMoviePath.isEmpty()) return quitActionWhenInvalid(ERR_FATAL);
    if (!QFileInfo::exists(m_sourceMoviePath)) return quitActionWhenInvalid(ERR_SOURCE);
    const Plist::ReadResult read = Plist::readFile(m_sourceMoviePath, SafeFile::kJobListLimit);
    if (!read.ok() || !read.value.isDict()) return quitActionWhenInvalid(ERR_NOINFOR);
    const ConversionJob job = ConversionJob::read(read.value);
    if (!job.error.isEmpty()) return quitActionWhenInvalid(job.error);
    m_exportSettings = job.settings;

    auto movie = std::make_unique<MovieExporter>();
    // The facts come first: they refuse what is no plain movie file (a pipe would hold
    // the converter) before the converter opens it.
    std::unique_ptr<MediaFile> facts = job.source.isEmpty() ? nullptr : MediaFile::open(job.source);
    if (!facts || !facts->hasVideo()) return quitActionWhenInvalid(ERR_MOVOEPN);
    // A trailer job converts its spans of the movie, one after the other.
    const bool opened = job.edit.isEmpty() ? movie->open(job.source) : movie->open(job.edit);
    if (!opened) return quitActionWhenInvalid(ERR_MOVOEPN);
    m_movie = std::move(movie);
    m_replacesDestination = !job.edit.isEmpty();
    if (job.edit.isEmpty()) {
        m_timeScale = facts->timeScale();
        m_durationValue = facts->duration().value;
    } else {
        m_timeScale = job.edit.timeScale();
        m_durationValue = job.edit.duration();
    }
    // The settings first: pictures laid over the frames are made for its size.
    m_movie->setSettings(m_exportSettings);

    m_subtitleMarginValue = job.marginValue;
    m_subtitleFontSize = job.fontSize;
    if (!job.fontAttributes.isNull()) m_subtitleFontAttributes = job.fontAttributes;
    if (!job.subtitles.isNull()) {
        m_subtitleArray = job.subtitles;
    } else {
        m_subtitleArray = Value::array({Value::dict({{QStringLiteral("content"), QStringLiteral(" ")},
                                                     {QStringLiteral("startTimeValue"), Value::integer(0)},
                                                     {QStringLiteral("endTimeValue"), Value::integer(m_durationValue)}})});
    }
    if (!job.meta.isNull()) m_metaDictionary = job.meta;
    if (!job.chapters.isNull()) m_chapterArray = job.chapters;
    return Outcome::Completed;
}

MarquetideHelperAppDelegate::Outcome MarquetideHelperAppDelegate::readMKVFileInPath() {
    if (m_sourceMoviePath.isEmpty() || m_destMoviePath.isEmpty() || !QFileInfo::exists(m_sourceMoviePath))
        return quitActionWhenInvalid(ERR_SOURCE);
    m_movie = std::make_unique<MovieExporter>();
    std::unique_ptr<MediaFile> facts = MediaFile::open(m_sourceMoviePath);
    if (!facts || !facts->hasVideo() || !m_movie->open(m_sourceMoviePath)) {
        m_movie.reset();
        return quitActionWhenInvalid(ERR_MOVOEPN);
    }
    m_timeScale = facts->timeScale();
    m_durationValue = facts->duration().value;
    return Outcome::Completed;
}

// The movie is read in full when it is open; what is left of the load poll is the
// cancel test and the completed reading.
bool MarquetideHelperAppDelegate::checkMovieLoading() {
    if (m_quit.load()) return false;
    if (testCancelMarker()) {
        post(CANCELCONVERT);
        return false;
    }
    post(READINGMOVIE, QStringLiteral("100"));
    return true;
}

MarquetideHelperAppDelegate::Outcome MarquetideHelperAppDelegate::addSubtitleTrack() {
    BurnInRequest request;
    request.subtitles = m_subtitleArray;
    request.margin = m_subtitleMarginValue;
    request.fontSize = m_subtitleFontSize;
    request.attributes = m_subtitleFontAttributes;
    request.movieSize = m_movie->naturalSize();
    request.timeScale = m_timeScale;
    request.durationValue = m_durationValue;
    request.jobPath = m_sourceMoviePath;
    const auto cancelRequested = [this] {
        if (m_quit.load()) return true;
        if (!testCancelMarker()) return false;
        post(CANCELCONVERT, m_sourceMoviePath);
        return true;
    };
    const bool done = ::addSubtitleTrack(*m_movie, request, [this](const QString& name, const QString& object) { post(name, object); },
                                         cancelRequested);
    if (m_quit.load()) return Outcome::Quit;
    return done ? Outcome::Completed : Outcome::Cancelled;
}

MarquetideHelperAppDelegate::Outcome MarquetideHelperAppDelegate::saveConvertedQuickTimeMovie() {
    m_movie->setMetadata(ChapterAndMetadata::metadataEntries(m_metaDictionary));
    std::vector<MovieExporter::Chapter> chapters = ChapterAndMetadata::chapters(m_chapterArray, m_timeScale, m_durationValue);
    m_hasChapters = !chapters.empty();
    m_movie->setChapters(std::move(chapters));
    return write(false);
}

MarquetideHelperAppDelegate::Outcome MarquetideHelperAppDelegate::saveConvertedMKVMovie() { return write(true); }

MarquetideHelperAppDelegate::Outcome MarquetideHelperAppDelegate::write(bool rewrite) {
    // A job list's destination folder is made when missing; a Matroska movie's is its own.
    const auto [unusable, folder] = unusableDestinationFolder(!rewrite);
    if (!unusable.isEmpty()) return failWithReason(unusable, folder);
    // Never over an existing file: the first free "<name> - <n>" takes its place (but
    // for a trailer page's own movie, replaced when the new one is complete).
    if (!m_replacesDestination) m_destMoviePath = freeDestinationPath(m_destMoviePath);
    const bool withChapters = !rewrite && m_hasChapters;
    m_startedDate = std::chrono::steady_clock::now();
    m_cancelled = false;
    m_movie->setAbortFlag(&m_quit);
    m_movie->setProgressHandler([this](double fraction) {
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_startedDate).count();
        post(CONVERTING, progressObject(fraction, elapsed));
        if (m_quit.load()) return false;
        if (testCancelMarker()) {
            m_cancelled = true;
            return false;
        }
        return true;
    });
    m_movie->setEndPhaseHandler([this, withChapters] {
        post(ADDMETADATA, m_sourceMoviePath);
        if (withChapters) post(ADDCHAPTER, m_sourceMoviePath);
    });

    // Written under a hidden temporary name and renamed once complete: a kill, a
    // crash or a power cut never leaves a broken movie under the final name. What
    // killed runs left there goes first; the partial movies of runs still going
    // are held by them and stay.
    LeftoverFiles::removeUnheld(QFileInfo(m_destMoviePath).absolutePath(), isPartialName);
    const QString partial = partialPath(m_destMoviePath);
    MovieExporter::Result result;
    {
        const LeftoverFiles::WriteHold hold(partial);
        result = rewrite ? m_movie->rewriteTo(partial) : m_movie->exportTo(partial);
        m_movie->setProgressHandler({});
        m_movie->setEndPhaseHandler({});
        m_movie->setAbortFlag(nullptr);
        // The hold made the file: a run that ended before writing leaves it empty.
        if (result.status != MovieExporter::Status::Ok) QFile::remove(partial);
        if (result.status == MovieExporter::Status::Ok && !m_quit.load() && !moveIntoPlace(partial)) {
            QFile::remove(partial);
            result = {MovieExporter::Status::Failed, QStringLiteral("cannot name the movie %1").arg(m_destMoviePath)};
        }
    }

    if (result.status == MovieExporter::Status::Ok && !m_quit.load()) {
        if (!rewrite) {
            const Plist::ReadResult again = Plist::readFile(m_sourceMoviePath, SafeFile::kJobListLimit);
            if (again.ok() && again.value.value(QStringLiteral("ForWeb")).toBool()) {
                const QString pageMovie = StandardPaths::expandTilde(again.value.value(kDest).toString());
                if (!pageMovie.isEmpty())
                    ChapterAndMetadata::fixUpWebPage(QFileInfo(pageMovie).absolutePath(), m_movie->naturalSize(),
                                                     m_movie->outputSize());
            }
        }
        post(ENDOFCONVERT, completionObject(m_sourceMoviePath, m_destMoviePath));
        return Outcome::Completed;
    }
    if (m_quit.load()) {
        // Asked to end before the completion was reported: nothing of this job stays.
        if (result.status == MovieExporter::Status::Ok) QFile::remove(partial);
        return Outcome::Quit;
    }
    if (result.status == MovieExporter::Status::Cancelled && m_cancelled) {
        post(CANCELCONVERT, m_sourceMoviePath);
        return Outcome::Cancelled;
    }
    if (!result.error.isEmpty()) std::fprintf(stderr, "MarquetideHelper: %s\n", qPrintable(result.error));
    // A source that stopped short fails the job, whose shorter movie is not kept: it
    // would pass for the whole one (a trailer page's would even replace it).
    if (result.source != MovieExporter::SourceRead::Whole)
        return failWithReason(result.source == MovieExporter::SourceRead::EndedEarly ? ERR_ENDEDEARLY : ERR_UNREADABLE,
                              QString::asprintf("%.3f-%.3f", result.reachedSeconds, result.statedSeconds));
    post(FAILEDCONVERT, m_sourceMoviePath);
    return Outcome::Failed;
}
