/*
 * Turns an RGBA picture into overlay planes for a 4:2:0 YUV frame and blends them into frames. The
 * constructor scales the picture to the frame, finds an even-aligned box around its visible
 * pixels, converts that box into luma, chroma and two alpha planes, and keeps them compressed.
 * unpack restores the planes, and blend mixes them into an AVFrame's three planes, so the work of
 * the constructor is done once for every frame it is blended into.
 */
#include "platform/export/FrameOverlay.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cmath>

namespace {
// Rounds and clamps into 0..255: -3.2 becomes 0 and 260 becomes 255.
inline uint8_t clamp8(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// Straight-alpha blend of one plane row: d = (s·a + d·(255 − a)) / 255.
inline void blendRow(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int n) {
    for (int i = 0; i < n; ++i) {
        const unsigned a = alpha[i];
        if (a == 0) continue;
        // Adding 128, then taking (x + (x >> 8)) >> 8, divides by 255 with rounding without a
        // division: s 200, d 0, a 128 gives x 25728 and then 100, as 200 · 128 / 255 ≈ 100.4 does.
        const unsigned x = src[i] * a + dst[i] * (255u - a) + 128u;
        dst[i] = static_cast<uint8_t>((x + (x >> 8)) >> 8);
    }
}
}

FrameOverlay::FrameOverlay(const QImage& source, QSize frameSize, bool bt709, bool fullRange) {
    // Leaves m_box empty, so unpack returns empty planes and blend does nothing.
    if (source.isNull() || frameSize.isEmpty()) return;
    QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Scale with premultiplied alpha so transparent pixels do not bleed their colour
    // into the edges of the text, then go back to straight alpha for blending.
    if (image.size() != frameSize)
        image = image.scaled(frameSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image = image.convertToFormat(QImage::Format_ARGB32);

    // The bounds start past the far edges and at -1, so `right` stays -1 when no pixel has any
    // alpha.
    int left = frameSize.width(), top = frameSize.height(), right = -1, bottom = -1;
    for (int yy = 0; yy < image.height(); ++yy) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(yy));
        for (int xx = 0; xx < image.width(); ++xx) {
            if (qAlpha(row[xx]) == 0) continue;
            left = std::min(left, xx);
            right = std::max(right, xx);
            top = std::min(top, yy);
            bottom = std::max(bottom, yy);
        }
    }
    if (right < 0) return;  // nothing visible: nothing to blend
    // Even bounds keep each 2 × 2 chroma block wholly inside or outside the box: visible columns
    // 3..8 give left 2 and right 9, a width of 8.
    left &= ~1;
    top &= ~1;
    right = std::min(frameSize.width() - 1, right | 1);
    bottom = std::min(frameSize.height() - 1, bottom | 1);
    // Clipping `right` or `bottom` to an odd frame edge can leave an odd span, so the & ~1 drops
    // one column or row; a frame 1 pixel wide gives 0 here.
    const int w = (right - left + 1) & ~1, h = (bottom - top + 1) & ~1;
    if (w <= 0 || h <= 0) return;
    m_box = QRect(left, top, w, h);

    // Luma weights of BT.709, else BT.601.
    const double kr = bt709 ? 0.2126 : 0.299, kb = bt709 ? 0.0722 : 0.114, kg = 1.0 - kr - kb;
    // Limited range puts luma in 16..235 and spreads chroma over 224 steps around 128; full range
    // uses all 256.
    const double yScale = fullRange ? 255.0 : 219.0, yOff = fullRange ? 0.0 : 16.0;
    const double cScale = fullRange ? 255.0 : 224.0;

    const int cw = w / 2, ch = h / 2;
    QByteArray yP(w * h, 0), aP(w * h, 0), uP(cw * ch, 0), vP(cw * ch, 0), caP(cw * ch, 0);
    std::vector<double> pb(size_t(w) * h), pr(size_t(w) * h);
    for (int yy = 0; yy < h; ++yy) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(top + yy)) + left;
        for (int xx = 0; xx < w; ++xx) {
            const QRgb c = row[xx];
            const double r = qRed(c) / 255.0, g = qGreen(c) / 255.0, b = qBlue(c) / 255.0;
            const double luma = kr * r + kg * g + kb * b;
            const int i = yy * w + xx;
            // Luma comes from the straight colour, with alpha stored beside it in its own plane.
            yP[i] = static_cast<char>(clamp8(yOff + yScale * luma));
            aP[i] = static_cast<char>(qAlpha(c));
            pb[i] = (b - luma) / (2.0 * (1.0 - kb));
            pr[i] = (r - luma) / (2.0 * (1.0 - kr));
        }
    }
    // Chroma of a 2 × 2 block: the colours weighted by their alpha, so a half-covered
    // block takes the text's colour and not a mix with the transparent pixels.
    for (int yy = 0; yy < ch; ++yy) {
        for (int xx = 0; xx < cw; ++xx) {
            double su = 0, sv = 0, sa = 0;
            for (int k = 0; k < 4; ++k) {
                const int i = (2 * yy + (k >> 1)) * w + 2 * xx + (k & 1);
                const double a = static_cast<uint8_t>(aP[i]);
                su += pb[i] * a;
                sv += pr[i] * a;
                sa += a;
            }
            const int j = yy * cw + xx;
            // The block's alpha is the mean of its four: alphas 255, 255, 0, 0 give lround(127.5)
            // = 128.
            caP[j] = static_cast<char>(clamp8(sa / 4.0));
            // A fully transparent block keeps U and V at 0, which blendRow never reads because
            // that block's alpha is 0.
            if (sa > 0) {
                uP[j] = static_cast<char>(clamp8(128.0 + cScale * su / sa));
                vP[j] = static_cast<char>(clamp8(128.0 + cScale * sv / sa));
            }
        }
    }
    // The planes are joined in the order Y, A, U, V, chroma alpha, the order unpack cuts them
    // apart again.
    m_packed = qCompress(yP + aP + uP + vP + caP, 1);
}

FrameOverlay::Planes FrameOverlay::unpack() const {
    Planes p;
    if (m_box.isEmpty()) return p;
    const QByteArray all = qUncompress(m_packed);
    const qsizetype luma = qsizetype(m_box.width()) * m_box.height(), chroma = luma / 4;
    // A size other than two luma planes plus three chroma planes, including the empty result of a
    // failed qUncompress, gives empty planes.
    if (all.size() != 2 * luma + 3 * chroma) return p;
    p.box = m_box;
    p.y = all.mid(0, luma);
    p.a = all.mid(luma, luma);
    p.u = all.mid(2 * luma, chroma);
    p.v = all.mid(2 * luma + chroma, chroma);
    p.ca = all.mid(2 * luma + 2 * chroma, chroma);
    return p;
}

void FrameOverlay::blend(const Planes& p, AVFrame* f) {
    if (p.isEmpty() || !f) return;
    // The frame may be smaller than the box was made for only through a bug; stay inside.
    const QRect box = p.box.intersected(QRect(0, 0, f->width & ~1, f->height & ~1));
    if (box.isEmpty()) return;
    const int bw = p.box.width(), cbw = bw / 2;
    const int dx = box.left() - p.box.left(), dy = box.top() - p.box.top();
    const auto* y = reinterpret_cast<const uint8_t*>(p.y.constData());
    const auto* a = reinterpret_cast<const uint8_t*>(p.a.constData());
    for (int r = 0; r < box.height(); ++r) {
        const int si = (dy + r) * bw + dx;
        // The source is indexed with the full box width as stride even when the box was clipped;
        // each frame plane uses its own linesize, since its rows may be padded.
        blendRow(f->data[0] + size_t(box.top() + r) * f->linesize[0] + box.left(), y + si, a + si, box.width());
    }
    const auto* u = reinterpret_cast<const uint8_t*>(p.u.constData());
    const auto* v = reinterpret_cast<const uint8_t*>(p.v.constData());
    const auto* ca = reinterpret_cast<const uint8_t*>(p.ca.constData());
    for (int r = 0; r < box.height() / 2; ++r) {
        const int si = (dy / 2 + r) * cbw + dx / 2;
        const int row = box.top() / 2 + r, col = box.left() / 2;
        // U and V share the chroma alpha plane, each row half the box's width.
        blendRow(f->data[1] + size_t(row) * f->linesize[1] + col, u + si, ca + si, box.width() / 2);
        blendRow(f->data[2] + size_t(row) * f->linesize[2] + col, v + si, ca + si, box.width() / 2);
    }
}
