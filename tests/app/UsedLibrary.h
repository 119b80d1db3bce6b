#pragma once
// A library folder the user has worked in, made in the current library folder (the
// defaults' Archive Path): two projects, each with its movies' project folders and
// thumbnails in the Data folder, and the library's other files. `contents()` is a library
// file naming them all; the test writes it, moves it away, or leaves it out.
#include "platform/Plist.h"
#include "platform/Value.h"
#include "utilities/ZTFunctions.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <string>
#include <vector>

struct UsedLibrary {
    QStringList thumbnails;  // every movie's picture
    Value nodes = Value::array();
    Value movies = Value::dict();

    UsedLibrary() {
        for (const char* name : {"Holidays", "Films"}) {
            const QString node = ZTUUID();
            Value keys = Value::array();
            for (int i = 0; i < 3; ++i) {
                const QString movie = ZTUUID();
                const QString project = ZTArchiveDataPath() + QLatin1Char('/') + node + QLatin1Char('/') + movie + QStringLiteral(".mqprj");
                QDir().mkpath(project);
                QFile thumbnail(project + QLatin1Char('/') + movie + QStringLiteral(".jpg"));
                if (thumbnail.open(QIODevice::WriteOnly)) thumbnail.write(QByteArray("\xff\xd8\xff\xe0", 4) + movie.toLatin1());
                thumbnails << thumbnail.fileName();
                keys.append(movie);
                movies.set(movie, Value::dict({{QStringLiteral("ID"), movie}, {QStringLiteral("PID"), node}}));
            }
            nodes.append(Value::dict({{QStringLiteral("ID"), node},
                                      {QStringLiteral("Type"), 0},
                                      {QStringLiteral("Name"), QString::fromLatin1(name)},
                                      {QStringLiteral("KeyList"), keys}}));
        }
        Plist::writeFile(ZTCurrentMetadataPath(), Value::dict({{QStringLiteral("genre"), Value::array({QStringLiteral("Mine")})}}));
        Plist::writeFile(ZTCurrentParagraphStylesPath(), Value::dict({{QStringLiteral("styles"), Value::array()}}));
    }

    // The library file that names every node and movie above.
    Value contents() const {
        Value lib = ZTDefaultXML();
        lib.set(QStringLiteral("Library"), nodes);
        lib.set(QStringLiteral("MasterList"), movies);
        return lib;
    }
    int thumbnailsLeft() const {
        int left = 0;
        for (const QString& t : thumbnails) left += QFileInfo(t).isFile() ? 1 : 0;
        return left;
    }
};

// Everything below `folder`, hidden entries and links too (a link as its target, never
// followed), each file with a checksum of its bytes: two calls answer the same only when
// nothing was made, removed, replaced or written there.
using Tree = std::vector<std::string>;
inline Tree treeOf(const QString& folder) {
    Tree out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QString entry = path.mid(folder.size());
        if (info.isSymLink()) {
            entry += QStringLiteral(" -> ") + info.symLinkTarget();
        } else if (info.isDir()) {
            entry += QLatin1Char('/');
        } else {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly))
                entry += QLatin1Char(' ') + QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex());
        }
        out.push_back(entry.toStdString());
    }
    std::sort(out.begin(), out.end());
    return out;
}
