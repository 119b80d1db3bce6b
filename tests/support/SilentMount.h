#pragma once
// A file system that takes requests and never answers them, as a network mount whose
// server went away: a thread that asks it anything waits until the mount goes. Only the
// kernel's opening request is answered. It is a sleepy share asleep from the start.
// Mounting takes /dev/fuse and the right to mount; a test where that fails skips with
// error().
#include "tests/support/SleepyMount.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

class SilentMount {
public:
    explicit SilentMount(const QString& folder);
    // Closing the device ends every request still waiting (with an error), so the mount
    // can go and the threads held in it come back.
    ~SilentMount() = default;
    SilentMount(const SilentMount&) = delete;
    SilentMount& operator=(const SilentMount&) = delete;

    bool mounted() const { return m_drive->mounted(); }
    const char* error() const { return m_drive->error(); }
    // Waits at most `ms` until a request has come that will never be answered.
    bool waitForRequest(int ms) const { return m_drive->waitForHeldRequest(ms); }

private:
    QTemporaryDir m_nothing;  // what it would serve, were it to answer
    std::unique_ptr<SleepyMount> m_drive;
};
