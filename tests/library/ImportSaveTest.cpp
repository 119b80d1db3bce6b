// An import reaches the library file as it goes and when it ends, not only at the next
// save or the quit: a program killed ten seconds after an import keeps its movies. And
// what an import killed before that write left on disk (project folders no record
// names) goes at a later moment when no import runs, and only that.
#include "tests/library/ImportTestSupport.h"

#include "library/ProjectFolderSweep.h"
#include "controls/ZTMButton.h"
#include "platform/Workers.h"
#include "tests/support/SleepyMount.h"

#include <QTest>

#include <plist/plist.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace {

// The library file as libplist reads it: the records' IDs and each node's KeyList.
struct OnDisk {
    bool read = false;
    QStringList records;
    std::map<QString, QStringList> keyLists;
};

QString stringOf(plist_t node) {
    char* text = nullptr;
    if (node && plist_get_node_type(node) == PLIST_STRING) plist_get_string_val(node, &text);
    const QString out = text ? QString::fromUtf8(text) : QString();
    free(text);
    return out;
}

OnDisk readWithLibplist(const QString& path) {
    OnDisk out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return out;
    const QByteArray xml = file.readAll();
    plist_t root = nullptr;
    plist_from_xml(xml.constData(), uint32_t(xml.size()), &root);
    if (!root || plist_get_node_type(root) != PLIST_DICT) {
        if (root) plist_free(root);
        return out;
    }
    out.read = true;
    if (plist_t master = plist_dict_get_item(root, "MasterList"); master && plist_get_node_type(master) == PLIST_DICT) {
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(master, &it);
        for (;;) {
            char* key = nullptr;
            plist_t record = nullptr;
            plist_dict_next_item(master, it, &key, &record);
            if (!key) break;
            out.records << QString::fromUtf8(key);
            free(key);
        }
        free(it);
    }
    if (plist_t nodes = plist_dict_get_item(root, "Library"); nodes && plist_get_node_type(nodes) == PLIST_ARRAY) {
        for (uint32_t i = 0; i < plist_array_get_size(nodes); ++i) {
            plist_t node = plist_array_get_item(nodes, i);
            QStringList keys;
            if (plist_t list = plist_dict_get_item(node, "KeyList"); list && plist_get_node_type(list) == PLIST_ARRAY)
                for (uint32_t k = 0; k < plist_array_get_size(list); ++k) keys << stringOf(plist_array_get_item(list, k));
            out.keyLists[stringOf(plist_dict_get_item(node, "ID"))] = keys;
        }
    }
    plist_free(root);
    return out;
}

// Counts the library file's writes: each one is a new file renamed over the old one.
// Both halves of each rename are watched: the kernel merges an event into the one
// before it when the two are alike, and the temporary names differ every time.
class WritesOf {
public:
    explicit WritesOf(const QString& path) : m_name(QFileInfo(path).fileName().toUtf8()) {
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0)
            inotify_add_watch(m_fd, QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                              IN_MOVED_FROM | IN_MOVED_TO);
    }
    ~WritesOf() {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool watching() const { return m_fd >= 0; }
    int count() {
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((event->mask & IN_MOVED_TO) && event->len > 0 && m_name == event->name) ++m_count;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return m_count;
    }

private:
    QByteArray m_name;
    int m_fd = -1;
    int m_count = 0;
};

QString makeFolder(const QString& path) {
    QDir().mkpath(path);
    return path;
}

void makeFile(const QString& path, const QByteArray& bytes = "\xff\xd8\xff\xe0 jpeg") {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// Lets a share's late reads come at last `after` from now, unless let go first: a wait that
// lasts as long as the read does still ends, and its length tells it apart.
class ReadsComeLater {
public:
    ReadsComeLater(SleepyMount& share, std::chrono::milliseconds after)
        : m_thread([this, &share, after] {
              std::unique_lock lock(m_mutex);
              if (!m_done.wait_for(lock, after, [this] { return m_stop; })) share.delayReads({});
          }) {}
    ~ReadsComeLater() {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_done.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_stop = false;
    std::thread m_thread;  // last: it starts once the rest is made
};

}  // namespace

// Every road into a project ends with the library file holding the new movies, read
// back by libplist; nothing is saved by hand and nothing quits.
TEST_F(ImportTest, FinishedImportIsInTheLibraryFileAtOnce) {
    ImportManager& im = start({node("P", 0, "Project"), node("F", 3, "Folder")});
    const QString folder = home.file("in/Trip");
    QDir().mkpath(folder);
    QFile::copy(MovieFixtures::mp4Movie(), folder + "/trip.mp4");
    const struct Road {
        const char* name;
        std::function<void()> start;
        bool listedFirst = false;  // its files are listed on workers before the import starts
    } roads[] = {
        {"a drop on the source list, the command line or a hand-over",
         [&] { ASSERT_TRUE(im.startFileImport(live("P"), {MovieFixtures::mp4Movie()})); }},
        {"a drop on the content pane",
         [&] {
             source->selectItem(live("P"));
             im.importFromSource({MovieFixtures::movMovie()});
         }, true},
        {"the import command into a project",
         [&] {
             source->selectItem(live("P"));
             im.hooks().choosePaths = [](bool, const QStringList&, const QString&) {
                 return QStringList{MovieFixtures::mp4Movie()};
             };
             im.importAction();
         }},
        {"the import command into a folder",
         [&] {
             source->selectItem(live("F"));
             im.hooks().choosePaths = [&](bool, const QStringList&, const QString&) { return QStringList{folder}; };
             im.importAction();
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        const size_t before = master().size();
        road.start();
        if (road.listedFirst) {
            // Until its import has started (which may have ended by then too).
            QElapsedTimer clock;
            clock.start();
            while (im.isListingDrops() && clock.elapsed() < 120000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            ASSERT_FALSE(im.isListingDrops()) << "the dropped files were not listed";
        } else {
            ASSERT_TRUE(im.isImporting());
        }
        waitForImport();
        ASSERT_EQ(master().size(), before + 1) << "the movie was not imported";

        const OnDisk disk = readWithLibplist(plistPath());
        ASSERT_TRUE(disk.read);
        QStringList inMemory = master().keys();
        QStringList written = disk.records;
        written.sort();
        EXPECT_EQ(written, inMemory);
        const Value nodes = source->libraryDictionary()["Library"];
        for (size_t i = 0; i < nodes.size(); ++i) {
            const QString id = nodes.at(i)["ID"].toString();
            ASSERT_TRUE(disk.keyLists.count(id)) << id.toStdString();
            EXPECT_EQ(disk.keyLists.at(id), nodes.at(i)["KeyList"].toStringList()) << id.toStdString();
        }
    }
}

// A long import is written batch by batch while it runs: with no wait between writes
// every movie reaches the file as it joins the library; with the usual wait a short
// import is written once at its end, not once per movie.
TEST_F(ImportTest, LongImportIsWrittenWhileItRuns) {
    ImportManager& im = start({node("P", 0, "Project")});
    im.setWorkerCount(2);
    const QStringList movies(4, MovieFixtures::mp4Movie());

    WritesOf writes(plistPath());
    ASSERT_TRUE(writes.watching());
    im.setSaveInterval(0);
    ASSERT_TRUE(im.startFileImport(live("P"), movies));
    waitForImport();
    ASSERT_EQ(keyList("P").size(), 4);
    EXPECT_EQ(writes.count(), 4) << "one write as each movie joined, none more at the end";
    EXPECT_EQ(readWithLibplist(plistPath()).keyLists["P"], keyList("P"));

    // The usual wait: writes as the import takes its time, at most one per wait and the
    // last, never one per movie.
    im.setSaveInterval(ImportManager::kSaveInterval);
    const int before = writes.count();
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(im.startFileImport(live("P"), QStringList(8, MovieFixtures::mp4Movie())));
    waitForImport();
    const qint64 took = clock.elapsed();
    ASSERT_EQ(keyList("P").size(), 12);
    const int made = writes.count() - before;
    EXPECT_GE(made, 1);
    EXPECT_LE(made, 1 + int(took / ImportManager::kSaveInterval)) << took << " ms";
    EXPECT_EQ(readWithLibplist(plistPath()).keyLists["P"], keyList("P"));
}

// A folder import's new project is in the file with the movies it holds so far, not
// only once its folder is done: a kill in a long folder leaves no record without its
// project.
TEST_F(ImportTest, FolderImportWritesItsProjectWithTheMoviesSoFar) {
    ImportManager& im = start({});
    im.setWorkerCount(1);
    im.setSaveInterval(0);
    const QString folder = home.file("in/Long");
    QDir().mkpath(folder);
    for (int i = 0; i < 3; ++i) QFile::copy(MovieFixtures::mp4Movie(), folder + QStringLiteral("/m%1.mp4").arg(i));
    // Each write as it happens: a record in the file always has its project there too.
    bool orphanRecord = false;
    int checked = 0;
    WritesOf writes(plistPath());
    ASSERT_TRUE(writes.watching());
    ASSERT_TRUE(im.startFolderImport({folder}));
    while (im.isImporting()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (writes.count() == checked) continue;
        checked = writes.count();
        const OnDisk disk = readWithLibplist(plistPath());
        QStringList listed;
        for (const auto& [id, keys] : disk.keyLists) listed << keys;
        for (const QString& record : disk.records) orphanRecord = orphanRecord || !listed.contains(record);
    }
    waitForImport();
    EXPECT_FALSE(orphanRecord);
    EXPECT_GE(writes.count(), 3) << "one write as each movie joined";
    const Value lib = source->libraryDictionary()["Library"];
    ASSERT_EQ(lib.size(), 1u);
    EXPECT_EQ(lib.at(0)["KeyList"].size(), 3u);
    EXPECT_EQ(readWithLibplist(plistPath()).keyLists[lib.at(0)["ID"].toString()], lib.at(0)["KeyList"].toStringList());
}

// A library file that cannot be written is told once, when the import ends and its
// sheet is gone, not every few seconds over the sheet; the movies stay in memory and
// the next write that can be made takes them.
TEST_F(ImportTest, ImportThatCannotWriteTheLibrarySaysSoOnceAtTheEnd) {
    ImportManager& im = start({node("P", 0, "Project")});
    im.setSaveInterval(0);
    // A folder in the file's place: every write fails, even for the superuser.
    ASSERT_TRUE(QFile::remove(plistPath()));
    ASSERT_TRUE(QDir().mkpath(plistPath()));
    std::vector<bool> sheetShown;
    source->setAlertHook([&](const BrowserDataSource::AlertRequest& r) {
        EXPECT_TRUE(r.message.contains(plistPath())) << r.message.toStdString();
        sheetShown.push_back(im.progressSheet()->isVisible());
        return true;
    });
    ASSERT_TRUE(im.startFileImport(live("P"), QStringList(3, MovieFixtures::mp4Movie())));
    waitForImport();
    EXPECT_EQ(keyList("P").size(), 3);
    ASSERT_EQ(sheetShown.size(), 1u) << "told once";
    EXPECT_FALSE(sheetShown[0]) << "after the sheet";

    ASSERT_TRUE(QDir(plistPath()).removeRecursively());
    ASSERT_TRUE(im.startFileImport(live("P"), {MovieFixtures::mp4Movie()}));
    waitForImport();
    EXPECT_EQ(readWithLibplist(plistPath()).keyLists["P"].size(), 4);
    EXPECT_EQ(sheetShown.size(), 1u);
}

// The sweep's rules, folder by folder: what a killed import leaves goes; what the
// library names, what the user made and what merely looks alike stays.
TEST_F(ImportTest, SweepRemovesOnlyProjectFoldersAKilledImportLeft) {
    const QString named = ZTUUID(), listedOnly = ZTUUID(), movedAway = ZTUUID();
    Value record = movie(named, "P");
    QDir(StandardPaths::expandTilde(record["ProjectPath"].toString()) + "/Chapters").removeRecursively();
    makeFile(StandardPaths::expandTilde(record["ThumbPath"].toString()));
    // A record whose folder keeps an older name (its project path says so).
    Value moved = movie(movedAway, "P");
    const QString movedFolder = dataPath() + "/P/" + ZTUUID() + ".mqprj";
    QDir().rename(StandardPaths::expandTilde(moved["ProjectPath"].toString()), movedFolder);
    QDir(movedFolder + "/Chapters").removeRecursively();
    moved.set("ProjectPath", StandardPaths::abbreviateWithTilde(movedFolder));
    write(library({node("P", 0, "Project", QString(), {named, listedOnly, movedAway})}, {record, moved}));
    open();
    importer = std::make_unique<ImportManager>(*source);

    const auto project = [&](const QString& node, const QString& id) {
        return makeFolder(dataPath() + "/" + node + "/" + id + ".mqprj");
    };
    const QString orphanNode = ZTUUID();
    struct Case {
        const char* what;
        QString path;
        bool goes;
    };
    std::vector<Case> cases;
    {
        const QString id = ZTUUID();
        const QString p = project("P", id);
        makeFile(p + "/" + id + ".jpg");
        cases.push_back({"a killed import's folder with its thumbnail", p, true});
    }
    cases.push_back({"a killed import's empty folder", project("P", ZTUUID()), true});
    {
        const QString id = ZTUUID();
        const QString p = project(orphanNode, id);
        makeFile(p + "/" + id + ".jpg");
        cases.push_back({"a killed folder import's folder", p, true});
        cases.push_back({"a killed folder import's project, emptied", dataPath() + "/" + orphanNode, true});
    }
    cases.push_back({"a folder the library names", StandardPaths::expandTilde(record["ProjectPath"].toString()), false});
    cases.push_back({"a folder only a node's list names", project("P", listedOnly), false});
    cases.push_back({"a folder named by a record's project path", movedFolder, false});
    {
        const QString id = ZTUUID();
        const QString p = project("P", id);
        makeFile(p + "/" + id + ".jpg");
        makeFile(p + "/notes.txt", "the user's");
        cases.push_back({"a folder holding a file of the user's", p, false});
    }
    {
        const QString id = ZTUUID();
        const QString p = project("P", id);
        makeFolder(p + "/Chapters");
        cases.push_back({"a folder holding a folder", p, false});
    }
    {
        const QString id = ZTUUID();
        const QString p = project("P", id);
        makeFile(home.file("elsewhere.jpg"));
        QFile::link(home.file("elsewhere.jpg"), p + "/" + id + ".jpg");
        cases.push_back({"a folder whose thumbnail is a link", p, false});
        cases.push_back({"where that link points", home.file("elsewhere.jpg"), false});
    }
    {
        const QString id = ZTUUID();
        const QString outside = makeFolder(home.file("outside/" + id + ".mqprj"));
        makeFile(outside + "/" + id + ".jpg");
        QFile::link(outside, dataPath() + "/P/" + ZTUUID() + ".mqprj");
        cases.push_back({"a folder a link leads to", outside, false});
    }
    cases.push_back({"a folder named otherwise", project("P", "Holiday notes"), false});
    cases.push_back({"a folder named in lower case", project("P", ZTUUID().toLower()), false});
    {
        const QString id = ZTUUID();
        const QString p = makeFolder(dataPath() + "/P/" + id + ".MQPRJ");
        makeFile(p + "/" + id + ".jpg");
        cases.push_back({"a folder whose ending is in upper case", p, false});
    }
    {
        const QString id = ZTUUID();
        const QString p = makeFolder(libraryFolder() + "/" + id + ".mqprj");
        cases.push_back({"a folder outside the node folders", p, false});
    }
    cases.push_back({"an empty node folder no node names", makeFolder(dataPath() + "/" + ZTUUID()), false});
    {
        const QString id = ZTUUID();
        const QString p = project("My things", id);
        makeFile(p + "/" + id + ".jpg");
        cases.push_back({"a look-alike inside a folder of the user's", p, false});
    }

    importer->sweepOrphanedProjectFolders();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !importer->isSweeping(); }, 60000));
    for (const Case& c : cases) EXPECT_EQ(QFileInfo::exists(c.path), !c.goes) << c.what;
    EXPECT_TRUE(alerts.empty());
}

// An import that starts while the sweep runs stops it first: the folders it makes
// before their records join the library are never taken, and the sweep runs again
// once the import has ended.
TEST_F(ImportTest, SweepNeverTakesTheFoldersOfAnImportThatRuns) {
    ImportManager& im = start({node("P", 0, "Project")});
    im.setWorkerCount(2);
    // Many leftovers, so the import comes while the sweep is at work.
    QStringList leftovers;
    for (int i = 0; i < 400; ++i) {
        const QString id = ZTUUID();
        const QString p = makeFolder(dataPath() + "/P/" + id + ".mqprj");
        makeFile(p + "/" + id + ".jpg");
        leftovers << p;
    }
    im.sweepOrphanedProjectFolders();
    ASSERT_TRUE(im.startFileImport(live("P"), QStringList(6, MovieFixtures::mp4Movie())));
    EXPECT_FALSE(im.isSweeping()) << "the import waits for no sweep";
    waitForImport();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !im.isSweeping(); }, 60000));
    ASSERT_EQ(keyList("P").size(), 6);
    int left = 0;
    for (const QString& p : leftovers) left += QFileInfo::exists(p) ? 1 : 0;
    EXPECT_EQ(left, 0) << "of the leftovers stay";
    EXPECT_EQ(projectFolders("P").size(), 6);
    for (const QString& id : keyList("P"))
        EXPECT_TRUE(QFileInfo(dataPath() + "/P/" + id + ".mqprj/" + id + ".jpg").isFile());
}

// The quit stops an import whose file in work does not come from a share that answers
// every other question at once (its bytes come late): the quit's wait for the import's
// thread ends within its bound instead of lasting as long as the read, the thread is left
// behind counted, and the movie handed over before is in the library file.
TEST_F(ImportTest, QuitLeavesBehindAnImportWhoseFileDoesNotComeFromAShareThatAnswers) {
    const QString served = makeFolder(home.file("nas-source"));
    const QString mount = makeFolder(home.file("NAS"));
    ASSERT_TRUE(QFile::copy(MovieFixtures::mp4Movie(), served + "/Far.mp4"));
    SleepyMount share(served, mount);
    if (!share.mounted()) GTEST_SKIP() << "no file system can be mounted here: " << share.error();

    ImportManager& im = start({node("P", 0, "Project")});
    im.setWorkerCount(1);  // the near movie is handed over before the far one is read
    // Held until the test lets them come: far longer than any quit may wait.
    share.delayReads(std::chrono::minutes(10));
    const QString far = mount + "/Far.mp4";
    ASSERT_TRUE(im.startFileImport(live("P"), {MovieFixtures::mp4Movie(), far}));
    QElapsedTimer clock;
    clock.start();
    while ((keyList("P").size() < 1 || share.lateReads() < 1) && clock.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(keyList("P").size(), 1) << "the near movie was not handed over";
    ASSERT_GE(share.lateReads(), 1) << "the far movie's read never reached the share";
    const QStringList near = keyList("P");

    {
        // Were the quit to wait for the whole read, it would wait this long.
        const std::chrono::seconds readTakes(45);
        ReadsComeLater comes(share, readTakes);
        clock.restart();
        im.stopImport();
        const qint64 took = clock.elapsed();
        RecordProperty("quit_wait_ms", int(took));
        EXPECT_LT(took, 15000) << "the quit waited " << took << " ms for the import's file in work (the read took "
                               << readTakes.count() << " s)";
        EXPECT_GE(share.lateReads(), 1) << "the far movie's read was answered: the quit waited for it";
        // Left behind, not joined: the thread still waits for its read, and the quit's
        // wait for every worker counts it.
        EXPECT_GE(Workers::waitForAll(std::chrono::seconds(3)), 1) << "the import's thread is not counted";
    }
    EXPECT_TRUE(im.filesNotImported().contains(far));
    EXPECT_EQ(keyList("P"), near) << "the far movie joined: the quit waited for its read";
    // The quit's next step.
    ASSERT_TRUE(source->saveLibraryContents(false));
    const OnDisk disk = readWithLibplist(plistPath());
    ASSERT_TRUE(disk.read);
    EXPECT_EQ(disk.keyLists.count("P") ? disk.keyLists.at("P") : QStringList(), keyList("P"));
    EXPECT_TRUE(disk.records.contains(near.value(0))) << "the near movie is lost";

    // The read comes: the thread left behind ends, and what it read joins nothing.
    share.delayReads({});
    EXPECT_EQ(Workers::waitForAll(std::chrono::minutes(2)), 0) << "the import's thread did not end";
    QCoreApplication::processEvents();
    EXPECT_EQ(keyList("P"), near);
}
