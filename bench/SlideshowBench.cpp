// The playlist slideshow's page curl drawn on its own: one frame of the curl of a
// 640 x 360 poster fitted into a 609 x 258 panel (as bench/idle_cpu.sh shows it), at
// each of the curl's twenty steps in turn, with processor and wall time per frame.
// The slideshow draws twenty such frames every two seconds (README-idle.md).
//
//     build/bin/SlideshowBench [--benchmark_repetitions=5]
#include "views/ZTTransitionImageView.h"

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

QImage page(int w, int h, QColor from, QColor to) {
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    p.fillRect(img.rect(), g);
    p.setPen(Qt::white);
    for (int x = 0; x < w; x += 40) p.drawLine(x, 0, x, h);
    return img;
}

void curlFrame(benchmark::State& state) {
    PageCurlTransition filter;
    filter.inputImage = page(640, 360, QColor(200, 40, 40), QColor(40, 40, 200));
    filter.inputBacksideImage = filter.inputImage;
    filter.inputTargetImage = page(640, 360, QColor(40, 200, 40), QColor(220, 220, 40));
    filter.inputAngle = float(M_PI);
    QImage out(609, 258, QImage::Format_ARGB32_Premultiplied);
    const QRectF extent(0, 0, 258.0 * 640 / 360, 258);
    int step = 0;
    for (auto _ : state) {
        filter.inputTime = (1 + step++ % 19) / 20.0;
        QPainter p(&out);
        p.setRenderHint(QPainter::Antialiasing);
        filter.drawInBands(p, extent, extent, int(state.range(0)));
    }
}
// In bands of kBandRows device rows, as the view draws it, and all at once (0), where
// Qt's raster engine shares the larger fills among its thread pool.
BENCHMARK(curlFrame)->Arg(PageCurlTransition::kBandRows)->Arg(0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Qt's raster engine shares large fills among the GUI thread pool, as in the program.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
