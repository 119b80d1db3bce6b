#pragma once
// Reads one SubRip (.srt) or SAMI (.smi) file beside a movie into timed entries in
// seconds. The whole work happens at construction; the caller then takes
// subTitleItems() and drops the reader. An empty result means nothing could be read
// (no such file, another kind of file, bytes that are not valid in the encoding,
// or no cue in the text); nothing else is reported.
//
// The result is a dictionary "0", "1", ... (in file order, without gaps) of
// {"content": text, "startTime": seconds, "endTime": seconds, "rating": 0}; the times
// are single-precision floats, entries are neither sorted nor checked.
//
// Both formats are walked by hand, with the rules real files were written for. A
// SubRip cue is found by its time line (its number is optional), its text runs to the
// next empty line or the next cue, and damaged lines are passed over. A SAMI file is
// read in the paragraph class named first in it; each cue of that class lasts until
// the next SYNC that holds the class. What is stored is plain text: style tags,
// override blocks and comments are taken out and entities decoded (SubtitleMarkup).
#include "platform/Value.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

class ZTSubTitle {
public:
    // Files larger than this are refused (a subtitle file is a few hundred KB).
    static constexpr qint64 kMaxFileSize = 32 * 1024 * 1024;  // SafeFile::kTextLimit
    // Times beyond this (or before 0) are taken as damage: such a start drops the cue,
    // such a SubRip end counts as missing (the cue lasts until the next one starts).
    static constexpr double kMaxSeconds = 100.0 * 3600.0;

    // `encoding` is a Cocoa string-encoding number (0: none, nothing is read).
    ZTSubTitle(const QString& path, uint32_t encoding);
    // `encodingName` is an IANA character-set name, in the table of subtitle
    // encodings or any other name the converters know. `movieSeconds` is the length
    // of the movie the file goes with (0: not known): a last cue without an end time
    // lasts until the movie ends, or a few seconds when the length is not known.
    ZTSubTitle(const QString& path, const QString& encodingName, double movieSeconds = 0.0);

    // The encoding a subtitle file gives its cues in: `preferred` when it does, else
    // the detectors' answers, then the user's default encoding `fallback`
    // (CharsetDetection::readableEncoding); nothing when the file gives no cue in any.
    static std::optional<QString> readableEncoding(const QString& path, const QString& preferred, const QString& fallback);
    // The encoding to propose for a subtitle file wherever the user is asked for one, or
    // shown the one it is in, as the IANA name of its entry among the subtitle encodings:
    // the movie's `recorded` encoding (the user's default `fallback` when none is
    // recorded) when the file gives its cues in it, else the one the detectors find it
    // gives them in (readableEncoding). Nothing when it gives none in any encoding the
    // menus offer. Reads the file: off the main thread where many files are asked about.
    static std::optional<QString> proposedEncoding(const QString& path, const QString& recorded, const QString& fallback);
    // The subtitle file beside the movie at `moviePath` that playback, the project pane
    // and the movie's row all take: the first of ZTSupportedSubtitles (.smi, .SMI, .srt,
    // .SRT) at which a file lies; empty when there is none. It asks the movie's drive,
    // which may have stopped answering (a network share): not on the main thread, where
    // the other form takes the answers the drive gave a worker (PathPresence).
    static QString fileBesideMovie(const QString& moviePath);
    static QString fileBesideMovie(const QString& moviePath, const std::function<bool(const QString& path)>& isFile);
    // The files fileBesideMovie looks for, in its order (names only: nothing is asked).
    static QStringList filesBesideMovie(const QString& moviePath);

    // The result; a shared dictionary, so callers that change it take a deepCopy().
    Value subTitleItems() const { return mSubTitleDict; }
    uint32_t encoding() const { return mEncoding; }
    void setEncoding(uint32_t encoding) { mEncoding = encoding; mEncodingName.clear(); }

    void startParsingSRT(const QString& path);
    void startParsingSMI(const QString& path);
    // The parses over decoded text, adding to the result.
    void startSRT(const QString& text);
    void parsedSMI(const QString& text);

    // SubRip line ends (CR LF, LF CR, CR) as LF.
    static QString standardizeStringNewlines(const QString& text);
    // SAMI text with every run of line ends (and the blanks around it) as one blank,
    // and &nbsp; as a blank.
    static QString stringRepresentationAsSMI(const QString& text);
    // A written or SAMI line break ("\n" as two characters) as CR.
    static QString removeInvalidString(const QString& text);
    // The paragraph class the SAMI walk reads: the first "<P CLASS=" of the text.
    // Empty when that tag names no class (then no paragraph matches).
    static QStringList parsedSTYLE(const QString& text);
    // The START value of a SYNC tag's text in milliseconds; nothing without one.
    static std::optional<int64_t> parsedSYNC(const QString& tagText);
    // Whether a P tag's text has the chosen class.
    static bool parsedP(const QString& tagText, const QStringList& chosen);
    static QString parsedFONT(const QString& tagText);
    static QString parsedCOLOR(const QString& colorText);

    // The whole file's text in the reader's encoding; nothing when the file is
    // missing, special, too large, unreadable or not valid in the encoding.
    std::optional<QString> readText(const QString& path) const;

private:
    void open(const QString& path);
    // `content` is the cue's text as shown (clean-up done).
    void addEntry(const QString& content, double start, double end);
    void addSamiEntry(const QString& text, int64_t startMs, int64_t endMs);

    // Entries of the parse under way, in file order; the result is built from them at
    // once when the parse ends.
    void storeParsedEntries();

    Value mSubTitleDict = Value::dict();
    ValueDict::Entries mParsedEntries;
    uint32_t mEncoding = 0;
    QString mEncodingName;  // set when the caller named the encoding
    int32_t mKeyIndex = 0;
    double mMovieSeconds = 0.0;
};
