/*
 * Works out the user's folders from HOME and the XDG variables, read afresh on each call. The
 * named user folders come from user-dirs.dirs in the configuration home, read through SafeFile
 * with the text limit; when that file or its entry is unusable, a folder of the given name under
 * home is answered instead.
 */
#include "platform/SafeFile.h"
#include "platform/StandardPaths.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

namespace {
// An unset, empty or relative value gives the fallback unchanged; an absolute one is cleaned, so
// "/data//share/" becomes "/data/share".
QString envOr(const char* name, const QString& fallback) {
    const QByteArray v = qgetenv(name);
    // XDG says relative values are invalid and must be ignored.
    if (v.isEmpty() || !v.startsWith('/')) return fallback;
    return QDir::cleanPath(QFile::decodeName(v));
}

// Reads one entry of ~/.config/user-dirs.dirs (XDG_DOCUMENTS_DIR="$HOME/Documents").
QString userDir(const char* key, const QString& fallbackName) {
    const QString home = StandardPaths::home();
    const QString configHome = envOr("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
    const SafeFile::ReadResult f = SafeFile::read(configHome + QStringLiteral("/user-dirs.dirs"), SafeFile::kTextLimit);
    if (f.ok()) {
        // The key must open the line and its value stand in double quotes, so commented lines
        // never match.
        const QRegularExpression re(QStringLiteral("^%1=\"(.*)\"\\s*$").arg(QLatin1String(key)));
        QTextStream in(f.bytes);
        while (!in.atEnd()) {
            const QString line = in.readLine();
            auto m = re.match(line);
            if (!m.hasMatch()) continue;
            QString value = m.captured(1);
            value.replace(QStringLiteral("$HOME"), home);
            // "$HOME/Docs" with home /home/a gives /home/a/Docs; a value that is home itself is
            // passed over and later lines are still tried, and the first usable one wins.
            if (value.startsWith(QLatin1Char('/')) && QDir::cleanPath(value) != home) return QDir::cleanPath(value);
        }
    }
    return home + QLatin1Char('/') + fallbackName;
}
}

QString StandardPaths::home() {
    const QByteArray h = qgetenv("HOME");
    // An empty HOME falls back to Qt's home path.
    return h.isEmpty() ? QDir::homePath() : QDir::cleanPath(QFile::decodeName(h));
}

QString StandardPaths::appSupportFolder() {
    return envOr("XDG_DATA_HOME", home() + QStringLiteral("/.local/share")) + QStringLiteral("/Marquetide");
}

QString StandardPaths::configFolder() {
    return envOr("XDG_CONFIG_HOME", home() + QStringLiteral("/.config")) + QStringLiteral("/Marquetide");
}

QString StandardPaths::documentsFolder() { return userDir("XDG_DOCUMENTS_DIR", QStringLiteral("Documents")); }
QString StandardPaths::moviesFolder() { return userDir("XDG_VIDEOS_DIR", QStringLiteral("Videos")); }
QString StandardPaths::picturesFolder() { return userDir("XDG_PICTURES_DIR", QStringLiteral("Pictures")); }
QString StandardPaths::desktopFolder() { return userDir("XDG_DESKTOP_DIR", QStringLiteral("Desktop")); }

QString StandardPaths::abbreviateWithTilde(const QString& path) {
    const QString h = home();
    if (path == h) return QStringLiteral("~");
    // Comparing with home plus a slash keeps /home/ab from becoming "~b" when home is /home/a.
    if (path.startsWith(h + QLatin1Char('/'))) return QLatin1Char('~') + path.mid(h.size());
    return path;
}

QString StandardPaths::expandTilde(const QString& path) {
    if (path == QStringLiteral("~")) return home();
    // "~user/x" forms are left as they are.
    if (path.startsWith(QStringLiteral("~/"))) return home() + path.mid(1);
    return path;
}
