#include "tests/support/SilentMount.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fuse.h>
#include <poll.h>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

SilentMount::SilentMount(const QString& folder) : m_folder(QFile::encodeName(folder)) {
    m_fd = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (m_fd < 0) {
        m_error = std::strerror(errno);
        return;
    }
    const QByteArray options = "fd=" + QByteArray::number(m_fd) + ",rootmode=40000,user_id=" +
                               QByteArray::number(::getuid()) + ",group_id=" + QByteArray::number(::getgid());
    if (::mount("silent", m_folder.constData(), "fuse.silent", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
        m_error = std::strerror(errno);
        return;
    }
    m_mounted = true;
    // The kernel opens with its INIT, queued at the mount.
    if (!waitForRequest(10000)) {
        m_error = "no opening request";
        return;
    }
    std::vector<char> buffer(1 << 20);
    const ssize_t n = ::read(m_fd, buffer.data(), buffer.size());
    fuse_in_header in{};
    if (n < ssize_t(sizeof in)) {
        m_error = "no opening request";
        return;
    }
    std::memcpy(&in, buffer.data(), sizeof in);
    struct {
        fuse_out_header header;
        fuse_init_out init;
    } reply{};
    reply.header.len = sizeof reply;
    reply.header.unique = in.unique;
    reply.init.major = FUSE_KERNEL_VERSION;
    reply.init.minor = FUSE_KERNEL_MINOR_VERSION;
    reply.init.max_write = 4096;
    m_answering = in.opcode == FUSE_INIT && ::write(m_fd, &reply, sizeof reply) == ssize_t(sizeof reply);
    if (!m_answering) m_error = "the opening request could not be answered";
}

SilentMount::~SilentMount() {
    if (m_fd >= 0) ::close(m_fd);
    if (m_mounted) ::umount2(m_folder.constData(), MNT_DETACH);
}

bool SilentMount::waitForRequest(int ms) const {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        pollfd p{m_fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(std::max<qint64>(0, ms - clock.elapsed())));
        if (ready > 0) return (p.revents & POLLIN) != 0;
        if (ready == 0 || errno != EINTR) return false;
    }
}
