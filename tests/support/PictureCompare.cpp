/*
 * psnr converts both pictures to 32-bit RGB and sums the squared differences of red, green and
 * blue over every pixel. It then expresses the mean of those squares in decibels against a peak of
 * 255.
 */
#include "tests/support/PictureCompare.h"

#include <cmath>

double PictureCompare::psnr(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size() || x.isNull()) return 0.0;
    double sum = 0.0;
    for (int r = 0; r < x.height(); ++r) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(r));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(r));
        for (int c = 0; c < x.width(); ++c) {
            const int d[3] = {qRed(p[c]) - qRed(q[c]), qGreen(p[c]) - qGreen(q[c]), qBlue(p[c]) - qBlue(q[c])};
            sum += d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        }
    }
    const double mse = sum / (3.0 * x.width() * x.height());
    // Example: a mean squared error of 1 gives 10·log10(65025), about 48.1 dB.
    return mse <= 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}
