/*
 * Points HOME and the XDG folders at subfolders of a fresh temporary folder for the object's
 * lifetime, and reloads the defaults store from there. Each variable's old value is saved before
 * anything changes, and the destructor puts every one back, unsetting those that were unset, then
 * reloads the store again.
 */
#include "tests/support/TempHome.h"

#include "platform/EnvironmentLock.h"
#include "platform/UserDefaults.h"

#include <QDir>

#include <cstdlib>
#include <mutex>

namespace {
// The six variables saved, set and restored; the constructor sets exactly these.
const char* const kVars[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                             "XDG_RUNTIME_DIR"};
}

TempHome::TempHome() : m_dir(QDir::tempPath() + QStringLiteral("/mq-home-XXXXXX")) {
    for (const char* v : kVars) {
        const char* old = std::getenv(v);
        // An unset variable is kept as nullopt, so the destructor unsets it instead of setting it
        // to an empty value.
        m_saved[v] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    const QString home = m_dir.path();
    for (const char* sub : {"Documents", "Videos", "Pictures", "Desktop", ".config", ".local/share", ".cache",
                            ".local/state", ".runtime"})
        QDir().mkpath(home + QLatin1Char('/') + QLatin1String(sub));
    // The runtime folder is made owner-only, as XDG_RUNTIME_DIR requires.
    QFile::setPermissions(home + QStringLiteral("/.runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A thread left from the test before may be reading the environment: Qt's readers
    // take Qt's lock (qputenv), a player core being made this one.
    const std::unique_lock changing(environmentLock());
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/.local/share")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home + QStringLiteral("/.cache")));
    qputenv("XDG_STATE_HOME", QFile::encodeName(home + QStringLiteral("/.local/state")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home + QStringLiteral("/.runtime")));
    // Reloaded only after all six are set, so the store reads from the new config folder.
    UserDefaults::standard().reload();
}

TempHome::~TempHome() {
    {
        const std::unique_lock changing(environmentLock());
        for (const auto& [name, value] : m_saved) {
            if (value) qputenv(name.c_str(), QByteArray::fromStdString(*value));
            else qunsetenv(name.c_str());
        }
    }
    // Reloaded after the lock is let go and the old values are back.
    UserDefaults::standard().reload();
}
