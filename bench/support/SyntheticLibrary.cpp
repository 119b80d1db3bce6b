/*
 * Generates a library dictionary of nodes and movie records from seeded generators, so the same
 * arguments always give the same library. library() lays out three levels of folders, then
 * projects, playlists and the other node types. It deals the movies to the projects in turn, and
 * fills the other listing nodes with IDs recomputed through identifier(), which movieRecord() also
 * uses to name each movie. moviesFromArguments() takes a movie count from the command line and
 * removes that argument.
 */
#include "bench/support/SyntheticLibrary.h"

#include "library/LibraryKeys.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <vector>

namespace {

// A small fixed-seed generator (splitmix64): the same index always gives the same
// numbers, on every machine and with every standard library.
uint64_t mix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

class Dice {
public:
    // The seed is mixed once before use, so neighbouring seeds such as index + 17 start from
    // unrelated states.
    explicit Dice(uint64_t seed) : m_state(mix(seed)) {}
    uint64_t next() { return m_state = mix(m_state); }
    // Gives a value from 0 to n - 1; n must be positive.
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
    template <size_t N>
    QString pick(const char* const (&words)[N]) { return QString::fromUtf8(words[below(static_cast<int>(N))]); }

private:
    uint64_t m_state;
};

// Some entries carry non-ASCII letters, which pick() decodes as UTF-8.
const char* const kWords[] = {"Night", "River", "Summer", "Glass", "Harbour", "Winter", "Signal", "Orchard",
                              "Paper", "Silver", "Garden", "Échappée", "Station", "Distance", "Lantern", "Mirror",
                              "北京", "Island", "Storm", "Quiet"};
const char* const kPeople[] = {"Ana Ruiz", "Tom Becker", "Mei Lin", "Jonas Berg", "Sara Okafor", "Luc Martin",
                               "Yuki Sato", "Omar Haddad", "Ingrid Nilsson", "Zoë Dupont"};
const char* const kGenres[] = {"Drama", "Comedy", "Documentary", "Thriller", "Animation", "Family", "Music"};
const char* const kStudios[] = {"Northlight", "Blue Harbour Films", "Studio Kite", "Parallel Pictures"};
const char* const kRated[] = {"G", "PG", "PG-13", "R", "TV-14", "TV-MA"};
const char* const kKinds[] = {"Movie", "Music Video", "TV Show"};
const char* const kKeywords[] = {"Favorite", "Family", "Kids", "Vacation", "Holiday", "Nature", "Sports"};
const char* const kFormats[] = {"H.264, 1920 x 1080, Millions AAC, Stereo (L R), 48.000 kHz ",
                                "H.264, 1280 x 720, Millions AAC, Stereo (L R), 44.100 kHz ",
                                "Apple ProRes 422, 1920 x 1080 Linear PCM, 24 bit little-endian ",
                                "MPEG-4 Video, 640 x 480 AAC, Mono, 22.050 kHz "};

// A fixed UTC instant, so every generated date is the same on every machine and in every time
// zone.
const QDateTime kEpoch = QDateTime(QDate(2009, 9, 1), QTime(8, 0), QTimeZone::utc());

// Joins count words from the table with single spaces; each pick advances the dice.
QString words(Dice& dice, int count) {
    QStringList out;
    for (int i = 0; i < count; ++i) out << dice.pick(kWords);
    return out.join(QLatin1Char(' '));
}

}  // namespace

// Two mixes give 32 hex digits, uppercased and grouped 8-4-4-4-12. The space letter keeps movie
// ('M') and node ('N') IDs apart for the same index. A given pair always yields the same ID, which
// lets library() name a movie without its record.
QString SyntheticLibrary::identifier(char space, int index) {
    const uint64_t a = mix(static_cast<uint64_t>(index) * 2 + static_cast<uint64_t>(space) * 1000003ULL);
    const uint64_t b = mix(a);
    const QString hex = QStringLiteral("%1%2").arg(a, 16, 16, QLatin1Char('0')).arg(b, 16, 16, QLatin1Char('0')).toUpper();
    return hex.mid(0, 8) + QLatin1Char('-') + hex.mid(8, 4) + QLatin1Char('-') + hex.mid(12, 4) + QLatin1Char('-') +
           hex.mid(16, 4) + QLatin1Char('-') + hex.mid(20, 12);
}

Value SyntheticLibrary::movieRecord(int index, const QString& pid, int type) {
    // Each record has its own seed, so it does not depend on which other records were made or in
    // what order.
    Dice dice(static_cast<uint64_t>(index) + 17);
    const QString id = identifier('M', index);
    const QString project = QStringLiteral("~/Documents/Marquetide.mqlib/Data/%1/%2.mqprj").arg(pid, id);
    const QString title = words(dice, 1 + dice.below(3)) + QStringLiteral(" %1").arg(index);
    static const int kWidths[] = {640, 720, 1280, 1920};
    const int width = kWidths[dice.below(4)];
    // A 16:9 height: 640 gives 360, 720 gives 405, 1280 gives 720 and 1920 gives 1080.
    const int height = width * 9 / 16;
    // Records are created a little over an hour apart: index 10 is 36,070 s after the epoch.
    const QDateTime created = kEpoch.addSecs(static_cast<qint64>(index) * 3607);
    QStringList keywords;
    // Zero to three draws. A word drawn twice is kept once, so a record can end up with fewer
    // keywords than draws.
    for (int k = dice.below(4); k > 0; --k) {
        const QString word = dice.pick(kKeywords);
        if (!keywords.contains(word)) keywords << word;
    }
    QByteArray archived(48 + dice.below(64), '\0');
    for (char& c : archived) c = static_cast<char>(dice.next());

    // The elements of this braced list are evaluated in order, so the dice draws follow the listed
    // fields. Moving, adding or removing a field that draws changes the values of every field
    // after it.
    Value record = Value::dict({
        // What the import writes.
        {QStringLiteral("ID"), id},
        {QStringLiteral("PID"), pid},
        {QStringLiteral("Type"), type},
        {QStringLiteral("Name"), title},
        {QStringLiteral("MoviePath"), QStringLiteral("~/Movies/%1/%2.mov").arg(words(dice, 1), title)},
        {QStringLiteral("ProjectPath"), project},
        {QStringLiteral("ThumbPath"), project + QLatin1Char('/') + id + QStringLiteral(".jpg")},
        // Ratings come both as integers (content pane) and reals (the inspector's indicator).
        {QStringLiteral("Rating"), index % 3 == 0 ? Value(dice.below(11) / 2.0) : Value(dice.below(6))},
        {QStringLiteral("Width"), width},
        {QStringLiteral("Height"), height},
        {QStringLiteral("Size"), static_cast<long long>(dice.next() % 8000000000ULL)},
        {QStringLiteral("Duration"), static_cast<double>(60 + dice.below(10000))},
        {QStringLiteral("Format"), dice.pick(kFormats)},
        {QStringLiteral("HasCaption"), index % 4 == 0},
        {QStringLiteral("SubtitleLang"), index % 4 == 0 ? QStringLiteral("English") : QStringLiteral("")},
        {QStringLiteral("SubtitleEncoding"), QStringLiteral("UTF-8")},
        {QStringLiteral("LastPlayedFrame"), static_cast<long long>(dice.next() % 5000000)},
        {QStringLiteral("MovieLabel"), dice.below(8) - 1},
        {QStringLiteral("MovieTrailer"), index % 10 == 0},
        {QStringLiteral("Document"), Value::dict({{QStringLiteral("Style"), archived},
                                                  {QStringLiteral("Zoom"), 0.75 + dice.below(100) / 400.0}})},
        {QStringLiteral("isHD"), width >= 1280},
        {QStringLiteral("DateCreated"), created},
        {QStringLiteral("DateModified"), created.addSecs(dice.below(86400 * 30))},
        {QStringLiteral("Keywords"), keywords.join(QLatin1Char(','))},
        // Copied from the movie's own metadata.
        {QStringLiteral("Artist"), dice.pick(kPeople) + QStringLiteral(", ") + dice.pick(kPeople)},
        {QStringLiteral("Album"), words(dice, 2)},
        {QStringLiteral("Author"), dice.pick(kPeople)},
        {QStringLiteral("Comment"), words(dice, 6)},
        {QStringLiteral("Copyright"), QStringLiteral("© %1 %2").arg(1990 + dice.below(20)).arg(dice.pick(kStudios))},
        {QStringLiteral("Description"), words(dice, 12)},
        {QStringLiteral("Director"), dice.pick(kPeople)},
        {QStringLiteral("Genre"), dice.pick(kGenres)},
        {QStringLiteral("Information"), words(dice, 4)},
        {QStringLiteral("Producer"), dice.pick(kPeople)},
        // Set by the user or the online lookup.
        {QStringLiteral("Studio"), dice.pick(kStudios)},
        {QStringLiteral("Rated"), dice.pick(kRated)},
        {QStringLiteral("VideoKind"), dice.pick(kKinds)},
        {QStringLiteral("Year"), QString::number(1950 + dice.below(60))},
        {QStringLiteral("Synopsis"), words(dice, 60)},
        {QStringLiteral("ReleasedDate"), kEpoch.addDays(-dice.below(20000))},
        {QStringLiteral("imdbID"), QStringLiteral("tt%1").arg(1000000 + index)},
        {QStringLiteral("tagChimpID"), QString::number(200000 + index)},
        {QStringLiteral("hasArtCover"), index % 5 == 0},
    });
    // Every third record, the same ones that have real-valued ratings, also gets show fields,
    // drawn after all the others.
    if (index % 3 == 0) {
        record.set(QStringLiteral("Show"), words(dice, 2));
        record.set(QStringLiteral("SeasonNumber"), QString::number(1 + dice.below(8)));
        record.set(QStringLiteral("EpisodeID"), QStringLiteral("E%1").arg(index));
        record.set(QStringLiteral("EpisodeNumber"), QString::number(1 + dice.below(24)));
    }
    return record;
}

Value SyntheticLibrary::library(const Shape& shape, const QString& archivePath) {
    // At least ten nodes, which keeps folders at three or more and so keeps the modulo in
    // placement() nonzero. A negative movie count becomes none.
    const int nodeCount = std::max(10, shape.nodes);
    const int movieCount = std::max(0, shape.movies);
    // One generator serves the whole layout, so node names and labels depend on the order in which
    // the nodes are made.
    Dice dice(7);

    // About a third of the nodes are folders, three levels deep: a tenth of them at
    // the top, three under each of those, the rest one level further down.
    const int folders = nodeCount * 7 / 20;
    // For 1,000 nodes: 350 folders, with 50 at the top, 150 below them and 150 one level further
    // down. Of the other 650 nodes, 400 are projects and 100 playlists, and the last 150 cycle
    // through the remaining types.
    const int level1 = std::max(1, folders / 7);
    const int level2 = std::min(folders - level1, level1 * 3);
    const int others = nodeCount - folders;
    const int projects = std::max(1, others * 8 / 13);
    const int playlists = std::max(1, others * 2 / 13);

    Value nodes = Value::array();
    std::vector<Value> projectNodes, listingNodes;
    std::vector<QString> folderIDs;
    // Each node gets the ID identifier('N', index), a creation date one day per index after the
    // epoch and an empty KeyList. A top-level node gets no Parent key, and each smart folder (type
    // 4) gets a fixed rating filter.
    auto makeNode = [&](int index, int type, const QString& name, const QString& parent) {
        const QDateTime created = kEpoch.addSecs(static_cast<qint64>(index) * 86400);
        Value node = Value::dict({{LibraryKeys::ID, identifier('N', index)},
                                  {LibraryKeys::Type, type},
                                  {LibraryKeys::Name, name},
                                  {LibraryKeys::KeyList, Value::array()},
                                  {QStringLiteral("DateCreated"), created},
                                  {LibraryKeys::DateModified, created.addSecs(3600)},
                                  {QStringLiteral("Label"), dice.below(8) - 1},
                                  {QStringLiteral("Index"), 0}});
        if (!parent.isEmpty()) node.set(LibraryKeys::Parent, parent);
        if (type == 4)
            node.set(QStringLiteral("Filters"),
                     Value::dict({{QStringLiteral("Query"), Value::array({QStringLiteral("Rating >= 3")})},
                                  {QStringLiteral("Condition"),
                                   Value::dict({{QStringLiteral("ZTSMARTRATING_OPTION"),
                                                 Value::dict({{QStringLiteral("Operator"), 2},
                                                              {QStringLiteral("Rating"), 3}})}})},
                                  {QStringLiteral("Operator"), 0}}));
        nodes.append(node);
        return node;
    };

    int index = 0;
    for (int i = 0; i < folders; ++i, ++index) {
        QString parent;
        // Level-two folder i goes under top folder (i - level1) % level1, three to each top
        // folder, and deeper folders cycle through the level-two ones. With 1,000 nodes, folder
        // 200 goes under folderIDs[50] and folder 201 under folderIDs[51].
        if (i >= level1 + level2) parent = folderIDs[static_cast<size_t>(level1 + (i - level1 - level2) % std::max(1, level2))];
        else if (i >= level1) parent = folderIDs[static_cast<size_t>((i - level1) % level1)];
        // Numbers in the names make Finder order differ from plain text order.
        makeNode(index, 3, QStringLiteral("%1 %2").arg(dice.pick(kWords)).arg(i % 12), parent);
        // The same ID that makeNode gave this folder, kept so later nodes can name it as their
        // parent.
        folderIDs.push_back(identifier('N', index));
    }
    // Every fourth node stays at the top level; the rest spread over the folders by (i * 7) %
    // folders.
    auto placement = [&](int i) { return i % 4 == 0 ? QString() : folderIDs[static_cast<size_t>((i * 7) % folders)]; };
    for (int i = 0; i < others; ++i, ++index) {
        // After the projects and playlists: movie trailers, smart folders and books in turn.
        static const int kRest[] = {2, 4, 5};
        // With 1,000 nodes, i 0–399 are projects and 400–499 playlists; then 500 is type 2, 501
        // type 4, 502 type 5 and 503 type 2 again.
        const int type = i < projects ? 0 : i < projects + playlists ? 1 : kRest[(i - projects - playlists) % 3];
        const QString name = QStringLiteral("%1 %2").arg(dice.pick(kWords)).arg(i);
        Value node = makeNode(index, type, name, placement(i));
        // Smart folders go into neither list: they carry Filters and get no KeyList entries here.
        if (type == 0) projectNodes.push_back(node);
        else if (type != 4) listingNodes.push_back(node);
    }

    Value master = Value::dict();
    for (int m = 0; m < movieCount; ++m) {
        // Movie m goes to project m % projects, a list that is never empty because projects is at
        // least one. The project's ID becomes the record's PID.
        Value owner = projectNodes[static_cast<size_t>(m) % projectNodes.size()];
        Value record = movieRecord(m, owner.value(LibraryKeys::ID).toString(), 0);
        const QString id = record.value(QStringLiteral("ID")).toString();
        owner.value(LibraryKeys::KeyList).append(id);
        master.set(id, record);
    }
    // Playlists, trailers and books list movies of any project.
    for (size_t j = 0; j < listingNodes.size() && movieCount > 0; ++j) {
        const int type = listingNodes[j].value(LibraryKeys::Type).toInt();
        // Playlists list 50 movies, trailers 20 and books 10.
        const int count = type == 1 ? 50 : type == 2 ? 20 : 10;
        // The entry ID is recomputed with identifier('M', n), so it matches a record made above.
        // List j, entry k takes movie (j*131 + k*17) % movieCount; with 10,000 movies, list 1,
        // entry 2 takes movie 165.
        for (int k = 0; k < count; ++k)
            listingNodes[j].value(LibraryKeys::KeyList).append(
                identifier('M', static_cast<int>((j * 131 + static_cast<size_t>(k) * 17) % static_cast<size_t>(movieCount))));
    }

    Value keywords = Value::dict();
    for (const char* word : kKeywords) keywords.set(QString::fromUtf8(word), QString::fromUtf8(word));
    // The top-level dictionary: version 1.0, the archive path as given, the node array, the
    // keywords and the master list keyed by movie ID.
    return Value::dict({{QStringLiteral("Major Version"), 1},
                        {QStringLiteral("Minor Version"), 0},
                        {QStringLiteral("Archive Path"), archivePath},
                        {LibraryKeys::Library, nodes},
                        {QStringLiteral("KeywordsList"), keywords},
                        {LibraryKeys::MasterList, master}});
}

int SyntheticLibrary::moviesFromArguments(int* argc, char** argv, int fallback) {
    // Each --movies=N after the program name is taken out of argv. The other arguments close up in
    // order and argc is lowered to match. The last valid one wins, and with none the fallback
    // stands.
    int movies = fallback;
    int kept = 0;
    for (int i = 0; i < *argc; ++i) {
        if (i > 0 && std::strncmp(argv[i], "--movies=", 9) == 0) {
            char* end = nullptr;
            const long n = std::strtol(argv[i] + 9, &end, 10);
            // An empty number, trailing characters, zero, a negative or anything over ten million
            // ends the program with status 2. So --movies=5k exits, and --movies=500 gives 500.
            if (end == argv[i] + 9 || *end || n <= 0 || n > 10000000) {
                std::fprintf(stderr, "--movies wants a positive count, not \"%s\"\n", argv[i] + 9);
                std::exit(2);
            }
            movies = static_cast<int>(n);
            continue;
        }
        argv[kept++] = argv[i];
    }
    *argc = kept;
    return movies;
}
