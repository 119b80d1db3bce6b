/*
 * Exercises the shared NotificationCenter and the HelperChannel line format. Observers register
 * under an owner address and a name, where an empty name receives every notification, and are
 * removed by the returned token or by owner, even from inside a delivery. A post from a worker
 * thread must reach its observer on the main thread. HelperChannel lines must decode back to what
 * was encoded, and a LineReader must rebuild them from pieces while dropping bad lines.
 */
#include "platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <gtest/gtest.h>

TEST(NotificationCenter, DeliversByNameAndRemovesObservers) {
    NotificationCenter& c = NotificationCenter::defaultCenter();
    int a = 0, b = 0, any = 0;
    Value seen;
    // The owners serve only as addresses, the keys for removal by owner.
    int ownerA, ownerB;
    c.addObserver(&ownerA, "ZTUpdateMetadata", [&](const Notification& n) {
        ++a;
        seen = n.object;
    });
    c.addObserver(&ownerB, "ZTLabelUpdate", [&](const Notification&) { ++b; });
    const int t = c.addObserver(&ownerB, QString(), [&](const Notification&) { ++any; });

    c.postNotification("ZTUpdateMetadata", Value(3));
    c.postNotification("ZTLabelUpdate");
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(any, 2);
    EXPECT_EQ(seen.toInt(), 3);

    c.removeObserver(t);
    c.removeObserver(&ownerA);
    c.postNotification("ZTUpdateMetadata");
    c.postNotification("ZTLabelUpdate");
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(any, 2);
    c.removeObserver(&ownerB);
    // The default center is shared by every test, so each test leaves it with no observers.
    EXPECT_EQ(c.observerCount(), 0u);
}

TEST(NotificationCenter, ObserverRemovingAnotherDuringDeliveryIsSafe) {
    NotificationCenter& c = NotificationCenter::defaultCenter();
    int first, second;
    int calls = 0;
    c.addObserver(&first, "N", [&](const Notification&) {
        ++calls;
        // The first observer removes the second before the second is reached, so only one call is
        // counted.
        c.removeObserver(&second);
        c.removeObserver(&first);
    });
    c.addObserver(&second, "N", [&](const Notification&) { ++calls; });
    c.postNotification("N");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(c.observerCount(), 0u);
}

TEST(NotificationCenter, PostsFromWorkersArriveOnTheMainThread) {
    QEventLoop loop;
    NotificationCenter& c = NotificationCenter::defaultCenter();
    int owner;
    QThread* deliveredOn = nullptr;
    c.addObserver(&owner, "FromWorker", [&](const Notification&) {
        deliveredOn = QThread::currentThread();
        loop.quit();
    });
    std::unique_ptr<QThread> worker(QThread::create([&] { c.postNotification("FromWorker"); }));
    worker->start();
    // Ends only when the observer quits it, that is once the worker's post has been delivered
    // here.
    loop.exec();
    worker->wait();
    EXPECT_EQ(deliveredOn, qApp->thread());
    c.removeObserver(&owner);
}

#include "platform/HelperChannel.h"

TEST(HelperChannel, LinesRoundTripAndBadLinesAreSkipped) {
    const QString objects[] = {QString(), "42.5", "/tmp/dossier é/a\tb\nc\\d.mov", "ZTERROR_-50"};
    HelperChannel::LineReader reader;
    for (const QString& o : objects) {
        const QByteArray line = HelperChannel::encode("ZTREEL_PROGRESS", o);
        // A newline inside the object must not appear raw; only the line's own end is a newline.
        EXPECT_EQ(line.count('\n'), 1);
        auto m = HelperChannel::decode(line);
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->object, o);
        // Three bad lines come before each good one; the reader skips them, so exactly four
        // messages come out, in order.
        reader.feed("garbage without tab\n\tno name\nbad\\qescape\tx\n");
        reader.feed(line.left(3));  // a line may arrive in pieces
        reader.feed(line.mid(3));
    }
    for (const QString& o : objects) {
        ASSERT_TRUE(reader.hasMessage());
        EXPECT_EQ(reader.takeMessage(), (HelperChannel::Message{"ZTREEL_PROGRESS", o}));
    }
    EXPECT_FALSE(reader.hasMessage());
}
