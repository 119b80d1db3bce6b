/*
 * Runs EpubExport on a small book folder and watches its signals. The export reports progress as
 * status keys with percents and finishes with an EpubWriter::Result. The tests check that progress
 * is delivered on the main thread, in non-decreasing order, from the generating status to the
 * finished one, and that it ends in a written file. A cancel requested before start ends Cancelled
 * and writes no file.
 */
#include "book/EpubExport.h"

#include "book/BookFolder.h"

#include "tests/support/TempHome.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class EpubExportTest : public ::testing::Test {
protected:
    TempHome home;
    QString folder = home.file("Data/3");

    // Each run gets a freshly opened book folder with a transparent cover PNG at its cover path.
    // EpubWriterTest shows that a write with no readable cover fails.
    EpubBook book() {
        BookFolder folderModel(folder);
        folderModel.open();
        QImage cover(76, 100, QImage::Format_ARGB32);
        cover.fill(Qt::transparent);
        cover.save(folderModel.coverPath(), "PNG");
        return EpubBook::fromFolder(folderModel, "Untitled");
    }
};

TEST_F(EpubExportTest, ReportsArriveOnTheMainThreadInOrderAndFinishLast) {
    EpubExport exporter(book(), home.file("Book.epub"));
    QStringList statuses;
    QList<int> percents;
    bool offMainThread = false;
    QObject::connect(&exporter, &EpubExport::progress, [&](const QString& status, int percent) {
        // This is set if even one report was handled on a thread other than the application's.
        offMainThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
        statuses << status;
        percents << percent;
    });
    QSignalSpy finished(&exporter, &EpubExport::finished);
    exporter.start();
    // wait runs the event loop for up to 60 s, which also delivers the queued progress signals
    // before finished is read.
    ASSERT_TRUE(finished.wait(60000));
    const auto result = finished.first().first().value<EpubWriter::Result>();
    EXPECT_EQ(result.outcome, EpubWriter::Outcome::Finished) << result.error.toStdString();
    EXPECT_FALSE(offMainThread);
    EXPECT_EQ(statuses.first(), "BookGeneratingBase");
    EXPECT_EQ(statuses.last(), "BookCreatingFinished");
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_TRUE(QFile::exists(home.file("Book.epub")));
}

TEST_F(EpubExportTest, CancelledExportWritesNothing) {
    EpubExport exporter(book(), home.file("Book.epub"));
    QSignalSpy finished(&exporter, &EpubExport::finished);
    // The cancel is requested before start, so the run must end Cancelled and leave no file
    // behind.
    exporter.cancel();
    exporter.start();
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(finished.first().first().value<EpubWriter::Result>().outcome, EpubWriter::Outcome::Cancelled);
    EXPECT_FALSE(QFile::exists(home.file("Book.epub")));
}

}  // namespace
