#include "platform/LibraryVersion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <cctype>
#include <cstdint>
#include <cstring>

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/auxv.h>

extern "C" {
// Provided by the linker: this program's own ELF header (its dynamic section, _DYNAMIC,
// is declared by <link.h>).
extern const ElfW(Ehdr) __ehdr_start __attribute__((weak, visibility("hidden")));
}

namespace {

enum class Fit { Yes, No, Unsure };

// Whether the loader would take this file for this program: it passes over files built
// for another word size or processor and looks on.
Fit fitsThisProgram(const QString& path) {
    if (!&__ehdr_start) return Fit::Unsure;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return Fit::Unsure;
    ElfW(Ehdr) header;
    if (file.read(reinterpret_cast<char*>(&header), sizeof header) != qint64(sizeof header)) return Fit::No;
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) return Fit::No;
    return header.e_ident[EI_CLASS] == __ehdr_start.e_ident[EI_CLASS] &&
                   header.e_ident[EI_DATA] == __ehdr_start.e_ident[EI_DATA] &&
                   header.e_machine == __ehdr_start.e_machine && header.e_type == ET_DYN
               ? Fit::Yes
               : Fit::No;
}

// Subfolders the loader of this system searches before a folder itself, for builds of a
// library made for particular processors.
bool holdsProcessorVariants(const QString& folder) {
    for (const char* sub : {"glibc-hwcaps", "tls", "haswell", "xeon_phi", "x86_64", "avx512_1"})
        if (QFileInfo(folder + QLatin1Char('/') + QLatin1String(sub)).isDir()) return true;
    return false;
}

// The loader's cache (ldconfig's "glibc-ld.so.cache1.1" format): the one file it names for
// `soname` for this kind of program, or empty.
QString fromCache(const QByteArray& soname, const QString& cacheFile) {
#if !defined(__x86_64__)
    return {};  // the cache's kinds of program are told apart here for x86-64 alone
#endif
    constexpr std::int32_t kThisKind = 0x0303;  // a C-library 6 program, x86-64
    QFile file(cacheFile);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = file.readAll();
    struct Header {
        char magic[20];
        std::uint32_t count, stringsLength;
        std::uint8_t flags, unused[3];
        std::uint32_t extensionOffset, unused2[3];
    };
    struct Entry {
        std::int32_t flags;
        std::uint32_t key, value, osVersion;
        std::uint64_t hwcap;
    };
    static_assert(sizeof(Header) == 48 && sizeof(Entry) == 24);
    if (data.size() < qsizetype(sizeof(Header)) || !data.startsWith("glibc-ld.so.cache1.1")) return {};
    Header header;
    std::memcpy(&header, data.constData(), sizeof header);
    if (qsizetype(header.count) > (data.size() - qsizetype(sizeof header)) / qsizetype(sizeof(Entry))) return {};
    const auto text = [&](std::uint32_t offset) -> QByteArray {
        if (offset >= std::uint32_t(data.size())) return {};
        const char* start = data.constData() + offset;
        const void* end = std::memchr(start, '\0', size_t(data.size()) - offset);
        return end ? QByteArray(start, static_cast<const char*>(end) - start) : QByteArray();
    };
    QString found;
    for (std::uint32_t i = 0; i < header.count; ++i) {
        Entry entry;
        std::memcpy(&entry, data.constData() + sizeof header + i * sizeof entry, sizeof entry);
        if (entry.flags != kThisKind || text(entry.key) != soname) continue;
        // A variant for some processors, or a second file: which one the loader takes
        // depends on more than the name.
        if (entry.hwcap != 0 || !found.isEmpty()) return {};
        found = QFile::decodeName(text(entry.value));
        if (found.isEmpty()) return {};
    }
    return found;
}

// Whether this program carries its own library search path (which the loader searches
// beside LD_LIBRARY_PATH and the cache).
bool hasOwnSearchPath() {
    for (const ElfW(Dyn)* d = _DYNAMIC; d->d_tag != DT_NULL; ++d)
        if (d->d_tag == DT_RPATH || d->d_tag == DT_RUNPATH) return true;
    return false;
}

}  // namespace

namespace LibraryVersion {

QString fileFor(const QByteArray& soname, const QByteArray& searchPath, const QString& cacheFile) {
    if (soname.isEmpty() || soname.contains('/')) return {};
    if (!searchPath.isEmpty()) {
        QByteArray path = searchPath;
        path.replace(';', ':');
        for (const QByteArray& folder : path.split(':')) {
            if (folder.isEmpty() || folder.contains('$')) return {};
            const QString dir = QFile::decodeName(folder);
            if (holdsProcessorVariants(dir)) return {};
            const QString candidate = dir + QLatin1Char('/') + QFile::decodeName(soname);
            if (!QFileInfo::exists(candidate)) continue;
            const Fit fit = fitsThisProgram(candidate);
            if (fit == Fit::Yes) return candidate;
            if (fit == Fit::Unsure) return {};
        }
    }
    const QString cached = fromCache(soname, cacheFile);
    return !cached.isEmpty() && fitsThisProgram(cached) == Fit::Yes ? cached : QString();
}

QVersionNumber statedIn(const QString& file, const QByteArray& ident, int major) {
    QFile library(file);
    if (ident.isEmpty() || !library.open(QIODevice::ReadOnly) || library.size() == 0) return {};
    const uchar* mapped = library.map(0, library.size());
    if (!mapped) return {};
    const QByteArrayView text(reinterpret_cast<const char*>(mapped), library.size());
    // The statement is a text of its own: a zero byte before and after.
    const QByteArray start = QByteArray(1, '\0') + ident + QByteArray::number(major) + '.';
    QVersionNumber stated;
    for (qsizetype at = text.indexOf(start); at >= 0; at = text.indexOf(start, at + 1)) {
        const qsizetype from = at + 1 + ident.size();
        const qsizetype end = text.indexOf('\0', from);
        if (end < 0 || end - from > 32) continue;
        const QByteArrayView number = text.sliced(from, end - from);
        QList<int> parts;
        for (const QByteArray& part : number.toByteArray().split('.')) {
            bool ok = false;
            const int n = part.toInt(&ok);
            if (!ok || part.isEmpty() || !std::isdigit(static_cast<unsigned char>(part.front()))) {
                parts.clear();
                break;
            }
            parts.append(n);
        }
        if (parts.size() != 3 || parts.front() != major) continue;
        const QVersionNumber version(parts);
        if (!stated.isNull() && stated != version) return {};
        stated = version;
    }
    return stated;
}

QVersionNumber ofInstalled(const QByteArray& soname, const QByteArray& ident, int major) {
    if (void* loaded = dlopen(soname.constData(), RTLD_LAZY | RTLD_NOLOAD)) {
        dlclose(loaded);
        return {};
    }
    // A privileged start makes the loader pass over LD_LIBRARY_PATH.
    if (getauxval(AT_SECURE) != 0 || hasOwnSearchPath()) return {};
    const QString file = fileFor(soname, qgetenv("LD_LIBRARY_PATH"), QStringLiteral("/etc/ld.so.cache"));
    return file.isEmpty() ? QVersionNumber() : statedIn(file, ident, major);
}

}  // namespace LibraryVersion
