#pragma once
// The conversion program's whole work for one job: read the command line, read the
// job list (or take a Matroska movie), open the source, burn the subtitles in,
// export with the job's preset while reporting progress, add chapters and metadata,
// and report how it ended. Every notification goes through the `Post` it is given
// (standard output in the program, a list in tests).
//
// Ending rules: exactly one ending notification per job (none after a quit
// request); the completion is reported only once the result is complete and
// closed; a failure, a cancel or a quit leaves no partial result; the job list
// belongs to the main program and is never deleted here.
#include "converter/ConversionProtocol.h"
#include "platform/export/ExportSettings.h"
#include "platform/export/MovieExporter.h"
#include "platform/Value.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <utility>

class MarquetideHelperAppDelegate {
public:
    enum class Outcome { Completed, Failed, Invalid, Cancelled, Quit };

    // `arguments` as the process got them, program path first.
    MarquetideHelperAppDelegate(const QStringList& arguments, ConversionProtocol::Post post);
    ~MarquetideHelperAppDelegate();

    // Runs the job to its end and answers how it ended.
    Outcome run();
    // The process's exit status for an outcome: 0 only for a completed job.
    static int exitStatus(Outcome outcome);

    // The quit request: the run ends as soon as it can, removes the cancel marker
    // and any partial result, and posts nothing more. Callable from any thread.
    void quitAction() { m_quit.store(true); }
    // The flag behind quitAction, for a signal handler.
    std::atomic_bool& quitFlag() { return m_quit; }

    QString sourceMoviePath() const { return m_sourceMoviePath; }  // the job path
    QString destMoviePath() const { return m_destMoviePath; }      // after the free-name choice
    const ExportSettings& exportSettings() const { return m_exportSettings; }

    // The destination itself when nothing is there, else the first free
    // "<name> - <n>.<ext>" beside it.
    static QString freeDestinationPath(const QString& destination);
    // Where the movie is written until it is complete: ".<name>.part" beside it.
    static QString partialPath(const QString& destination);
    // Whether a file name is one partialPath gives the movies it writes
    // (".<name>.mov.part"): the names a killed run may have left behind.
    static bool isPartialName(const QString& name);

private:
    Outcome runJob();
    Outcome readMovFileInPath();
    Outcome readMKVFileInPath();
    bool checkMovieLoading();  // false: cancelled while loading
    Outcome addSubtitleTrack();
    Outcome saveConvertedQuickTimeMovie();
    Outcome saveConvertedMKVMovie();
    Outcome write(bool rewrite);
    Outcome quitActionWhenInvalid(const QString& code);
    // Ends the job as failed, saying why first (see ZTREEL_FAILUREREASON).
    Outcome failWithReason(const QString& code, const QString& details);
    // The reason the destination's folder cannot take the movie; empty when it can.
    // With `make`, a missing folder is made first.
    std::pair<QString, QString> unusableDestinationFolder(bool make) const;
    // Renames the finished partial file to the destination (a free name beside it
    // when the destination was taken meanwhile); false when that fails.
    bool moveIntoPlace(const QString& partial);
    bool testCancelMarker();  // removes a marker it finds
    void post(const QString& name, const QString& object = QString());

    ConversionProtocol::Post m_post;
    std::atomic_bool m_quit{false};
    std::unique_ptr<MovieExporter> m_movie;
    QString m_sourceMoviePath;
    QString m_destMoviePath;
    QString m_cancelMarkerPath;  // named after the destination as given
    bool m_isMKVMode = false;
    // A trailer job writes the movie its page embeds by name: the new cut replaces it.
    bool m_replacesDestination = false;
    bool m_cancelled = false;
    int32_t m_timeScale = 600;
    int64_t m_durationValue = 0;
    bool m_hasChapters = false;  // the chapters set on the movie are not empty
    float m_subtitleMarginValue = 0;
    float m_subtitleFontSize = 0;
    Value m_subtitleFontAttributes;  // as the job list stores it (the archive)
    Value m_subtitleArray;
    Value m_metaDictionary;
    Value m_chapterArray;
    ExportSettings m_exportSettings;
    std::chrono::steady_clock::time_point m_startedDate;
};
