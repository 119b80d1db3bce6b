/*
 * Gives each queue test a temporary home with an export folder stored in the user defaults, and
 * builds a BatchExportController on request whose environment records alerts and opened movies in
 * lists instead of showing them. `queue` stays null until makeQueue runs, so idleAndSettled,
 * buttonTitle, pressButton and row must only be called after it. Jobs reach the queue as plist
 * files announced through the ZTREEL_ADDJOB notification, and waitUntil and pump keep the event
 * loop turning while the queue and its helpers work. TearDown destroys the queue, then waits for
 * launched helpers to end before restoring the quit grace delay.
 */
#pragma once
// A queue with a temporary home, recorded alerts and hand-overs, and short delays.
#include "project/BatchExportController.h"
#include "project/BatchExportViewItem.h"
#include "controls/ZTProgressIndicator.h"
#include "platform/NotificationCenter.h"
#include "platform/Plist.h"
#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "utilities/ZTFunctions.h"
#include "utilities/ZTHelperLaunch.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class QueueFixture : public ::testing::Test {
protected:
    TempHome home;
    QString exportFolder = home.file("Export");
    QStringList alerts;
    QStringList opened;
    int alertsInsideDelivery = 0;
    std::unique_ptr<BatchExportController> queue;

    void SetUp() override {
        QDir().mkpath(exportFolder);
        UserDefaults::standard().setString("MOVIEEXPORTLOCATION", exportFolder);
        UserDefaults::standard().setBool("ZTAUTOADDITUNES", true);
        // A short grace keeps helper shutdown in tests quick; TearDown puts it back to 5000 ms.
        ZTHelperLaunch::setQuitGraceMilliseconds(300);
    }
    void TearDown() override {
        // The queue is destroyed before the wait on running helpers; that wait gives up after
        // waitUntil's default 15000 ms and its result is not checked.
        queue.reset();
        waitUntil([] { return ZTHelperLaunch::runningCount() == 0; });
        ZTHelperLaunch::setQuitGraceMilliseconds(5000);
    }

    void makeQueue(const QString& helper) {
        BatchExportController::Environment env;
        env.helperExecutable = helper;
        env.openFinishedMovie = [this](const QString& path) { opened << path; };
        env.showAlert = [this](const QString& title, const QString& message) {
            // Every alert must carry the localized "Error" title; any other title fails the
            // running test but the message is still recorded.
            EXPECT_EQ(title, ZTLocalizedString("Error"));
            alerts << message;
            // A modal alert runs an event loop; the conversion program's end is
            // handled inside it, as it would be with the real alert.
            QEventLoop loop;
            QTimer::singleShot(100, &loop, &QEventLoop::quit);
            loop.exec();
        };
        // Reports the helper as present without looking for it.
        env.checkHelper = [] { return true; };
        env.nextJobDelayMs = 150;
        queue = std::make_unique<BatchExportController>(env);
        queue->view()->resize(320, 380);
    }

    // A stand-in conversion program: a shell script that gets the job and the
    // destination as $1 and $2.
    QString script(const QString& name, const QByteArray& body) {
        const QString path = home.file(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body);
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return path;
    }

    // A job list for a movie, announced as the project pane does.
    QString addJob(const QString& name, const QString& source, int exportIndex = 15, const Value& extra = Value()) {
        Value job = Value::dict({{"source", source}, {"exportIndex", exportIndex}});
        // Keys from `extra` are written over the job, so an extra "source" or "exportIndex"
        // replaces the arguments; a non-dictionary `extra`, such as the default null Value, adds
        // nothing.
        if (extra.isDict())
            for (const QString& key : extra.keys()) job.set(key, extra.value(key));
        const QString path = QDir(ZTDefaultAppSupportFolder()).filePath(name);
        EXPECT_TRUE(Plist::writeFile(path, job));
        NotificationCenter::defaultCenter().postNotification("ZTREEL_ADDJOB", Value(path));
        return path;
    }

    // Runs events in slices of up to 10 ms until done() holds or `ms` pass, then asks done() once
    // more, so a condition met during the last slice still counts.
    static bool waitUntil(const std::function<bool()>& done, int ms = 15000) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }
    // Unlike waitUntil, runs events for the whole time with no condition to end early.
    static void pump(int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // Idle alone is not enough: both the queue's state and the count of running helpers must be
    // settled.
    bool idleAndSettled() const {
        return queue->state() == BatchExportController::State::Idle && ZTHelperLaunch::runningCount() == 0;
    }
    QString buttonTitle() const { return queue->jobControlButton()->text(); }
    void pressButton() { queue->jobControlButton()->click(); }
    BatchExportViewItem* row(const QString& entry) const { return queue->rowForEntry(entry); }
};
