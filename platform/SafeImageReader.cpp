#include "platform/SafeImageReader.h"

#include "platform/SafeFile.h"

SafeImageReader::SafeImageReader(const QString& path) : m_file(SafeFile::openRegular(path)) {
    // The file answers the path as its name, so the format is found as for a path: by
    // the suffix first, then by the contents.
    if (m_file) setDevice(m_file.get());
}

SafeImageReader::~SafeImageReader() {
    // The reader lets go of the file before the file goes.
    setDevice(nullptr);
}

QImage SafeImageReader::readImage(const QString& path) {
    SafeImageReader reader(path);
    return reader.isOpen() ? reader.read() : QImage();
}
