/*
 * Serves a real folder (the source) at a mount point by speaking the FUSE protocol on /dev/fuse
 * directly. The constructor mounts, answers the kernel's INIT, and forks a child process that
 * serves every later request; the test process then drops its own copy of the device. Test and
 * child share one anonymous shared mapping of flags and counters. The test wakes the child through
 * a non-blocking pipe, and the child learns the test is gone when a lifeline pipe whose write end
 * only the test holds hangs up. While asleep, serve keeps requests in m_held or leaves them unread
 * in the device, and a read delay queues reads in m_late. handle maps node ids to paths under the
 * source and answers each request with the matching system call on the real file.
 */
#include "tests/support/SleepyMount.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fuse.h>
#include <poll.h>
#include <csignal>
#include <new>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace {

// The given node id stands in as the inode, so the kernel sees this mount's ids rather than the
// source's inode numbers. blksize is fixed at 4096 whatever the source reports.
fuse_attr attrOf(const struct stat& st, uint64_t id) {
    fuse_attr a{};
    a.ino = id;
    a.size = uint64_t(st.st_size);
    a.blocks = uint64_t(st.st_blocks);
    a.atime = uint64_t(st.st_atim.tv_sec);
    a.mtime = uint64_t(st.st_mtim.tv_sec);
    a.ctime = uint64_t(st.st_ctim.tv_sec);
    a.atimensec = uint32_t(st.st_atim.tv_nsec);
    a.mtimensec = uint32_t(st.st_mtim.tv_nsec);
    a.ctimensec = uint32_t(st.st_ctim.tv_nsec);
    a.mode = st.st_mode;
    a.nlink = uint32_t(st.st_nlink);
    a.uid = st.st_uid;
    a.gid = st.st_gid;
    a.blksize = 4096;
    return a;
}

std::string join(const std::string& folder, const char* name) { return folder + '/' + name; }

// Gives a name only to the opcodes listed here, for the text of the first watched request; any
// other opcode shows as "REQUEST".
const char* opcodeName(uint32_t opcode) {
    switch (opcode) {
    case FUSE_LOOKUP: return "LOOKUP";
    case FUSE_GETATTR: return "GETATTR";
    case FUSE_SETATTR: return "SETATTR";
    case FUSE_READLINK: return "READLINK";
    case FUSE_OPEN: return "OPEN";
    case FUSE_OPENDIR: return "OPENDIR";
    case FUSE_READ: return "READ";
    case FUSE_READDIR: return "READDIR";
    case FUSE_READDIRPLUS: return "READDIRPLUS";
    case FUSE_WRITE: return "WRITE";
    case FUSE_FLUSH: return "FLUSH";
    case FUSE_STATFS: return "STATFS";
    case FUSE_ACCESS: return "ACCESS";
    case FUSE_CREATE: return "CREATE";
    default: return "REQUEST";
    }
}

}  // namespace

SleepyMount::SleepyMount(const QString& source, const QString& folder)
    : m_folder(QFile::encodeName(folder)), m_source(QFile::encodeName(source).toStdString()) {
    // The root id stands for the source folder itself; node() hands out every further id from
    // m_nextId.
    m_paths[FUSE_ROOT_ID] = m_source;
    m_ids[m_source] = FUSE_ROOT_ID;
    // The block is mapped shared before the fork, so child and test see the same flags. Placement
    // new builds Shared in it, and the destructor runs ~Shared explicitly before unmapping.
    void* shared = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        m_error = std::strerror(errno);
        return;
    }
    m_shared = new (shared) Shared;
    // Each failure from here on stores a strerror text or a fixed message in m_error and returns
    // early. m_mounted and m_serving show how far setup got, and the destructor checks each
    // descriptor and flag before undoing it.
    if (::pipe2(m_wakePipe, O_CLOEXEC | O_NONBLOCK) != 0 || ::pipe2(m_lifeline, O_CLOEXEC) != 0) {
        m_error = std::strerror(errno);
        return;
    }
    m_fd = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (m_fd < 0) {
        m_error = std::strerror(errno);
        return;
    }
    // The options pass the device descriptor, a directory as the root's type, and the caller's uid
    // and gid as the mount's owner. The mount call needs the right to mount directly, with no
    // helper program.
    const QByteArray options = "fd=" + QByteArray::number(m_fd) + ",rootmode=40000,user_id=" +
                               QByteArray::number(::getuid()) + ",group_id=" + QByteArray::number(::getgid());
    if (::mount("sleepy", m_folder.constData(), "fuse.sleepy", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
        m_error = std::strerror(errno);
        return;
    }
    m_mounted = true;
    // The kernel opens with its INIT, queued at the mount: answered here, so the drive
    // serves from the moment the constructor returns.
    pollfd p{m_fd, POLLIN, 0};
    // INIT is already queued by the mount, so 10 s is only a bound for a device that never sends
    // it.
    if (::poll(&p, 1, 10000) != 1) {
        m_error = "no opening request";
        return;
    }
    // One request can carry up to max_write (1 MiB) of data plus its headers, so the buffer adds 1
    // MiB to the smallest size the kernel accepts for a read.
    std::vector<char> buffer(FUSE_MIN_READ_BUFFER + (1 << 20));
    const ssize_t n = ::read(m_fd, buffer.data(), buffer.size());
    fuse_in_header in{};
    if (n < ssize_t(sizeof in)) {
        m_error = "no opening request";
        return;
    }
    std::memcpy(&in, buffer.data(), sizeof in);
    if (in.opcode != FUSE_INIT) {
        m_error = "the first request was not the opening one";
        return;
    }
    fuse_init_in init{};
    // The copy is capped at the bytes actually read, so a shorter init record from the kernel
    // leaves the remaining fields zero.
    std::memcpy(&init, buffer.data() + sizeof in, std::min(sizeof init, size_t(n) - sizeof in));
    fuse_init_out out{};
    out.major = FUSE_KERNEL_VERSION;
    out.minor = FUSE_KERNEL_MINOR_VERSION;
    // The kernel's readahead is echoed back. The flags stay zero, so no optional protocol feature
    // is turned on.
    out.max_readahead = init.max_readahead;
    out.max_write = 1 << 20;
    out.max_background = 16;
    out.congestion_threshold = 12;
    out.time_gran = 1;
    fuse_out_header header{};
    header.len = uint32_t(sizeof header + sizeof out);
    header.unique = in.unique;
    std::vector<char> answer(header.len);
    std::memcpy(answer.data(), &header, sizeof header);
    std::memcpy(answer.data() + sizeof header, &out, sizeof out);
    if (::write(m_fd, answer.data(), answer.size()) != ssize_t(answer.size())) {
        m_error = "the opening request could not be answered";
        return;
    }
    // m_test records this process's pid before the fork, so the child can later tell through
    // getppid whether its parent is still the test.
    m_serving = true;
    m_test = ::getpid();
    const pid_t server = ::fork();
    if (server < 0) {
        m_error = std::strerror(errno);
        m_serving = false;
        return;
    }
    // serveInChild always ends in _exit, so everything below runs only in the test process.
    if (server == 0) serveInChild();
    m_server = server;
    ::close(m_lifeline[0]);
    m_lifeline[0] = -1;
    // The serving process holds the device alone: when it ends, so does every request.
    ::close(m_fd);
    m_fd = -1;
}

// The order matters. Setting stopping and writing to the wake pipe lets the child's poll return
// and its loop end. waitpid reaps the child, retrying on EINTR, and the child's exit closes the
// device, which fails any request still waiting. Only after that is the mount detached and the
// shared block destroyed.
SleepyMount::~SleepyMount() {
    if (m_shared) m_shared->stopping = true;
    if (m_wakePipe[1] >= 0) [[maybe_unused]] const ssize_t n = ::write(m_wakePipe[1], "s", 1);
    if (m_server > 0)
        while (::waitpid(m_server, nullptr, 0) < 0 && errno == EINTR) {
        }
    if (m_fd >= 0) ::close(m_fd);
    if (m_mounted) ::umount2(m_folder.constData(), MNT_DETACH);
    for (int fd : {m_wakePipe[0], m_wakePipe[1], m_lifeline[0], m_lifeline[1]})
        if (fd >= 0) ::close(fd);
    if (m_shared) {
        m_shared->~Shared();
        ::munmap(m_shared, sizeof(Shared));
    }
}

// Only the flag changes, plus a byte that wakes the child so it reads the flag on its next turn.
// Requests already answered stay answered.
void SleepyMount::sleep() {
    if (!m_shared) return;
    m_shared->asleep = true;
    [[maybe_unused]] const ssize_t n = ::write(m_wakePipe[1], "z", 1);
}

// trap is cleared before asleep, so a trapped thread cannot put the drive straight back to sleep.
// serve then answers the held requests first, in arrival order.
void SleepyMount::wake() {
    if (!m_shared) return;
    m_shared->trap = 0;
    m_shared->asleep = false;
    [[maybe_unused]] const ssize_t n = ::write(m_wakePipe[1], "w", 1);
}

// The delay applies to every read queued now or later, because serve reads readDelayMs each time
// it works out a due time.
void SleepyMount::delayReads(std::chrono::milliseconds delay) {
    if (!m_shared) return;
    m_shared->readDelayMs = delay.count();
    // The serving process looks again when the reads it keeps are due.
    [[maybe_unused]] const ssize_t n = ::write(m_wakePipe[1], "d", 1);
}

// watched is set to 0 first, so the child records nothing while the text and the count are reset.
// Only then does the new thread id go in.
void SleepyMount::watchThread(pid_t tid) {
    if (!m_shared) return;
    m_shared->watched = 0;
    m_shared->firstWatched[0] = 0;
    m_shared->watchedAsked = 0;
    m_shared->watched = tid;
}

// Stays empty until the child has recorded at least one request from the watched thread.
std::string SleepyMount::firstWatchedRequest() const {
    return watchedRequests() > 0 ? std::string(m_shared->firstWatched) : std::string();
}

// Polls every 10 ms. It answers false as soon as the drive is awake, true once the child marks a
// request as held, and false when ms has run out. For example, ms = 500 gives about 50 polls at
// most.
bool SleepyMount::waitForHeldRequest(int ms) const {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (!asleep()) return false;
        if (m_shared->holdsRequest) return true;
        if (clock.elapsed() >= ms) return false;
        ::usleep(10000);
    }
}

void SleepyMount::serveInChild() {
    ::prctl(PR_SET_NAME, "sleepy share");
    // A signal meant for the test (an interrupt at the terminal) leaves its share serving
    // until the test has gone.
    ::signal(SIGINT, SIG_IGN);
    // Only what serving needs stays open: a copy of another pipe's end kept here would keep
    // the test's own children from seeing it close.
    int keep[] = {m_fd, m_wakePipe[0], m_lifeline[0]};
    std::sort(std::begin(keep), std::end(keep));
    // close_range closes the gaps between the sorted fds it keeps, then everything above them; 0
    // to 2 stay open. For example, keeping {5, 7, 9} closes 3–4, 6, 8 and then 10 and up.
    unsigned from = 3;
    for (int fd : keep) {
        if (unsigned(fd) > from) ::close_range(from, unsigned(fd) - 1, 0);
        from = unsigned(fd) + 1;
    }
    ::close_range(from, ~0U, 0);
    serve();
    // The test has gone without letting the drive go: it goes with this process.
    if (!m_shared->stopping) ::umount2(m_folder.constData(), MNT_DETACH);
    ::_exit(0);
}

bool SleepyMount::testIsEnding() const {
    // A different parent means the test has exited and the child was reparented.
    if (::getppid() != m_test) return true;
    // A killed test whose thread waits for a request this process has taken cannot end
    // (the kernel waits that request out), so its files, the lifeline among them, stay
    // open: it is seen as its main thread ended or the kill waiting for it.
    char name[64];
    std::snprintf(name, sizeof name, "/proc/%d/status", int(m_test));
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;
    char text[4096];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0) return true;
    text[n] = 0;
    // State Z or X in the status text means the test has already ended as a process.
    if (std::strstr(text, "\nState:\tZ") || std::strstr(text, "\nState:\tX")) return true;
    // The signals waiting for the main thread, a mask in hex: SIGKILL is bit 9.
    const char* pending = std::strstr(text, "\nSigPnd:\t");
    // "\nSigPnd:\t" is 9 characters long, so pending + 9 points at the hex mask. SIGKILL is signal
    // 9, which is mask bit 8, 0x100.
    return pending && (std::strtoull(pending + 9, nullptr, 16) & (1ull << (SIGKILL - 1)));
}

// Each turn goes in a fixed order: a held request once awake, then a due late read, then a check
// on the test every 200 ms, and only then a poll on the wake pipe, the device and the lifeline.
void SleepyMount::serve() {
    std::vector<char> buffer(FUSE_MIN_READ_BUFFER + (1 << 20));
    Shared& shared = *m_shared;
    using Clock = std::chrono::steady_clock;
    Clock::time_point looked = Clock::now();
    while (!shared.stopping) {
        const bool asleep = shared.asleep;
        // Cleared on each awake turn, so waitForHeldRequest reports only requests from the current
        // sleep.
        if (!asleep) shared.holdsRequest = false;
        // What the drive held is answered first once it wakes, in the order it came.
        if (!asleep && !m_held.empty()) {
            const std::vector<char> held = std::move(m_held.front());
            m_held.pop_front();
            handle(held.data(), held.size());
            continue;
        }
        // A late read whose time has come is answered before anything new is taken in.
        const auto lateDue = [&] {
            // The due time uses the current delay, so changing it moves every queued read. A read
            // queued at time t with a 300 ms delay is due at t + 300 ms.
            return m_late.front().first + std::chrono::milliseconds(shared.readDelayMs.load());
        };
        if (!asleep && !m_late.empty() && lateDue() <= Clock::now()) {
            const std::vector<char> late = std::move(m_late.front().second);
            m_late.pop_front();
            handle(late.data(), late.size());
            --shared.lateReads;
            continue;
        }
        // Looked for now and then, also while requests keep coming: a killed test whose
        // threads wait for requests taken in cannot end by itself.
        if (Clock::now() - looked > std::chrono::milliseconds(200)) {
            looked = Clock::now();
            if (testIsEnding()) return;
        }
        // Asleep, a drive that takes requests in reads on; any other only looks at the
        // device until a request waits on it.
        const bool takesIn = shared.watched.load() != 0;
        // A device with a request waiting stays readable, so polling it again would spin. While
        // asleep and not watching, the child stops polling the device once it has seen a request
        // and leaves the requests unread in the kernel. Watching needs each request read to learn
        // its pid.
        const short device = asleep && !takesIn && shared.holdsRequest ? 0 : POLLIN;
        pollfd p[3] = {{m_wakePipe[0], POLLIN, 0}, {m_fd, device, 0}, {m_lifeline[0], POLLIN, 0}};
        int timeout = 200;
        if (!asleep && !m_late.empty()) {
            // A queued read shortens the poll so it wakes when the read is due, clamped to 0–200
            // ms. For example, 37.2 ms left rounds up to 38.
            const auto until = std::chrono::ceil<std::chrono::milliseconds>(lateDue() - Clock::now()).count();
            timeout = int(std::clamp<decltype(until)>(until, 0, timeout));
        }
        const int ready = ::poll(p, 3, timeout);
        // The lifeline is checked before anything else, because the test's write end only closes
        // when the test has gone.
        if (ready > 0 && (p[2].revents & (POLLIN | POLLHUP))) return;  // the test has gone
        if (ready <= 0) continue;
        // The wake pipe only interrupts poll. After draining it, the loop starts over and reads
        // the shared flags again.
        if (p[0].revents & POLLIN) {
            char drain[64];
            while (::read(m_wakePipe[0], drain, sizeof drain) > 0) {
            }
            continue;
        }
        if (p[1].revents & (POLLERR | POLLHUP)) return;  // unmounted
        if (!(p[1].revents & POLLIN)) continue;
        // shared.asleep is read again rather than the earlier copy, since sleep may have been
        // called during the poll.
        if (shared.asleep && !takesIn) {
            shared.holdsRequest = true;
            continue;
        }
        const ssize_t n = ::read(m_fd, buffer.data(), buffer.size());
        if (n < 0) {
            // Any other read error is taken as the end of the mount, and the child stops serving.
            if (errno == ENOENT || errno == EINTR || errno == EAGAIN) continue;  // an interrupted request
            return;                                                               // unmounted
        }
        if (size_t(n) < sizeof(fuse_in_header)) continue;
        // Asleep while watching: the request has been read so its pid could be seen, and now it
        // waits in m_held.
        if (shared.asleep) {
            hold(buffer.data(), size_t(n));
            continue;
        }
        fuse_in_header in{};
        std::memcpy(&in, buffer.data(), sizeof in);
        // A trapped thread's first request is held. Forgets and interrupts do not count, because
        // no thread waits for their answer.
        const pid_t trap = shared.trap.load();
        if (trap != 0 && pid_t(in.pid) == trap && in.opcode != FUSE_FORGET && in.opcode != FUSE_BATCH_FORGET &&
            in.opcode != FUSE_INTERRUPT) {
            // The drive falls asleep just as this thread asks it.
            shared.asleep = true;
            hold(buffer.data(), size_t(n));
            continue;
        }
        // With a delay set, every read is queued together with its arrival time; other requests
        // are answered at once.
        if (in.opcode == FUSE_READ && shared.readDelayMs.load() > 0) {
            m_late.emplace_back(Clock::now(), std::vector<char>(buffer.data(), buffer.data() + n));
            ++shared.lateReads;
            continue;
        }
        handle(buffer.data(), size_t(n));
    }
}

void SleepyMount::hold(const char* request, size_t length) {
    fuse_in_header in{};
    std::memcpy(&in, request, sizeof in);
    // Forgetting costs nothing here, and an interrupted request is answered on waking all
    // the same: neither waits.
    if (in.opcode == FUSE_FORGET || in.opcode == FUSE_BATCH_FORGET || in.opcode == FUSE_INTERRUPT) return;
    // The whole request is copied, because serve reuses its buffer for the next read.
    m_held.emplace_back(request, request + length);
    Shared& shared = *m_shared;
    shared.holdsRequest = true;
    // A file let go is sent in the background: no thread waits for its answer.
    const bool waitedFor = in.opcode != FUSE_RELEASE && in.opcode != FUSE_RELEASEDIR;
    const pid_t watched = shared.watched.load();
    if (watched == 0 || pid_t(in.pid) != watched || !waitedFor) return;
    // Only the first watched request is named, with the source prefix swapped for the mount
    // folder. For example, with source /s and folder /m, a LOOKUP of "b" in node /s/a reads
    // "LOOKUP /m/a/b", truncated to fit firstWatched.
    if (shared.watchedAsked.load() == 0) {
        std::string path = pathOf(in.nodeid);
        if (path.compare(0, m_source.size(), m_source) == 0)
            path = m_folder.toStdString() + path.substr(m_source.size());
        if (in.opcode == FUSE_LOOKUP) path = join(path, request + sizeof in);
        std::snprintf(shared.firstWatched, sizeof shared.firstWatched, "%s %s", opcodeName(in.opcode), path.c_str());
    }
    ++shared.watchedAsked;
}

// An id stays tied to its path until a rename moves it. Ids are never reused, and FORGET never
// removes them.
uint64_t SleepyMount::node(const std::string& path) {
    const auto known = m_ids.find(path);
    if (known != m_ids.end()) return known->second;
    const uint64_t id = m_nextId++;
    m_ids[path] = id;
    m_paths[id] = path;
    return id;
}

std::string SleepyMount::pathOf(uint64_t id) {
    const auto known = m_paths.find(id);
    // An unknown id gives an empty path, which handle answers with ENOENT.
    return known == m_paths.end() ? std::string() : known->second;
}

void SleepyMount::reply(uint64_t unique, int error, const void* data, size_t size) {
    fuse_out_header header{};
    // An error reply carries only the header, with the errno negated as the protocol expects; any
    // data passed along with it is dropped.
    header.len = uint32_t(sizeof header + (error ? 0 : size));
    header.error = error ? -error : 0;
    header.unique = unique;
    std::vector<char> answer(header.len);
    std::memcpy(answer.data(), &header, sizeof header);
    if (!error && size) std::memcpy(answer.data() + sizeof header, data, size);
    [[maybe_unused]] const ssize_t n = ::write(m_fd, answer.data(), answer.size());
    ++m_shared->answered;
}

void SleepyMount::handle(const char* request, size_t length) {
    fuse_in_header in{};
    std::memcpy(&in, request, sizeof in);
    const char* body = request + sizeof in;
    const size_t bodySize = std::min<size_t>(length, in.len) - sizeof in;
    const std::string path = pathOf(in.nodeid);
    // At most the body's bytes are copied into a zeroed struct, so a short body leaves the
    // trailing fields at 0.
    auto args = [&](auto& into) { std::memcpy(&into, body, std::min(sizeof into, bodySize)); };
    auto entry = [&](const std::string& p) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0) return reply(in.unique, errno);
        fuse_entry_out out{};
        out.nodeid = node(p);
        out.attr = attrOf(st, out.nodeid);
        reply(in.unique, 0, &out, sizeof out);
    };
    auto attrReply = [&](const std::string& p) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0) return reply(in.unique, errno);
        fuse_attr_out out{};
        out.attr = attrOf(st, in.nodeid);
        reply(in.unique, 0, &out, sizeof out);
    };
    auto openHandle = [&](int fd) {
        const uint64_t h = m_nextHandle++;
        m_handles[h] = fd;
        return h;
    };
    // An unknown node fails everything except the opcodes that get no answer and DESTROY.
    if (path.empty() && in.opcode != FUSE_FORGET && in.opcode != FUSE_BATCH_FORGET && in.opcode != FUSE_INTERRUPT &&
        in.opcode != FUSE_DESTROY)
        return reply(in.unique, ENOENT);
    switch (in.opcode) {
    case FUSE_FORGET:
    case FUSE_BATCH_FORGET:
    case FUSE_INTERRUPT:
        return;  // never answered
    case FUSE_LOOKUP:
        return entry(join(path, body));
    case FUSE_GETATTR:
        return attrReply(path);
    case FUSE_READLINK: {
        char target[4096];
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
        return n < 0 ? reply(in.unique, errno) : reply(in.unique, 0, target, size_t(n));
    }
    case FUSE_OPEN:
    case FUSE_OPENDIR: {
        fuse_open_in open{};
        args(open);
        // Only the access mode, O_TRUNC and O_APPEND reach the real open; the kernel's other flags
        // are dropped. FOPEN_DIRECT_IO bypasses the page cache, so every read and write of the
        // file comes to this process.
        const int flags = in.opcode == FUSE_OPENDIR ? O_RDONLY | O_DIRECTORY
                                                    : int(open.flags) & (O_ACCMODE | O_TRUNC | O_APPEND);
        const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
        if (fd < 0) return reply(in.unique, errno);
        fuse_open_out out{};
        out.fh = openHandle(fd);
        out.open_flags = in.opcode == FUSE_OPEN ? FOPEN_DIRECT_IO : 0;
        return reply(in.unique, 0, &out, sizeof out);
    }
    case FUSE_CREATE: {
        fuse_create_in create{};
        args(create);
        const std::string p = join(path, body + sizeof create);
        // The body holds fuse_create_in followed by the name. The umask is applied to the
        // requested mode here, on the real file.
        const int fd = ::open(p.c_str(), int(create.flags) | O_CREAT | O_CLOEXEC, create.mode & ~create.umask);
        if (fd < 0) return reply(in.unique, errno);
        struct stat st {};
        ::fstat(fd, &st);
        struct {
            fuse_entry_out entry;
            fuse_open_out open;
        } out{};
        out.entry.nodeid = node(p);
        out.entry.attr = attrOf(st, out.entry.nodeid);
        out.open.fh = openHandle(fd);
        out.open.open_flags = FOPEN_DIRECT_IO;
        return reply(in.unique, 0, &out, sizeof out);
    }
    case FUSE_MKNOD: {
        fuse_mknod_in mknod{};
        args(mknod);
        // Only regular files are made; device nodes, fifos and sockets answer EPERM. The mask
        // 07777 strips the type bits from the mode.
        if (!S_ISREG(mknod.mode)) return reply(in.unique, EPERM);
        const std::string p = join(path, body + sizeof mknod);
        const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mknod.mode & 07777 & ~mknod.umask);
        if (fd < 0) return reply(in.unique, errno);
        ::close(fd);
        return entry(p);
    }
    case FUSE_MKDIR: {
        fuse_mkdir_in mkdir{};
        args(mkdir);
        const std::string p = join(path, body + sizeof mkdir);
        if (::mkdir(p.c_str(), mkdir.mode & ~mkdir.umask) != 0) return reply(in.unique, errno);
        return entry(p);
    }
    case FUSE_UNLINK:
    case FUSE_RMDIR: {
        const std::string p = join(path, body);
        const int done = in.opcode == FUSE_UNLINK ? ::unlink(p.c_str()) : ::rmdir(p.c_str());
        return reply(in.unique, done == 0 ? 0 : errno);
    }
    case FUSE_RENAME:
    case FUSE_RENAME2: {
        uint64_t newDir = 0;
        unsigned flags = 0;
        // The body is the rename record, then the old name, a NUL and the new name. Only RENAME2
        // carries flags, which go straight to renameat2.
        size_t skip = sizeof(fuse_rename_in);
        if (in.opcode == FUSE_RENAME2) {
            fuse_rename2_in rename{};
            args(rename);
            newDir = rename.newdir;
            flags = rename.flags;
            skip = sizeof rename;
        } else {
            fuse_rename_in rename{};
            args(rename);
            newDir = rename.newdir;
        }
        const char* oldName = body + skip;
        const char* newName = oldName + std::strlen(oldName) + 1;
        const std::string from = join(path, oldName);
        const std::string to = join(pathOf(newDir), newName);
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags) != 0) return reply(in.unique, errno);
        // The moved node now stands for its new path.
        if (const auto known = m_ids.find(from); known != m_ids.end()) {
            const uint64_t id = known->second;
            m_ids.erase(known);
            // A node that was overwritten loses its path, so later requests on it answer ENOENT.
            if (const auto replaced = m_ids.find(to); replaced != m_ids.end()) m_paths.erase(replaced->second);
            m_ids[to] = id;
            m_paths[id] = to;
        }
        return reply(in.unique, 0);
    }
    case FUSE_SETATTR: {
        fuse_setattr_in set{};
        args(set);
        int failed = 0;
        // Size, mode and times are applied in that order. The first failure stops the rest and its
        // errno is answered; success answers the fresh attributes.
        if ((set.valid & FATTR_SIZE) && ::truncate(path.c_str(), off_t(set.size)) != 0) failed = errno;
        if (!failed && (set.valid & FATTR_MODE) && ::chmod(path.c_str(), set.mode & 07777) != 0) failed = errno;
        if (!failed && (set.valid & (FATTR_ATIME | FATTR_MTIME))) {
            // UTIME_OMIT leaves a time as it is when the request does not set it.
            timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
            if (set.valid & FATTR_ATIME)
                times[0] = (set.valid & FATTR_ATIME_NOW) ? timespec{0, UTIME_NOW} : timespec{time_t(set.atime), long(set.atimensec)};
            if (set.valid & FATTR_MTIME)
                times[1] = (set.valid & FATTR_MTIME_NOW) ? timespec{0, UTIME_NOW} : timespec{time_t(set.mtime), long(set.mtimensec)};
            if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) failed = errno;
        }
        if (failed) return reply(in.unique, failed);
        return attrReply(path);
    }
    case FUSE_READ: {
        fuse_read_in read{};
        args(read);
        const auto open = m_handles.find(read.fh);
        if (open == m_handles.end()) return reply(in.unique, EBADF);
        std::vector<char> data(read.size);
        // A read past the end answers with fewer bytes, or none at all at end of file.
        const ssize_t n = ::pread(open->second, data.data(), data.size(), off_t(read.offset));
        return n < 0 ? reply(in.unique, errno) : reply(in.unique, 0, data.data(), size_t(n));
    }
    case FUSE_WRITE: {
        fuse_write_in write{};
        args(write);
        const auto open = m_handles.find(write.fh);
        if (open == m_handles.end()) return reply(in.unique, EBADF);
        // The length is capped at the bytes actually present after the write record, so a short
        // body cannot be overrun.
        const size_t size = std::min<size_t>(write.size, bodySize - std::min(bodySize, sizeof write));
        const ssize_t n = ::pwrite(open->second, body + sizeof write, size, off_t(write.offset));
        if (n < 0) return reply(in.unique, errno);
        fuse_write_out out{};
        out.size = uint32_t(n);
        return reply(in.unique, 0, &out, sizeof out);
    }
    case FUSE_RELEASE:
    case FUSE_RELEASEDIR: {
        fuse_release_in release{};
        args(release);
        // An unknown handle is still answered with success.
        if (const auto open = m_handles.find(release.fh); open != m_handles.end()) {
            ::close(open->second);
            m_handles.erase(open);
        }
        return reply(in.unique, 0);
    }
    case FUSE_READDIR: {
        fuse_read_in read{};
        args(read);
        // The listing is ".", "..", then the sorted names, so an offset is a plain index. Each
        // record's off is k + 1, and the kernel's next call resumes there; offset 2 starts at the
        // first real name. A folder that cannot be opened lists only the two dots.
        std::vector<std::pair<std::string, unsigned>> names = {{".", DT_DIR}, {"..", DT_DIR}};
        if (DIR* dir = ::opendir(path.c_str())) {
            std::vector<std::pair<std::string, unsigned>> found;
            while (const dirent* e = ::readdir(dir))
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) found.emplace_back(e->d_name, e->d_type);
            ::closedir(dir);
            std::sort(found.begin(), found.end());
            names.insert(names.end(), found.begin(), found.end());
        }
        std::vector<char> out;
        for (size_t k = read.offset; k < names.size(); ++k) {
            const std::string& name = names[k].first;
            // A record is the fixed header plus the name, rounded up to 8 bytes. For example,
            // "a.txt" is 24 + 5 = 29 bytes, padded to 32.
            const size_t size = FUSE_DIRENT_ALIGN(FUSE_NAME_OFFSET + name.size());
            // Listing stops before a record that would overflow the kernel's buffer; the rest
            // comes with the next offset.
            if (out.size() + size > read.size) break;
            std::vector<char> record(size, 0);
            fuse_dirent d{};
            // ".." is always given the root's id, whatever folder is being listed.
            d.ino = name == "." ? in.nodeid : name == ".." ? FUSE_ROOT_ID : node(join(path, name.c_str()));
            d.off = k + 1;
            d.namelen = uint32_t(name.size());
            d.type = names[k].second;
            std::memcpy(record.data(), &d, FUSE_NAME_OFFSET);
            std::memcpy(record.data() + FUSE_NAME_OFFSET, name.data(), name.size());
            out.insert(out.end(), record.begin(), record.end());
        }
        return reply(in.unique, 0, out.data(), out.size());
    }
    case FUSE_STATFS: {
        struct statvfs s {};
        // Space figures come from the source's file system, whatever node was asked about.
        if (::statvfs(m_source.c_str(), &s) != 0) return reply(in.unique, errno);
        fuse_statfs_out out{};
        out.st.blocks = s.f_blocks;
        out.st.bfree = s.f_bfree;
        out.st.bavail = s.f_bavail;
        out.st.files = s.f_files;
        out.st.ffree = s.f_ffree;
        out.st.bsize = uint32_t(s.f_bsize);
        out.st.namelen = uint32_t(s.f_namemax);
        out.st.frsize = uint32_t(s.f_frsize);
        return reply(in.unique, 0, &out, sizeof out);
    }
    case FUSE_ACCESS: {
        fuse_access_in access{};
        args(access);
        return reply(in.unique, ::access(path.c_str(), int(access.mask)) == 0 ? 0 : errno);
    }
    case FUSE_FLUSH:
    case FUSE_FSYNC:
    case FUSE_FSYNCDIR:
    case FUSE_DESTROY:
        // Flush and sync requests succeed without doing anything.
        return reply(in.unique, 0);
    default:
        return reply(in.unique, ENOSYS);
    }
}
