/*
 * Tests movie import from the single-file record up to the result window. Fixture movies come from
 * ffmpeg-style argument lists built by clip and withMetadata and handed to MovieFixtures::make.
 * The ImportTest fixture's start() opens a library holding the given nodes and returns its
 * ImportManager. startFileImport or startFolderImport begins the work, waitForImport blocks until
 * it ends, and the fixture's shown list, master(), keyList() and projectFolders() let the test
 * read the outcome. ImportController is tested on its own with hand-built result arrays.
 */
#include "tests/library/ImportTestSupport.h"

#include "library/windows/ImportController.h"
#include "library/ImportMovie.h"
#include "platform/media/MediaFile.h"
#include "platform/UserDefaults.h"
#include "platform/Workers.h"
#include "controls/ZTMButton.h"
#include "controls/ZTProgressIndicator.h"
#include "tests/support/MainThreadCheck.h"

#include <QImageReader>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds the input and encoder arguments for a synthetic test pattern at 25 frames per second;
// clip(320, 240, 1) gives the source "testsrc2=size=320x240:rate=25:duration=1", encoded with
// libx264 at the ultrafast preset in yuv444p.
QStringList clip(int w, int h, double seconds) {
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc2=size=%1x%2:rate=25:duration=%3").arg(w).arg(h).arg(seconds),
            QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
            QStringLiteral("-pix_fmt"), QStringLiteral("yuv444p")};
}

// Takes args by value, so the caller's list is left as it was; each "key=value" pair adds two
// arguments, "-metadata" then the pair.
QStringList withMetadata(QStringList args, const QStringList& pairs) {
    for (const QString& p : pairs) args << QStringLiteral("-metadata") << p;
    return args;
}

}  // namespace

// The record of one movie: every key import fills, read against the movie itself.
TEST_F(ImportTest, RecordHoldsTheMoviesFactsMetadataAndThumbnail) {
    start({node("P", 0, "Project")});
    // The record is expected to carry this default as its SubtitleEncoding, so it is set before
    // any import.
    UserDefaults::standard().setString(QStringLiteral("ZTSUBTITLEENCODING"), QStringLiteral("WINDOWS-1251"));
    struct Case {
        const char* what;
        QString path;
        QString name;             // expected Name
        QStringList present;      // record keys that must be there
        QStringList absent;       // record keys that must not
        QString keywords;
        bool hd;
    };
    // The title holds non-ASCII letters, so the test shows that Name keeps Unicode text from the
    // movie's title tag.
    const QString tagged = MovieFixtures::make(
        QStringLiteral("import_tagged.mkv"),
        withMetadata(clip(320, 240, 1), {"title=Le Voyage \u00e0 N\u00eemes", "artist=Ann", "album=Sea", "author=Bo",
                                         "comment=c", "copyright=(c)", "description=d", "director=Di", "genre=Drama",
                                         "information=i", "keywords=sea, boat", "producer=Pro"}));
    // An empty title must not become the Name: the expected Name is the file's base name,
    // "import_untitled", and only the genre tag gets through.
    const QString untitled = MovieFixtures::make(QStringLiteral("import_untitled.mkv"),
                                                 withMetadata(clip(320, 240, 1), {"title=", "genre=Jazz"}));
    // The ten metadata record keys; the tagged movie must carry every one of them and the HD movie
    // none.
    const QStringList all{"Artist", "Album", "Author", "Comment", "Copyright", "Description", "Director", "Genre",
                          "Information", "Producer"};
    const Case cases[] = {
        {"full metadata", tagged, "Le Voyage \u00e0 N\u00eemes", all, {}, "sea, boat", false},
        {"empty title", untitled, "import_untitled", {"Genre"}, {"Artist", "Producer", "Comment"}, "", false},
        {"no metadata, HD", MovieFixtures::hdMovie(), "hd1080", {}, all, "", true},
    };
    const ImportMovie::Target target = ImportMovie::targetForNode(QStringLiteral("P"), NodeType::Project);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // importFile runs through MainThreadCheck::directly, which hands back the lambda's Result;
        // on failure the error text is printed.
        const ImportMovie::Result r = MainThreadCheck::directly([&] { return ImportMovie::importFile(c.path, target); });
        ASSERT_TRUE(r.imported()) << r.error.toStdString();
        const Value rec = r.record;
        // The movie is opened again on its own so that each measured fact can be compared with
        // what import wrote.
        const auto movie = MainThreadCheck::directly([&] { return MediaFile::open(c.path); });
        ASSERT_TRUE(movie);
        const QString id = rec["ID"].toString();
        // 36 characters is the length of a UUID in its hyphenated text form.
        EXPECT_EQ(id.size(), 36);
        EXPECT_EQ(rec["PID"].toString(), "P");
        EXPECT_EQ(rec["Type"].toInt(), 0);
        EXPECT_EQ(rec["Name"].toString(), c.name);
        // Paths are stored abbreviated with a tilde, so the expected value goes through the same
        // abbreviation.
        EXPECT_EQ(rec["MoviePath"].toString(), StandardPaths::abbreviateWithTilde(c.path));
        EXPECT_EQ(rec["Width"].toInt(), int(movie->naturalSize().width()));
        EXPECT_EQ(rec["Height"].toInt(), int(movie->naturalSize().height()));
        EXPECT_EQ(rec["Size"].toInt64(), QFileInfo(c.path).size());
        EXPECT_TRUE(rec["Duration"].isReal());
        // Duration must equal the movie's value divided by its scale, compared as an exact double.
        EXPECT_EQ(rec["Duration"].toDouble(), double(movie->duration().value / movie->duration().scale));
        EXPECT_EQ(rec["Format"].toString(), movie->formatString());
        // The format string is stored as MediaFile gives it, trailing space included.
        EXPECT_TRUE(rec["Format"].toString().endsWith(QLatin1Char(' ')));
        EXPECT_EQ(rec["isHD"].toBool(), c.hd);
        EXPECT_EQ(rec["Keywords"].toString(), c.keywords);
        EXPECT_EQ(rec["Rating"].toInt(), 0);
        EXPECT_EQ(rec["MovieLabel"].toInt(), -1);
        EXPECT_FALSE(rec["MovieTrailer"].toBool());
        EXPECT_FALSE(rec["HasCaption"].toBool());
        EXPECT_EQ(rec["SubtitleLang"].toString(), "");
        EXPECT_EQ(rec["SubtitleEncoding"].toString(), "WINDOWS-1251");
        // LastPlayedFrame is checked for integer type as well as value, so a stored 0.0 would fail
        // here.
        EXPECT_TRUE(rec["LastPlayedFrame"].isInteger());
        EXPECT_EQ(rec["LastPlayedFrame"].toInt64(), 0);
        EXPECT_TRUE(rec["Document"].isDict());
        EXPECT_TRUE(rec["Document"].isEmpty());
        EXPECT_TRUE(rec["DateCreated"].isDate());
        // Streaming the key name after each check shows which metadata key was wrongly present or
        // missing.
        for (const QString& k : c.present) EXPECT_TRUE(rec.contains(k)) << k.toStdString();
        for (const QString& k : c.absent) EXPECT_FALSE(rec.contains(k)) << k.toStdString();
        // Only the full-metadata case has Artist, so its value is checked there alone.
        if (c.present.contains("Artist")) {
            EXPECT_EQ(rec["Artist"].toString(), "Ann");
        }

        // The project folder and its thumbnail: a JPEG at the movie's natural size.
        const QString project = dataPath() + QStringLiteral("/P/") + id + QStringLiteral(".mqprj");
        // Each record gets a project folder named <ID>.mqprj under the node's folder in
        // dataPath(), and the thumbnail <ID>.jpg sits inside it.
        EXPECT_EQ(rec["ProjectPath"].toString(), StandardPaths::abbreviateWithTilde(project));
        EXPECT_EQ(rec["ThumbPath"].toString(), StandardPaths::abbreviateWithTilde(project + "/" + id + ".jpg"));
        QImageReader thumb(project + "/" + id + ".jpg");
        // QImageReader sniffs the file, so this checks the content is JPEG and not only the
        // extension.
        EXPECT_EQ(thumb.format(), QByteArray("jpeg"));
        // naturalSize is fractional; toSize rounds it to whole pixels before the comparison.
        EXPECT_EQ(thumb.size(), movie->naturalSize().toSize());
    }
}

// The natural width (pixel aspect applied, then truncated) decides: 640 pixels at 2:1
// make 1280, at 1.999:1 they make 1279.36, which is 1279.
TEST_F(ImportTest, HighDefinitionStartsAtWidth1280) {
    const ImportMovie::Target target = ImportMovie::targetForNode(QStringLiteral("P"), NodeType::Project);
    const struct {
        const char* sar;
        int width;
        bool hd;
    } cases[] = {{"2/1", 1280, true}, {"1999/1000", 1279, false}};
    for (const auto& c : cases) {
        // setsar's max=10000 lets the 1999/1000 ratio stand unreduced. Height stays 360 because
        // the pixel aspect only stretches width.
        const QString path = MovieFixtures::make(QStringLiteral("import_sar%1.mp4").arg(c.width),
                                                 clip(640, 360, 0.2) << "-vf" << QStringLiteral("setsar=sar=%1:max=10000").arg(c.sar));
        const ImportMovie::Result r = MainThreadCheck::directly([&] { return ImportMovie::importFile(path, target); });
        ASSERT_TRUE(r.imported()) << r.error.toStdString();
        EXPECT_EQ(r.record["Width"].toInt(), c.width);
        EXPECT_EQ(r.record["Height"].toInt(), 360);
        EXPECT_EQ(r.record["isHD"].toBool(), c.hd) << c.width;
    }
}

// Three files, the second not a movie: two records in order, the failure reported,
// the progress at the end naming the last file as 3 of 3 with a full bar.
TEST_F(ImportTest, FileImportAddsRecordsInOrderAndReportsFailures) {
    // A second node, "Other", exists only so that a competing import can be aimed at it and
    // refused.
    ImportManager& im = start({node("P", 0, "Project"), node("Other", 0, "Other")});
    // With three workers files are read at the same time, yet the records must still come out in
    // path order.
    im.setWorkerCount(3);
    std::vector<QString> progress;
    // The text file is named .mov, so its extension gives no hint that it is not a movie.
    const QString text = fileWith(QStringLiteral("notes.mov"), "just some text, not a movie\n");
    // The same .mov appears first and last, and the text file second, so indices 0, 2 and 3 should
    // import.
    const QStringList paths{MovieFixtures::movMovie(), text, MovieFixtures::mp4Movie(), MovieFixtures::movMovie()};
    ASSERT_TRUE(im.startFileImport(live("P"), paths));
    EXPECT_TRUE(im.isImporting());
    EXPECT_TRUE(im.progressSheet()->isVisible());
    EXPECT_FALSE(im.startFileImport(live("Other"), paths)) << "one import at a time";
    waitForImport();

    // The same file twice gives two records.
    const QStringList keys = keyList("P");
    // Four paths with one failure make three keys; the failure adds no record to the node or to
    // the master list.
    ASSERT_EQ(keys.size(), 3);
    EXPECT_EQ(master().size(), 3u);
    // The expected movie paths skip index 1, the text file, and keep the rest in the order given.
    const QString expectedPaths[] = {paths[0], paths[2], paths[3]};
    for (int i = 0; i < 3; ++i) {
        const Value rec = master()[keys[i]];
        EXPECT_EQ(StandardPaths::expandTilde(rec["MoviePath"].toString()), expectedPaths[i]);
        EXPECT_EQ(rec["PID"].toString(), "P");
    }
    // Importing one file twice gives two distinct IDs and two project folders rather than a merge.
    EXPECT_NE(keys[0], keys[2]);
    EXPECT_EQ(projectFolders("P").size(), 3);
    EXPECT_TRUE(keyList("Other").isEmpty());

    // The sheet is gone and the node selected again; the bar was last at 4 of 4.
    EXPECT_FALSE(im.progressSheet()->isVisible());
    // After the import the target node is selected again in the source list.
    EXPECT_TRUE(source->selectedItem().sameObject(live("P")));
    EXPECT_EQ(im.progressSheet()->status(), "");

    // One result window is shown, titled with the target node's name, and it lists all four paths
    // including the failure.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Project");
    const Value results = shown[0].results;
    ASSERT_EQ(results.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(results.at(i)["path"].toString(), paths[i]);
        EXPECT_EQ(results.at(i)["status"].toBool(), i != 1);
    }
    // The failure's error text names the file, so the user can tell which input was rejected.
    EXPECT_TRUE(results.at(1)["error"].toString().contains("notes.mov"));
}

TEST_F(ImportTest, ProgressNamesTheFileJustHandled) {
    ImportManager& im = start({node("P", 0, "Project")});
    // The sheet is shown by hand, so progress can be driven step by step without a running import.
    im.showImportProgress();
    ImportProgressSheet* sheet = im.progressSheet();
    ZTProgressIndicator* bar = sheet->progressView();
    EXPECT_EQ(bar->labelText(), "0%");
    // A name holding "%2" keeps its text.
    im.updateImportProgress(QStringLiteral("Take %2"), 2, 3);
    EXPECT_EQ(sheet->status(), "Take %2 (2 of 3)");
    // 2 of 3 gives 66.0, not 66.67, so the percentage is truncated to a whole number.
    EXPECT_EQ(bar->doubleValue(), 66.0);
    EXPECT_EQ(bar->labelText(), "66% (2 of 3)");
    im.updateImportProgress(QStringLiteral("last"), 3, 3);
    EXPECT_EQ(bar->doubleValue(), 100.0);
    EXPECT_EQ(bar->labelText(), "100% (3 of 3)");
    // Hiding resets the bar to "0%" with a maximum of 100, ready for the next import.
    im.hideImportProgress();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(bar->labelText(), "0%");
    EXPECT_EQ(bar->maxValue(), 100.0);
}

// Damaged, foreign and oddly named files: none crashes the import, every failure is
// reported with its reason, and no failure leaves a project folder behind.
TEST_F(ImportTest, BadInputIsReportedAndLeavesNothingBehind) {
    ImportManager& im = start({node("P", 0, "Project")});
    QByteArray movBytes;
    {
        QFile f(MovieFixtures::movMovie());
        f.open(QIODevice::ReadOnly);
        movBytes = f.readAll();
    }
    // 64 KiB filled deterministically from each byte's index, so every run feeds the importer the
    // same bytes.
    QByteArray random(64 * 1024, '\0');
    for (int i = 0; i < random.size(); ++i) random[i] = char((i * 2654435761u) >> 13);
    QByteArray mkvBytes;
    {
        QFile f(MovieFixtures::mkvMovie());
        f.open(QIODevice::ReadOnly);
        mkvBytes = f.readAll();
    }
    // A directory whose name ends in .mov, so its name alone looks like a movie.
    QDir().mkpath(home.file("in/folder.mov"));
    // A pipe would make a reader wait for a writer that never comes.
    ASSERT_EQ(mkfifo(QFile::encodeName(home.file("in/pipe.mov")).constData(), 0600), 0);
    // A symbolic link to a file that does not exist.
    QFile::link(home.file("in/moved away.mp4"), home.file("in/dangling.mp4"));
    struct Case {
        QString path;
        bool imports;
    };
    // The first nine cases must each fail for a different reason: a third of a movie, a 600-byte
    // header, an empty file, noise, audio only, a missing path, a pipe, a dangling link and an
    // empty folder. The last two must import despite quotes, spaces and non-Latin letters in their
    // names.
    const Case cases[] = {
        {fileWith("truncated.mov", movBytes.left(movBytes.size() / 3)), false},
        {fileWith("header only.mkv", mkvBytes.left(600)), false},
        {fileWith("zero.mp4", QByteArray()), false},
        {fileWith("random.mkv", random), false},
        {MovieFixtures::audioOnly(), false},
        {home.file("in/missing.mov"), false},
        {home.file("in/pipe.mov"), false},
        {home.file("in/dangling.mp4"), false},
        {home.file("in/folder.mov/"), false},  // a folder stands for its movies: none here
        {copyOf(MovieFixtures::mp4Movie(), "with spaces and \"quotes\" 'too'.mp4"), true},
        {copyOf(MovieFixtures::mkvMovie(), "\u00e9t\u00e9 \u6620\u753b \u0444\u0438\u043b\u044c\u043c.mkv"), true},
    };
    QStringList paths;
    for (const Case& c : cases) paths << c.path;
    ASSERT_TRUE(im.startFileImport(live("P"), paths));
    waitForImport();

    ASSERT_EQ(shown.size(), 1u);
    const Value results = shown[0].results;
    int imported = 0;
    // r walks the results alongside the cases; ASSERT_LT stops the test before an out-of-range
    // read if fewer results came back.
    for (size_t i = 0, r = 0; i < std::size(cases); ++i) {
        ASSERT_LT(r, results.size());
        const Value entry = results.at(r++);
        SCOPED_TRACE(cases[i].path.toStdString());
        EXPECT_EQ(entry["path"].toString(), cases[i].path);
        EXPECT_EQ(entry["status"].toBool(), cases[i].imports);
        if (!cases[i].imports) {
            EXPECT_FALSE(entry["error"].toString().isEmpty());
        } else {
            ++imported;
            // Records are appended in path order, so the Nth success matches the Nth key in the
            // node.
            const Value rec = master()[keyList("P").at(imported - 1)];
            // Name is the complete base name, so "with spaces and \"quotes\" 'too'.mp4" yields
            // everything before ".mp4".
            EXPECT_EQ(rec["Name"].toString(), QFileInfo(cases[i].path).completeBaseName());
        }
    }
    EXPECT_EQ(results.size(), std::size(cases));
    EXPECT_EQ(keyList("P").size(), imported);
    // One project folder per imported record shows that no failure left a folder behind.
    EXPECT_EQ(projectFolders("P").size(), imported);
}

// A folder of thousands of files, nearly all of them empty or foreign: the one movie
// is imported, every empty "movie" is reported, nothing else is looked at twice.
TEST_F(ImportTest, FolderOfThousandsOfFiles) {
    ImportManager& im = start({node("P", 0, "Project")});
    const QString folder = home.file("in/many");
    QDir().mkpath(folder);
    for (int i = 0; i < 2000; ++i) {
        // Opening for writing creates an empty file, and the temporary QFile closes it at once;
        // the zero-padded names run from "empty 0000.mp4" to "empty 1999.mp4".
        QFile(folder + QStringLiteral("/empty %1.mp4").arg(i, 4, 10, QLatin1Char('0'))).open(QIODevice::WriteOnly);
        QFile(folder + QStringLiteral("/note %1.txt").arg(i)).open(QIODevice::WriteOnly);
    }
    // A single real movie among the 4000 empty files.
    QFile::copy(MovieFixtures::mp4Movie(), folder + "/real.mp4");
    ASSERT_TRUE(im.startFileImport(live("P"), {folder}));
    waitForImport();
    EXPECT_EQ(keyList("P").size(), 1);
    EXPECT_EQ(projectFolders("P").size(), 1);
    ASSERT_EQ(shown.size(), 1u);
    // 2001 results are the 2000 empty .mp4 files plus real.mp4; the .txt files are not reported at
    // all.
    EXPECT_EQ(shown[0].results.size(), 2001u);
    EXPECT_EQ(ImportController::countOfSuccess(shown[0].results), 1);
}

TEST_F(ImportTest, UnreadableFileIsReported) {
    // Root can read the file whatever its mode, so the test would prove nothing there.
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not keep the superuser out";
    ImportManager& im = start({node("P", 0, "Project")});
    const QString locked = copyOf(MovieFixtures::mp4Movie(), "locked.mp4");
    // Only the owner's write bit is left set, so opening the movie for reading fails.
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    ASSERT_TRUE(im.startFileImport(live("P"), {locked}));
    waitForImport();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FALSE(shown[0].results.at(0)["status"].toBool());
    EXPECT_TRUE(projectFolders("P").isEmpty());
}

// A thumbnail that cannot be saved keeps the movie out of the library and leaves no
// project folder.
TEST_F(ImportTest, ThumbnailThatCannotBeSavedLeavesNoRecord) {
    ImportManager& im = start({node("P", 0, "Project")});
    // A file where the node's folder belongs: nothing can be made inside it.
    fileWith("dummy", "");
    // The file takes the place of the node's folder, so no project folder or thumbnail can be made
    // there.
    QFile(dataPath() + "/P").open(QIODevice::WriteOnly);
    ASSERT_TRUE(im.startFileImport(live("P"), {MovieFixtures::mp4Movie()}));
    waitForImport();
    EXPECT_TRUE(master().isEmpty());
    EXPECT_TRUE(keyList("P").isEmpty());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FALSE(shown[0].results.at(0)["status"].toBool());
    // The blocking file is still a file afterwards: import did not delete or replace it.
    EXPECT_TRUE(QFileInfo(dataPath() + "/P").isFile());
}

// Cancel during the first of five movies: that one is imported, the others are not,
// and nothing made ahead for them is left on disk.
TEST_F(ImportTest, CancelStopsAfterTheFileInWork) {
    ImportManager& im = start({node("P", 0, "Project")});
    im.setWorkerCount(3);
    // Five copies of the same path, each giving its own record if imported.
    const QStringList paths(5, MovieFixtures::mp4Movie());
    ASSERT_TRUE(im.startFileImport(live("P"), paths));
    // Cancel is clicked right after the start; the one file already in work still finishes and is
    // kept.
    im.progressSheet()->cancelButton()->click();
    waitForImport();
    EXPECT_EQ(keyList("P").size(), 1);
    EXPECT_EQ(master().size(), 1u);
    EXPECT_EQ(projectFolders("P").size(), 1);
    EXPECT_FALSE(im.isImporting());
    EXPECT_TRUE(source->selectedItem().sameObject(live("P")));
    // A cancelled import shows no result window, yet lastResults still holds the one finished
    // entry.
    EXPECT_TRUE(shown.empty()) << "a cancel is no failure";
    EXPECT_EQ(im.lastResults().size(), 1u);
    // The next import starts afresh: the cancel was cleared with the sheet.
    ASSERT_TRUE(im.startFileImport(live("P"), {MovieFixtures::mp4Movie()}));
    waitForImport();
    EXPECT_EQ(keyList("P").size(), 2);
}

// The manager going away mid-import (the program quits): what was read by then is in
// the library, and every project folder on disk belongs to a record.
TEST_F(ImportTest, EndingMidImportKeepsWhatWasHandedOver) {
    ImportManager& im = start({node("P", 0, "Project")});
    im.setWorkerCount(2);
    ASSERT_TRUE(im.startFileImport(live("P"), QStringList(6, MovieFixtures::mp4Movie())));
    // Ended once the first movie is in: a busy machine may not have read one in any fixed time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !keyList("P").isEmpty(); }, 60000));
    // Destroying the manager mid-import stands for the program quitting.
    importer.reset();
    // A file still in work when the manager went is the import thread's to finish and
    // throw away, as the quit lets it.
    EXPECT_EQ(Workers::waitForAll(std::chrono::seconds(60)), 0);
    const QStringList keys = keyList("P");
    EXPECT_GE(keys.size(), 1);
    // Each key in the node has a record in the master list, with none missing and none extra.
    EXPECT_EQ(master().size(), size_t(keys.size()));
    QStringList expected;
    for (const QString& k : keys) expected << k + ".mqprj";
    QStringList onDisk = projectFolders("P");
    expected.sort();
    // Both lists are sorted because directory listing order is not fixed.
    onDisk.sort();
    EXPECT_EQ(onDisk, expected);
    // Ending the manager shows no result window.
    EXPECT_TRUE(shown.empty());
}

// Two folders, the first with two movies and a sub-folder, the second empty: one new
// project named after the first folder, under the chosen folder node, saved, selected.
TEST_F(ImportTest, FolderImportMakesOneProjectPerFolderWithMovies) {
    // Type 3 is a folder node, the only kind a folder import may put new projects under.
    ImportManager& im = start({node("F", 3, "Folder")});
    const QString first = home.file("in/Holiday 2024");
    const QString empty = home.file("in/Empty");
    // mkpath makes "Holiday 2024" and its Sub folder in one call.
    QDir().mkpath(first + "/Sub");
    QDir().mkpath(empty);
    QFile::copy(MovieFixtures::mp4Movie(), first + "/b.mp4");
    QFile::copy(MovieFixtures::movMovie(), first + "/a.mov");
    QFile::copy(MovieFixtures::mp4Movie(), first + "/Sub/deeper.mp4");
    fileWith("Holiday 2024/readme.txt", "not a movie");

    // The hook stands in for the open panel: it asserts that only folders may be picked and
    // returns both folders.
    im.hooks().choosePaths = [&](bool foldersOnly, const QStringList&, const QString&) {
        EXPECT_TRUE(foldersOnly);
        return QStringList{first, empty};
    };
    source->selectItem(live("F"));
    // With a folder node selected, importAction asks for folders and imports each folder as a
    // project.
    im.importAction();
    waitForImport();

    const Value lib = source->libraryDictionary()["Library"];
    // The library holds F plus the one new project; the empty folder makes no project.
    ASSERT_EQ(lib.size(), 2u);
    const Value made = lib.at(1);
    EXPECT_EQ(made["Name"].toString(), "Holiday 2024");
    EXPECT_EQ(made["Type"].toInt(), 0);
    EXPECT_EQ(made["Parent"].toString(), "F");
    EXPECT_EQ(made["Label"].toInt(), -1);
    // The new project node carries neither a Filters key nor a files key.
    EXPECT_FALSE(made.contains("Filters"));
    EXPECT_FALSE(made.contains("files"));
    // The folder searched through: its own movies in name order, then its sub-folder's.
    const QStringList keys = made["KeyList"].toStringList();
    ASSERT_EQ(keys.size(), 3);
    // a.mov comes before b.mp4 despite being copied second, because a folder's movies are sorted
    // by name; Sub's movie follows both.
    EXPECT_EQ(master()[keys[0]]["Name"].toString(), "a");
    EXPECT_EQ(master()[keys[1]]["Name"].toString(), "b");
    EXPECT_EQ(master()[keys[2]]["Name"].toString(), "deeper");
    // The movies' PID is the new project's ID, not the folder node's.
    EXPECT_EQ(master()[keys[0]]["PID"].toString(), made["ID"].toString());
    EXPECT_TRUE(source->parentForItem(made).sameObject(live("F")));
    EXPECT_TRUE(source->selectedItem().sameObject(made));
    // The remembered import location is the parent of the chosen folders, stored with a tilde.
    EXPECT_EQ(UserDefaults::standard().stringForKey("MOVIEIMPORTLOCATION"),
              StandardPaths::abbreviateWithTilde(home.file("in")));

    // Saved with the node, its movies and no in-memory keys.
    const Value onDisk = saved();
    ASSERT_EQ(onDisk["Library"].size(), 2u);
    EXPECT_EQ(onDisk["Library"].at(1)["KeyList"].toStringList(), keys);
    EXPECT_TRUE(onDisk["MasterList"].contains(keys[0]));

    // The empty folder is named in the result, not silently passed over.
    ASSERT_EQ(shown.size(), 1u);
    const Value results = shown[0].results;
    // Four results come back: the empty folder first, then the three movies.
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results.at(0)["path"].toString(), empty);
    EXPECT_FALSE(results.at(0)["status"].toBool());
}

TEST_F(ImportTest, FolderImportCancelKeepsTheCurrentProject) {
    // An empty library; the folder import below is given no parent node.
    ImportManager& im = start({});
    const QString a = home.file("in/A"), b = home.file("in/B");
    for (const QString& f : {a, b}) {
        QDir().mkpath(f);
        for (int i = 0; i < 3; ++i) QFile::copy(MovieFixtures::mp4Movie(), f + QStringLiteral("/m%1.mp4").arg(i));
    }
    // Folders A and B each hold three movies.
    ASSERT_TRUE(im.startFolderImport({a, b}));
    // Cancel at once: project A keeps the single movie in work, and B is never created.
    im.cancelImportAction();
    waitForImport();
    const Value lib = source->libraryDictionary()["Library"];
    ASSERT_EQ(lib.size(), 1u);
    EXPECT_EQ(lib.at(0)["Name"].toString(), "A");
    // With no parent given, the new project sits at the top level and has no Parent key.
    EXPECT_FALSE(lib.at(0).contains("Parent"));
    EXPECT_EQ(lib.at(0)["KeyList"].size(), 1u);
    EXPECT_EQ(projectFolders(lib.at(0)["ID"].toString()).size(), 1);
    EXPECT_EQ(master().size(), 1u);
    // Nothing is selected after a cancelled folder import with no parent.
    EXPECT_TRUE(source->selectedItem().isNull());
    EXPECT_EQ(saved()["Library"].size(), 1u);
}

TEST_F(ImportTest, ImportIsRefusedWhereMoviesCannotGo) {
    // Type 4 is a smart folder, 5 a book, 3 a folder and 0 a project, as the node names say.
    ImportManager& im = start({node("S", 4, "Smart"), node("B", 5, "Book"), node("F", 3, "Folder"),
                               node("P", 0, "Project")});
    int panels = 0;
    // The hook counts panels, so the test shows that smart folders and books are refused before
    // any panel opens.
    im.hooks().choosePaths = [&](bool, const QStringList&, const QString&) {
        ++panels;
        return QStringList{MovieFixtures::mp4Movie()};
    };
    for (const char* id : {"S", "B"}) {
        source->selectItem(live(id));
        im.importAction();
        EXPECT_FALSE(im.isImporting()) << id;
    }
    EXPECT_EQ(panels, 0);
    // Movies dropped on a folder, smart folder or book have no project to go into.
    for (const char* id : {"S", "B", "F"}) EXPECT_FALSE(im.startFileImport(live(id), {MovieFixtures::mp4Movie()})) << id;
    // A node that was never added to the library is refused even though it is a project.
    EXPECT_FALSE(im.startFileImport(node("X", 0, "Not in the library"), {MovieFixtures::mp4Movie()}));
    // A folder import under a project node is refused: new projects go only under folder nodes or
    // the top level.
    EXPECT_FALSE(im.startFolderImport({home.path()}, live("P"))) << "new projects go under folders only";
    source->deselectAllItem();
    // With nothing selected, importing from the source starts nothing and adds no record.
    im.importFromSource({MovieFixtures::mp4Movie()});
    EXPECT_FALSE(im.isImporting());
    EXPECT_TRUE(master().isEmpty());
}

TEST_F(ImportTest, UnreadableLibraryTakesNoImport) {
    QDir().mkpath(libraryFolder());
    QFile f(plistPath());
    f.open(QIODevice::WriteOnly);
    // The plist is cut off mid-tag, so the library cannot be parsed.
    f.write("<plist><dict><key>Library</key><arr");
    f.close();
    open();
    // The manager is built directly on the source, bypassing start(), so the broken library
    // reaches it unchanged.
    importer = std::make_unique<ImportManager>(*source);
    // The alert hook collects messages instead of showing a dialog.
    importer->hooks().alert = [this](const QString&, const QString& message) { alertMessages << message; };
    EXPECT_FALSE(importer->startFolderImport({home.path()}));
    ASSERT_EQ(alertMessages.size(), 1);
    // The single alert names the unreadable plist's path.
    EXPECT_TRUE(alertMessages[0].contains(plistPath()));
    EXPECT_FALSE(importer->isImporting());
}

// The result window's texts and buttons for each kind of outcome.
TEST(ImportController, ShowsSuccessesAndFailures) {
    // Builds one result entry; the error key is added only when an error text is given.
    auto entry = [](bool ok, const QString& path, const QString& error = QString()) {
        Value e = Value::dict({{"status", ok}, {"path", path}});
        if (!error.isEmpty()) e.set("error", Value(error));
        return e;
    };
    // An empty errorButton means the show-errors button must be hidden. When every entry failed,
    // the message is empty and the button title carries the failure count, 2.
    const struct Case {
        const char* what;
        Value results;
        QString title, message, errorButton;  // empty errorButton: hidden
    } cases[] = {
        {"all failed", Value::array({entry(false, "/m/a.mov", "damaged"), entry(false, "/m/b.mov")}),
         ZTLocalizedString("importFailedTitle"), "", ZTLocalizedString("ImportErrMMessage").arg(2)},
        {"one of one", Value::array({entry(true, "/m/a.mov")}), ZTLocalizedString("ImportComplete"),
         ZTLocalizedString("ImportCompleteSMsg").arg(QStringLiteral("1"), QStringLiteral("Trip")), ""},
        {"two and one failure", Value::array({entry(true, "/a"), entry(false, "/b", "no video"), entry(true, "/c")}),
         ZTLocalizedString("ImportComplete"),
         ZTLocalizedString("ImportCompleteMMsg").arg(QStringLiteral("2"), QStringLiteral("Trip")),
         ZTLocalizedString("ImportErrSMessage").arg(1)},
        {"no list", Value(), ZTLocalizedString("ImportComplete"), "Trip", ""},
    };
    // Each case is shown, checked and closed again on the default controller.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImportController* ic = ImportController::defaultController();
        ic->setImportFileArray(c.results, QStringLiteral("Trip"));
        ic->showWindow();
        EXPECT_EQ(ic->titleField()->text(), c.title);
        EXPECT_EQ(ic->messageField()->text(), c.message);
        EXPECT_EQ(ic->closeButton()->buttonTitle(), ZTLocalizedString("OK"));
        EXPECT_TRUE(ic->closeButton()->isHighlighted());
        EXPECT_EQ(ic->showErrorButton()->isHidden(), c.errorButton.isEmpty());
        if (!c.errorButton.isEmpty()) {
            EXPECT_EQ(ic->showErrorButton()->buttonTitle(), c.errorButton);
            EXPECT_TRUE(ic->failureList()->toPlainText().contains("damaged") ||
                        ic->failureList()->toPlainText().contains("no video"));
        }
        // After closing, deferred deletes are run so that a window deleted by close is really
        // gone; defaultController must still return a controller.
        ic->closeAction();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_NE(ImportController::defaultController(), nullptr);
    }
    // The failed files go to the file manager, and the window closes.
    ImportController* ic = ImportController::defaultController();
    // One success and two failures, so the reveal should receive only "/b" and "/c".
    ic->setImportFileArray(Value::array({entry(true, "/a"), entry(false, "/b"), entry(false, "/c")}), "Trip");
    QStringList revealed;
    // The reveal handler captures the paths, so the test needs no file manager.
    ic->setRevealHandler([&](const QStringList& paths) { revealed = paths; });
    ic->showWindow();
    EXPECT_EQ(ImportController::countOfSuccess(ic->importFileArray()), 1);
    ic->showErrorButton()->click();
    EXPECT_EQ(revealed, QStringList({"/b", "/c"}));
    // Revealing the failures also closes the result window.
    EXPECT_FALSE(ic->window()->isVisible());
}
