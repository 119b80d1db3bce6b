#include "platform/SafeImageReader.h"

#include "platform/MainThreadFiles.h"
#include "platform/SafeFile.h"

#include <QBuffer>
#include <QFileInfo>

SafeImageReader::SafeImageReader(const QString& path) : m_file(SafeFile::openRegular(path)) {
    MainThreadFiles::entering("SafeImageReader", path);
    if (!m_file) return;
    // Qt finds the reader for a file's contents under one lock for every thread that
    // reads a picture: contents read there, from a drive that stopped answering, would
    // hold every picture of the program, the window's too. So the head of the file is
    // read here, outside that lock, the format found from the copy, and Qt given it.
    const QByteArray head = m_file->peek(kHeadBytes);
    QBuffer copy;
    copy.setData(head);
    copy.open(QIODevice::ReadOnly);
    QByteArray format = QImageReader::imageFormat(&copy);
    // As for Qt's own reader given the path, a suffix naming a format Qt reads goes first
    // when that format's reader takes the file (a TGA's head looks like an icon's, and its
    // reader looks at the file's end too). A reader given its format is found without
    // reading the file; it looks at the file here, outside that lock.
    if (const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
        !suffix.isEmpty() && suffix != format && QImageReader::supportedImageFormats().contains(suffix)) {
        QImageReader bySuffix(m_file.get(), suffix);
        bySuffix.setAutoDetectImageFormat(false);
        if (bySuffix.canRead()) format = suffix;
        m_file->seek(0);
    }
    setDevice(m_file.get());
    setAutoDetectImageFormat(false);
    if (!format.isEmpty()) setFormat(format);
}

SafeImageReader::~SafeImageReader() {
    // The reader lets go of the file before the file goes.
    setDevice(nullptr);
}

QImage SafeImageReader::readImage(const QString& path) {
    SafeImageReader reader(path);
    return reader.isOpen() ? reader.read() : QImage();
}
