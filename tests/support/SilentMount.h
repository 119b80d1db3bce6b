#pragma once
// A file system that takes requests and never answers them, as a network mount whose
// server went away: a thread that asks it anything waits until the mount goes. Only the
// kernel's opening request is answered. Mounting takes /dev/fuse and the right to mount;
// a test where that fails skips with error().
#include <QByteArray>
#include <QString>

class SilentMount {
public:
    explicit SilentMount(const QString& folder);
    // Closing the device ends every request still waiting (with an error), so the mount
    // can go and the threads held in it come back.
    ~SilentMount();
    SilentMount(const SilentMount&) = delete;
    SilentMount& operator=(const SilentMount&) = delete;

    bool mounted() const { return m_answering; }
    const char* error() const { return m_error; }
    // Waits at most `ms` until a request has come that will never be answered.
    bool waitForRequest(int ms) const;

private:
    QByteArray m_folder;
    int m_fd = -1;
    bool m_mounted = false;
    bool m_answering = false;
    const char* m_error = "";
};
