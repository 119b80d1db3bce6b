#pragma once
// Subtitle files for the tests, made on the spot in a temporary folder.
#include "platform/TextEncoding.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace SubtitleFiles {

inline QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return {};
    return path;
}

// The UTF-8 text in another encoding (the test fails loudly when it has no form there).
inline QByteArray encoded(const QString& text, const QString& encoding) {
    const std::optional<QByteArray> bytes = TextEncoding::encode(text, encoding);
    return bytes ? *bytes : QByteArray();
}

}  // namespace SubtitleFiles
