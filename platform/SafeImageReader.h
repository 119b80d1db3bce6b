#pragma once
// A QImageReader over a picture file that a user's data names: only a regular file is
// opened, and never in a way that can wait (a pipe or a device in the place of a poster
// would otherwise hold the reading thread, and a quit that waits for it, for ever).
// Anything else reads as a picture that cannot be read.
#include <QImageReader>
#include <QString>

#include <memory>

class QFile;

class SafeImageReader : public QImageReader {
public:
    explicit SafeImageReader(const QString& path);
    ~SafeImageReader();
    SafeImageReader(const SafeImageReader&) = delete;
    SafeImageReader& operator=(const SafeImageReader&) = delete;

    // Whether the path named a regular file that could be opened.
    bool isOpen() const { return m_file != nullptr; }

    // The whole picture, or a null image when there is none.
    static QImage readImage(const QString& path);

private:
    // Enough of a file for any picture format to be told from its contents.
    static constexpr qint64 kHeadBytes = 16384;
    std::unique_ptr<QFile> m_file;
};
