#pragma once
// Keeping the screen awake while a movie plays in full screen, through the
// desktop's screensaver service on the session bus (org.freedesktop.ScreenSaver).
// Without a session bus or the service every call does nothing.
#include <QString>

#include <cstdint>

class ScreenSaverInhibitor {
public:
    ScreenSaverInhibitor() = default;
    ~ScreenSaverInhibitor() { release(); }
    ScreenSaverInhibitor(const ScreenSaverInhibitor&) = delete;
    ScreenSaverInhibitor& operator=(const ScreenSaverInhibitor&) = delete;

    // Asks the service not to blank the screen; true when it agreed.
    bool inhibit(const QString& reason);
    void release();
    bool isInhibiting() const { return m_cookie != 0; }

    // Tells the service the user is active (resets its idle time).
    static void simulateUserActivity();

private:
    uint32_t m_cookie = 0;
};
