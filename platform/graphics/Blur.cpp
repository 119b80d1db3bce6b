#include "Blur.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {
// Box widths whose three passes together approximate a Gaussian of `sigma`.
std::vector<int> boxesForGauss(double sigma) {
    const int n = 3;
    const double wIdeal = std::sqrt(12.0 * sigma * sigma / n + 1.0);
    int wl = int(std::floor(wIdeal));
    if (wl % 2 == 0) --wl;
    const int wu = wl + 2;
    const double mIdeal = (12.0 * sigma * sigma - n * wl * wl - 4.0 * n * wl - 3.0 * n) / (-4.0 * wl - 4.0);
    const int m = int(std::lround(mIdeal));
    std::vector<int> sizes;
    for (int i = 0; i < n; ++i) sizes.push_back(i < m ? wl : wu);
    return sizes;
}

// One box pass along a line of `count` pixels `stride` apart; pixels beyond the ends
// count as transparent, so shapes fade out at the image's edges too.
void boxLine(uint32_t* line, int count, int stride, int r, std::vector<uint32_t>& scratch) {
    scratch.resize(size_t(count));
    for (int i = 0; i < count; ++i) scratch[size_t(i)] = line[size_t(i) * size_t(stride)];
    const int width = 2 * r + 1;
    long sum[4] = {0, 0, 0, 0};
    auto add = [&](int i, int sign) {
        if (i < 0 || i >= count) return;
        const uint32_t p = scratch[size_t(i)];
        for (int c = 0; c < 4; ++c) sum[c] += sign * long((p >> (8 * c)) & 0xff);
    };
    for (int i = -r; i <= r; ++i) add(i, 1);
    for (int i = 0; i < count; ++i) {
        uint32_t out = 0;
        for (int c = 0; c < 4; ++c) out |= uint32_t((sum[c] + width / 2) / width) << (8 * c);
        line[size_t(i) * size_t(stride)] = out;
        add(i + r + 1, 1);
        add(i - r, -1);
    }
}
}

void Blur::gaussian(QImage& image, qreal radius) {
    if (radius <= 0.0 || image.isNull()) return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const double sigma = radius / 2.0;
    if (sigma < 0.5) return;
    const int w = image.width(), h = image.height();
    const int stride = int(image.bytesPerLine() / 4);
    auto* bits = reinterpret_cast<uint32_t*>(image.bits());
    std::vector<uint32_t> scratch;
    for (int box : boxesForGauss(sigma)) {
        const int r = (box - 1) / 2;
        if (r <= 0) continue;
        for (int y = 0; y < h; ++y) boxLine(bits + size_t(y) * size_t(stride), w, 1, r, scratch);
        for (int x = 0; x < w; ++x) boxLine(bits + x, h, stride, r, scratch);
    }
}
