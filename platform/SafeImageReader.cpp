#include "platform/SafeImageReader.h"

#include "platform/MainThreadFiles.h"
#include "platform/SafeFile.h"

#include <QBuffer>

SafeImageReader::SafeImageReader(const QString& path) : m_file(SafeFile::openRegular(path)) {
    MainThreadFiles::entering("SafeImageReader", path);
    if (!m_file) return;
    // Qt finds the reader for a file's contents under one lock for every thread that
    // reads a picture: contents read there, from a drive that stopped answering, would
    // hold every picture of the program, the window's too. So the head of the file is
    // read here, outside that lock, the format found from the copy, and Qt given it. The
    // file answers the path as its name: without a format in its contents, the suffix
    // names one.
    const QByteArray head = m_file->peek(kHeadBytes);
    QBuffer copy;
    copy.setData(head);
    copy.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&copy);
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
