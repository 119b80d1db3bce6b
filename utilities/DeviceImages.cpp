#include "utilities/DeviceImages.h"

#include <QFile>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {
// How far into a file its colour information is looked for: profiles sit in the
// header segments, well before the picture data of any real file.
constexpr qint64 kHeaderBytes = 4 * 1024 * 1024;

bool jpegHasProfile(const QByteArray& d) {
    // Markers from the start of image up to the start of the scan.
    qsizetype at = 2;
    while (at + 4 <= d.size()) {
        if (uchar(d[at]) != 0xFF) return false;
        const uchar marker = uchar(d[at + 1]);
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return false;  // scan or end: no more headers
        const int length = (uchar(d[at + 2]) << 8) | uchar(d[at + 3]);
        if (length < 2) return false;
        if (marker == 0xE2 && d.mid(at + 4, 12) == QByteArray("ICC_PROFILE\0", 12)) return true;
        at += 2 + length;
    }
    return false;
}

bool pngHasProfile(const QByteArray& d) {
    qsizetype at = 8;
    while (at + 8 <= d.size()) {
        const quint32 length = (quint32(uchar(d[at])) << 24) | (quint32(uchar(d[at + 1])) << 16) |
                               (quint32(uchar(d[at + 2])) << 8) | quint32(uchar(d[at + 3]));
        const QByteArray type = d.mid(at + 4, 4);
        if (type == "iCCP" || type == "sRGB") return true;
        if (type == "IDAT" || type == "IEND") return false;
        if (length > quint32(d.size())) return false;
        at += 12 + qsizetype(length);
    }
    return false;
}

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void onError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void onMessage(j_common_ptr, int) {}  // warnings of damaged files are not printed

// Decodes into `out`; false on any error. Only plain data lives across the jump.
bool decodeCMYK(const QByteArray* file, qint64 maxPixels, CMYKImage* out) {
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.emit_message = onMessage;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(file->constData()), (unsigned long)file->size());
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    JOCTET* icc = nullptr;
    unsigned int iccLength = 0;
    const bool ownProfile = jpeg_read_icc_profile(&info, &icc, &iccLength);
    free(icc);
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    if (!cmyk || ownProfile || info.image_width == 0 || info.image_height == 0 ||
        qint64(info.image_width) * info.image_height > maxPixels) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_CMYK;
    jpeg_start_decompress(&info);
    // Files written by the most common CMYK software store the samples inverted and
    // say so in their Adobe segment.
    const bool inverted = info.saw_Adobe_marker;
    const int width = int(info.output_width), height = int(info.output_height);
    out->samples.resize(qsizetype(width) * height * 4);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(out->samples.data() + qsizetype(info.output_scanline) * width * 4);
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    if (inverted)
        for (char& c : out->samples) c = char(255 - uchar(c));
    out->size = QSize(width, height);
    return true;
}
}  // namespace

bool fileHasEmbeddedProfile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray d = f.read(kHeaderBytes);
    if (d.startsWith("\xFF\xD8")) return jpegHasProfile(d);
    if (d.startsWith("\x89PNG\r\n\x1A\n")) return pngHasProfile(d);
    return false;
}

CMYKImage readDeviceCMYKJPEG(const QString& path, qint64 maxPixels) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    if (f.peek(2) != QByteArray("\xFF\xD8")) return {};
    const QByteArray file = f.readAll();
    CMYKImage out;
    if (!decodeCMYK(&file, maxPixels, &out)) return {};
    return out;
}
