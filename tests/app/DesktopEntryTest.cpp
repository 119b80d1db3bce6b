#include "utilities/ZTMovieFunctions.h"

#include <QFile>
#include <QMimeDatabase>

#include <gtest/gtest.h>

namespace {
QStringList desktopMimeTypes() {
    QFile entry(QStringLiteral(MQ_SOURCE_DIR) + QStringLiteral("/resources/desktop/org.marquetide.Marquetide.desktop"));
    if (!entry.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray& line : entry.readAll().split('\n'))
        if (line.startsWith("MimeType="))
            return QString::fromUtf8(line.mid(9)).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return {};
}
}  // namespace

// The file manager offers the program for the movie kinds it takes from the command line
// (imported, or Matroska queued for conversion): every kind the desktop entry names is
// one the import accepts, and every video kind the import accepts is named.
TEST(DesktopEntry, MimeTypesAreTheMovieKindsTheImportAccepts) {
    const QStringList named = desktopMimeTypes();
    ASSERT_FALSE(named.isEmpty());
    QStringList accepted = ZTCheckQuickTimeFormatList();
    accepted << QStringLiteral("mkv");
    QMimeDatabase db;
    for (const QString& name : named) {
        const QMimeType type = db.mimeTypeForName(name);
        ASSERT_TRUE(type.isValid()) << qPrintable(name);
        bool taken = false;
        for (const QString& suffix : type.suffixes()) taken = taken || accepted.contains(suffix.toLower());
        EXPECT_TRUE(taken) << qPrintable(name) << " names no extension the import accepts";
    }
    for (const QString& ext : accepted) {
        const QMimeType type = db.mimeTypeForFile(QStringLiteral("movie.") + ext, QMimeDatabase::MatchExtension);
        if (!type.name().startsWith(QLatin1String("video/"))) continue;
        bool listed = named.contains(type.name());
        for (const QString& alias : type.aliases()) listed = listed || named.contains(alias);
        EXPECT_TRUE(listed) << "." << qPrintable(ext) << " (" << qPrintable(type.name()) << ") is not in the desktop entry";
    }
}
