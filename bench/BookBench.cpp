// Exporting a 100-page movie book with a picture on every page as EPUB, against the same
// picture work done by the ffmpeg tool plus the same archive made by the zip tool. The
// figure to watch is the ratio of the two (goal: at most 1.2), both measured in the same
// run with their repetitions interleaved (README-book.md).
#include "bench/support/BenchHome.h"
#include "book/BookFolder.h"
#include "book/BookPageDocument.h"
#include "book/EpubWriter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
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

bool exportBook(Book& b) {
    return EpubWriter::write(b.snapshot, b.destination).outcome == EpubWriter::Outcome::Finished;
}

bool run(const QString& program, const QStringList& arguments, const QString& folder = QString()) {
    QProcess p;
    if (!folder.isEmpty()) p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, arguments);
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The yardstick's material, made once: the pages' pictures under numbered names for the
// ffmpeg tool, and the book's other files (pages, package, cover) as our export wrote
// them, for the zip tool; the exported book is checked by epubcheck on the way.
struct Yardstick {
    QString pictures, book, archive;
    bool ready = false;
    explicit Yardstick(Book& b) {
        pictures = b.home.file(QStringLiteral("yard/in"));
        book = b.home.file(QStringLiteral("yard/book"));
        archive = b.home.file(QStringLiteral("yard/book.epub"));
        QDir().mkpath(pictures);
        for (int i = 0; i < b.snapshot.pages.size(); ++i)
            QFile::link(BookPageDocument::attachmentPath(b.snapshot.pages.at(i).package, QStringLiteral("frame.jpg")),
                        pictures + QStringLiteral("/in%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
        if (!exportBook(b)) return;
        if (!run(QStringLiteral("java"), {QStringLiteral("-jar"), QStringLiteral("/usr/share/java/epubcheck.jar"), b.destination}))
            return;
        if (!run(QStringLiteral("unzip"), {QStringLiteral("-q"), b.destination, QStringLiteral("-d"), book})) return;
        for (const QString& name : QDir(book + QStringLiteral("/OEBPS/images")).entryList({QStringLiteral("page*")}))
            QFile::remove(book + QStringLiteral("/OEBPS/images/") + name);
        ready = true;
    }
};

void BM_EpubExport_Ours(benchmark::State& state) {
    Book& b = theBook();
    for (auto _ : state) {
        if (!exportBook(b)) {
            state.SkipWithError("the export failed");
            return;
        }
    }
}
BENCHMARK(BM_EpubExport_Ours)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The same picture work by the ffmpeg tool (each 1280 x 720 JPEG read, fitted into 761 x
// 1000 and written as JPEG at its best quality scale), then the archive made by the zip
// tool as ours is: mimetype first and stored, everything else deflated.
void BM_EpubExport_Bare_FfmpegZip(benchmark::State& state) {
    Book& b = theBook();
    static Yardstick yard(b);
    if (!yard.ready) {
        state.SkipWithError("the yardstick's material could not be made (export, epubcheck or unzip failed)");
        return;
    }
    const QString images = yard.book + QStringLiteral("/OEBPS/images/");
    for (auto _ : state) {
        QFile::remove(yard.archive);
        const bool ok =
            run(QStringLiteral("ffmpeg"), {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                                           QStringLiteral("-i"), yard.pictures + QStringLiteral("/in%03d.jpg"),
                                           QStringLiteral("-vf"), QStringLiteral("scale=761:-1"), QStringLiteral("-q:v"),
                                           QStringLiteral("2"), images + QStringLiteral("page%03d.jpg")}) &&
            run(QStringLiteral("zip"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-0"), yard.archive,
                                        QStringLiteral("mimetype")}, yard.book) &&
            run(QStringLiteral("zip"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-r"), yard.archive,
                                        QStringLiteral("META-INF"), QStringLiteral("OEBPS")}, yard.book);
        if (!ok) {
            state.SkipWithError("the ffmpeg or zip tool failed");
            return;
        }
    }
}
BENCHMARK(BM_EpubExport_Bare_FfmpegZip)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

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
