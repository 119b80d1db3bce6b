#include "platform/graphics/Blur.h"

#include <algorithm>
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

// Three box passes as gaussian() makes them, with the same rounding, over one 8-bit
// plane. Each pass runs along whole rows: the vertical one keeps a running sum per
// column instead of walking down every column, which keeps the memory access in order.
void blurAlphaPlane(QImage& image, double sigma) {
    const int w = image.width(), h = image.height();
    const qsizetype stride = image.bytesPerLine();
    uchar* bits = image.bits();
    std::vector<uchar> source(size_t(stride) * size_t(h));
    std::vector<int> sums(static_cast<size_t>(w));
    for (int box : boxesForGauss(sigma)) {
        const int r = (box - 1) / 2;
        if (r <= 0) continue;
        const int width = 2 * r + 1;
        // Each window's mean, rounded, looked up by its sum rather than divided out.
        std::vector<uchar> mean(size_t(width) * 255 + 1);
        for (size_t sum = 0; sum < mean.size(); ++sum) mean[sum] = uchar((int(sum) + width / 2) / width);
        std::vector<uchar> line(static_cast<size_t>(w));
        for (int y = 0; y < h; ++y) {
            uchar* row = bits + y * stride;
            std::copy(row, row + w, line.begin());
            int sum = 0;
            for (int i = 0; i <= r && i < w; ++i) sum += line[size_t(i)];
            for (int x = 0; x < w; ++x) {
                row[x] = mean[size_t(sum)];
                if (x + r + 1 < w) sum += line[size_t(x + r + 1)];
                if (x - r >= 0) sum -= line[size_t(x - r)];
            }
        }
        std::copy(bits, bits + stride * h, source.begin());
        std::fill(sums.begin(), sums.end(), 0);
        for (int i = 0; i <= r && i < h; ++i) {
            const uchar* row = source.data() + i * stride;
            for (int x = 0; x < w; ++x) sums[size_t(x)] += row[x];
        }
        for (int y = 0; y < h; ++y) {
            uchar* out = bits + y * stride;
            for (int x = 0; x < w; ++x) out[x] = mean[size_t(sums[size_t(x)])];
            if (y + r + 1 < h) {
                const uchar* in = source.data() + (y + r + 1) * stride;
                for (int x = 0; x < w; ++x) sums[size_t(x)] += in[x];
            }
            if (y - r >= 0) {
                const uchar* gone = source.data() + (y - r) * stride;
                for (int x = 0; x < w; ++x) sums[size_t(x)] -= gone[x];
            }
        }
    }
}
}

void Blur::gaussian(QImage& image, qreal radius) {
    if (radius <= 0.0 || image.isNull()) return;
    const double sigma = radius / 2.0;
    if (image.format() == QImage::Format_Alpha8) {
        if (sigma >= 0.5) blurAlphaPlane(image, sigma);
        return;
    }
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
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
