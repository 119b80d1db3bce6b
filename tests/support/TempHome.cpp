#include "tests/support/TempHome.h"

#include "platform/UserDefaults.h"

#include <QDir>

#include <cstdlib>

namespace {
const char* const kVars[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                             "XDG_RUNTIME_DIR"};
}

TempHome::TempHome() : m_dir(QDir::tempPath() + QStringLiteral("/mq-home-XXXXXX")) {
    for (const char* v : kVars) {
        const char* old = std::getenv(v);
        m_saved[v] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    const QString home = m_dir.path();
    for (const char* sub : {"Documents", "Videos", "Pictures", "Desktop", ".config", ".local/share", ".cache",
                            ".local/state", ".runtime"})
        QDir().mkpath(home + QLatin1Char('/') + QLatin1String(sub));
    QFile::setPermissions(home + QStringLiteral("/.runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setenv("HOME", qPrintable(home), 1);
    setenv("XDG_CONFIG_HOME", qPrintable(home + QStringLiteral("/.config")), 1);
    setenv("XDG_DATA_HOME", qPrintable(home + QStringLiteral("/.local/share")), 1);
    setenv("XDG_CACHE_HOME", qPrintable(home + QStringLiteral("/.cache")), 1);
    setenv("XDG_STATE_HOME", qPrintable(home + QStringLiteral("/.local/state")), 1);
    setenv("XDG_RUNTIME_DIR", qPrintable(home + QStringLiteral("/.runtime")), 1);
    UserDefaults::standard().reload();
}

TempHome::~TempHome() {
    for (const auto& [name, value] : m_saved) {
        if (value) setenv(name.c_str(), value->c_str(), 1);
        else unsetenv(name.c_str());
    }
    UserDefaults::standard().reload();
}
