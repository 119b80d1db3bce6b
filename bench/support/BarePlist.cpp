/*
 * Parses a whole file through plist_from_memory, and writes a tree as libplist's XML text through
 * stdio. After the write, whatever its outcome, the XML buffer is released with plist_to_xml_free.
 */
#include "bench/support/BarePlist.h"

#include <QFile>

#include <cstdio>

#include <unistd.h>

plist_t BarePlist::parseFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return nullptr;
    const QByteArray bytes = f.readAll();
    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), static_cast<uint32_t>(bytes.size()), &root);
    return root;
}

bool BarePlist::writeFile(plist_t root, const QString& path, bool flush) {
    char* xml = nullptr;
    uint32_t len = 0;
    plist_to_xml(root, &xml, &len);
    FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
    bool ok = f && std::fwrite(xml, 1, len, f) == len;
    // fflush empties stdio's buffer, and fdatasync then waits until the data has reached the disk.
    if (ok && flush) ok = std::fflush(f) == 0 && ::fdatasync(fileno(f)) == 0;
    if (f && std::fclose(f) != 0) ok = false;
    plist_to_xml_free(xml);
    return ok;
}
