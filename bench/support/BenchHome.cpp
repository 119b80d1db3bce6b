/*
 * Points HOME and the four XDG base variables at folders inside one QTemporaryDir, makes
 * Documents, Videos and Pictures there, and has the user defaults reload from the new home.
 */
#include "bench/support/BenchHome.h"

#include "platform/UserDefaults.h"

#include <QDir>

#include <cstdlib>

// QTemporaryDir fills in the XXXXXX, and it removes the folder with everything in it when
// BenchHome is destroyed.
BenchHome::BenchHome() : m_dir(QDir::tempPath() + QStringLiteral("/mq-bench-XXXXXX")) {
    const QString home = m_dir.path();
    const struct {
        const char* variable;
        const char* folder;
    } places[] = {{"HOME", ""},
                  {"XDG_CONFIG_HOME", "/.config"},
                  {"XDG_DATA_HOME", "/.local/share"},
                  {"XDG_CACHE_HOME", "/.cache"},
                  {"XDG_STATE_HOME", "/.local/state"}};
    for (const auto& p : places) {
        const QString folder = home + QLatin1String(p.folder);
        QDir().mkpath(folder);
        setenv(p.variable, qPrintable(folder), 1);
    }
    for (const char* sub : {"Documents", "Videos", "Pictures"}) QDir().mkpath(home + QLatin1Char('/') + QLatin1String(sub));
    UserDefaults::standard().reload();
}
