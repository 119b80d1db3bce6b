/*
 * Mounts an empty temporary folder through SleepyMount and puts it to sleep at once.
 */
#include "tests/support/SilentMount.h"

SilentMount::SilentMount(const QString& folder) : m_drive(std::make_unique<SleepyMount>(m_nothing.path(), folder)) {
    m_drive->sleep();
}
