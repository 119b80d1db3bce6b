// Exporting a 100-page movie book with a picture on every page as EPUB, against
// epubcheck's own run on the same book as the yardstick. The figure to watch is the
// ratio export / epubcheck (goal: at most 0.5), both measured in the same run.
#include "BenchHome.h"
#include "BookFolder.h"
#include "BookPageDocument.h"
#include "EpubWriter.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int kPages = 100;

// A 1280 x 720 frame-like picture (gradient and shapes: it compresses like a movie
// frame, not like a flat colour).
QByteArray picture(int n) {
    QImage image(1280, 720, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 1280, 720);
    g.setColorAt(0, QColor::fromHsv((n * 37) % 360, 180, 220));
    g.setColorAt(1, QColor::fromHsv((n * 37 + 120) % 360, 200, 90));
    p.fillRect(image.rect(), g);
    for (int i = 0; i < 40; ++i) {
        p.setBrush(QColor::fromHsv((i * 53 + n) % 360, 160, 200));
        p.drawEllipse(QPoint((i * 97 + n * 13) % 1280, (i * 61 + n * 7) % 720), 40 + i % 50, 30 + i % 40);
    }
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

struct Book {
    BenchHome home;
    QString folder = home.file(QStringLiteral("Data/B"));
    QString destination = home.file(QStringLiteral("book.epub"));
    std::unique_ptr<BookFolder> book;
    EpubBook snapshot;

    Book() {
        book = std::make_unique<BookFolder>(folder);
        book->open();
        while (book->pageCount() < kPages)
            if (!book->addPage()) std::abort();
        for (int i = 0; i < kPages; ++i) {
            QTextDocument doc;
            QTextCursor cursor(&doc);
            cursor.insertText(QStringLiteral("Chapter %1\n").arg(i + 1));
            for (int k = 0; k < 8; ++k)
                cursor.insertText(QStringLiteral("The scene opens on a quiet street; the camera follows the light as it moves "
                                                 "across the houses and settles on the door. "));
            cursor.insertBlock();
            QTextImageFormat image;
            image.setName(QStringLiteral("frame.jpg"));
            cursor.insertImage(image);
            if (!BookPageDocument::write(book->contentPath(i), doc, {{QStringLiteral("frame.jpg"), picture(i)}}))
                std::abort();
            book->setChapterTitle(i, QStringLiteral("Chapter %1").arg(i + 1));
        }
        QImage cover(761, 1000, QImage::Format_ARGB32);
        cover.fill(Qt::darkRed);
        cover.save(book->coverPath());
        Value meta = book->metadata();
        meta.set(QStringLiteral("title"), QStringLiteral("Bench Book"));
        book->setMetadata(meta);
        snapshot = EpubBook::fromFolder(*book, QStringLiteral("Untitled"));
    }
};

Book& theBook() {
    static Book b;
    return b;
}

void BM_EpubExport100Pages(benchmark::State& state) {
    Book& b = theBook();
    for (auto _ : state) {
        const EpubWriter::Result r = EpubWriter::write(b.snapshot, b.destination);
        if (r.outcome != EpubWriter::Outcome::Finished) {
            state.SkipWithError(r.error.toUtf8().constData());
            return;
        }
    }
}
BENCHMARK(BM_EpubExport100Pages)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The yardstick: epubcheck reading the book just written.
void BM_EpubcheckSameBook(benchmark::State& state) {
    Book& b = theBook();
    if (!QFileInfo::exists(b.destination) && EpubWriter::write(b.snapshot, b.destination).outcome != EpubWriter::Outcome::Finished) {
        state.SkipWithError("export failed");
        return;
    }
    for (auto _ : state) {
        QProcess check;
        check.start(QStringLiteral("java"), {QStringLiteral("-jar"), QStringLiteral("/usr/share/java/epubcheck.jar"), b.destination});
        if (!check.waitForFinished(600000) || check.exitCode() != 0) {
            state.SkipWithError("epubcheck failed on the exported book");
            return;
        }
    }
}
BENCHMARK(BM_EpubcheckSameBook)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    theBook();  // made once, outside the timings
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
