/*
 * Drives the modal alert window through its real event loop. A zero-delay timer queues the test's
 * work so it runs once runAlertWindow has entered its loop; the work reads the title, message and
 * buttons there, then ends the run with a click or a key press. The default controller is replaced
 * once a run closes, so each case asks for it anew. The tests also cover the static split of a
 * message into heading and body, a second alert raised during a first, the one-call runQuestion,
 * and long texts that must fit the window and screen. A five-second timer ends any run left
 * running and records a failure.
 */
#include "platform/StringTable.h"
#include "utilities/ZTFunctions.h"
#include "views/ZTAlertWindow.h"
#include "controls/ZTMButton.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {
// Runs `during` once the alert's modal loop is running, then returns what the
// alert answered. A safety timer ends a run the test failed to end.
struct AlertRun {
    // returnValue is read after the loop has ended. The other fields are snapshots taken inside
    // the loop before `during` acts.
    bool returnValue = false;
    QString title, message, okTitle, cancelTitle;
    bool cancelVisible = false;
};

// runAlertWindow blocks until a button ends the alert, so `during` runs from inside that modal
// loop.
AlertRun runAlert(ZTAlertWindow* alert, const QString& title, const QString& message,
             const std::function<void(ZTAlertWindow*)>& during) {
    AlertRun r;
    // QPointer becomes null if the alert is deleted, so the safety handler never touches a
    // destroyed controller.
    QPointer<ZTAlertWindow> guard(alert);
    // A zero-delay timer fires only when an event loop runs, which first happens inside
    // runAlertWindow. Capturing r by reference holds because runAlert does not return before that
    // loop ends.
    QTimer::singleShot(0, [&, alert] {
        EXPECT_TRUE(alert->isRunning());
        r.title = alert->titleField()->text();
        r.message = alert->messageField()->text();
        r.okTitle = alert->okButton()->buttonTitle();
        r.cancelTitle = alert->cancelButton()->buttonTitle();
        r.cancelVisible = alert->cancelButton()->isVisible();
        during(alert);
    });
    // Owned by this call, so it cannot fire into a later test once runAlert returns.
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [&] {
        ADD_FAILURE() << "the alert was still running";
        // Ending through OK makes the loop return, so a stuck test fails instead of hanging.
        if (guard) guard->closeAction(guard->okButton());
    });
    safety.start(5000);
    alert->runAlertWindow(title, message);
    r.returnValue = alert->returnValue();
    return r;
}

// sendEvent delivers the key synchronously to the window. The text carries the character that the
// buttons' key equivalents are compared against.
void press(QWidget* window, Qt::Key key, const QString& text) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(window, &e);
}
}

// Return and Enter both answer OK, and Escape answers Cancel when a Cancel button is shown.
TEST(AlertWindow, ButtonsAndKeysAnswerOkOrCancel) {
    struct Case {
        const char* what;
        std::function<void(ZTAlertWindow*)> action;
        bool expected;
    };
    const Case cases[] = {
        {"click OK", [](ZTAlertWindow* a) { a->okButton()->click(); }, true},
        {"click Cancel", [](ZTAlertWindow* a) { a->cancelButton()->click(); }, false},
        {"Return", [](ZTAlertWindow* a) { press(a->window(), Qt::Key_Return, QStringLiteral("\r")); }, true},
        {"Enter", [](ZTAlertWindow* a) { press(a->window(), Qt::Key_Enter, QStringLiteral("\r")); }, true},
        {"Escape", [](ZTAlertWindow* a) { press(a->window(), Qt::Key_Escape, QStringLiteral("\x1b")); }, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ZTAlertWindow* alert = ZTAlertWindow::defaultController();
        // A controller that has not run yet answers false.
        EXPECT_FALSE(alert->returnValue());
        const AlertRun r = runAlert(alert, QStringLiteral("Title"), QStringLiteral("Message"), k.action);
        EXPECT_EQ(r.returnValue, k.expected);
        // After any of the five endings the window is hidden.
        EXPECT_FALSE(alert->window()->isVisible());
        // Closed: the next request makes a fresh controller.
        EXPECT_NE(ZTAlertWindow::defaultController(), alert);
    }
}

TEST(AlertWindow, FieldsTitlesAndCancelFollowEachRun) {
    // Pins the localized default titles so the expected button texts are known.
    StringTable::setText(QStringLiteral("OK"), QStringLiteral("OK"));
    StringTable::setText(QStringLiteral("Cancel"), QStringLiteral("Cancel"));
    ZTAlertWindow* first = ZTAlertWindow::defaultController();
    first->setShowCancel(false);
    // The first argument titles OK and the second titles Cancel. The Cancel title is applied even
    // while that button is hidden.
    first->setOKMsg(QStringLiteral("Delete"), QStringLiteral("Keep"));
    const AlertRun a = runAlert(first, QStringLiteral("First title"), QStringLiteral("First message"),
                           [](ZTAlertWindow* w) { w->okButton()->click(); });
    EXPECT_EQ(a.title, QStringLiteral("First title"));
    EXPECT_EQ(a.message, QStringLiteral("First message"));
    EXPECT_EQ(a.okTitle, QStringLiteral("Delete"));
    EXPECT_EQ(a.cancelTitle, QStringLiteral("Keep"));
    EXPECT_FALSE(a.cancelVisible);
    EXPECT_TRUE(a.returnValue);
    // The closed controller still answers after its run (it goes once the event
    // loop runs again).
    EXPECT_TRUE(first->returnValue());

    // The second alert starts from the defaults: Cancel shown, default titles.
    ZTAlertWindow* second = ZTAlertWindow::defaultController();
    EXPECT_TRUE(second->showCancel());
    // Null titles fall back to the localized "OK" and "Cancel" set above.
    second->setOKMsg(QString(), QString());
    const AlertRun b = runAlert(second, QStringLiteral("Second title"), QStringLiteral("Second message"),
                           [](ZTAlertWindow* w) { w->cancelButton()->click(); });
    EXPECT_EQ(b.title, QStringLiteral("Second title"));
    EXPECT_EQ(b.message, QStringLiteral("Second message"));
    EXPECT_EQ(b.okTitle, QStringLiteral("OK"));
    EXPECT_EQ(b.cancelTitle, QStringLiteral("Cancel"));
    EXPECT_TRUE(b.cancelVisible);
    EXPECT_FALSE(b.returnValue);

    // Button set-up: the default-button look, tags and key equivalents.
    EXPECT_EQ(second->okButton()->tag(), 1);
    // OK carries tag 1 and Cancel tag 0. The nested-alert test finds another window's buttons by
    // these tags.
    EXPECT_EQ(second->cancelButton()->tag(), 0);
    EXPECT_EQ(second->okButton()->position(), 3);
    EXPECT_TRUE(second->okButton()->isHighlighted());
    EXPECT_FALSE(second->cancelButton()->isHighlighted());
    // The key equivalents are a carriage return and the escape character, the same texts press()
    // sends.
    EXPECT_EQ(second->okButton()->keyEquivalent(), QStringLiteral("\r"));
    EXPECT_EQ(second->cancelButton()->keyEquivalent(), QStringLiteral("\033"));
    // The window's own title stays empty; the title is shown in the title field instead.
    EXPECT_TRUE(second->window()->windowTitle().isEmpty());
}

// Button titles longer than the default ones are shown whole, from the alert's first
// showing on: each button is as wide as its title asks, and the two stay side by side
// inside the window.
TEST(AlertWindow, LongButtonTitlesAreShownWhole) {
    ZTAlertWindow* alert = ZTAlertWindow::defaultController();
    alert->setOKMsg(QStringLiteral("Quit Marquetide"), QStringLiteral("Start a New Library Here"));
    QRect ok, cancel, window;
    int okWanted = 0, cancelWanted = 0;
    // Geometry is read inside the run, after the window has been laid out and shown.
    runAlert(alert, QStringLiteral("Title"), QStringLiteral("Message"), [&](ZTAlertWindow* a) {
        ok = a->okButton()->geometry();
        cancel = a->cancelButton()->geometry();
        window = a->window()->rect();
        okWanted = a->okButton()->sizeHint().width();
        cancelWanted = a->cancelButton()->sizeHint().width();
        a->okButton()->click();
    });
    EXPECT_GE(ok.width(), okWanted);
    EXPECT_GE(cancel.width(), cancelWanted);
    // Cancel lies wholly to the left of OK, so the two cannot overlap.
    EXPECT_LT(cancel.right(), ok.left());
    EXPECT_TRUE(window.contains(ok));
    EXPECT_TRUE(window.contains(cancel));
}

TEST(AlertWindow, OnlyAButtonEndsTheAlert) {
    ZTAlertWindow* alert = ZTAlertWindow::defaultController();
    alert->setShowCancel(false);
    bool stillRunning = false;
    const AlertRun r = runAlert(alert, QStringLiteral("T"), QStringLiteral("M"), [&](ZTAlertWindow* a) {
        // Closing the window is refused (Escape on a notice is its OK: see below).
        EXPECT_FALSE(a->window()->close());
        // Lets any queued hide or close take effect before the check, so a deferred close would
        // show up here.
        QApplication::processEvents();
        stillRunning = a->isRunning() && a->window()->isVisible();
        press(a->window(), Qt::Key_Return, QStringLiteral("\r"));
    });
    // The alert was still up after the refused close, and Return then ended it with OK.
    EXPECT_TRUE(stillRunning);
    EXPECT_TRUE(r.returnValue);
}

TEST(AlertWindow, LongMessagesAreShownWholeAndNotInterpreted) {
    // The label shows plain text, so the <b> tags appear as written. Four copies wrap over several
    // lines, the button must sit below the label, and the window must reach at least 25 pixels
    // below the button's top.
    ZTAlertWindow* alert = ZTAlertWindow::defaultController();
    const QString longMessage = QStringLiteral("The file <b>/home/user/Movies/a very long folder name/and an even longer "
                                               "movie file name that goes on.mov</b> could not be read. ")
                                    .repeated(4);
    int messageHeight = 0, windowHeight = 0, buttonTop = 0;
    QString shown;
    runAlert(alert, QStringLiteral("Alert"), longMessage, [&](ZTAlertWindow* a) {
        messageHeight = a->messageField()->height();
        windowHeight = a->window()->height();
        buttonTop = a->okButton()->y();
        shown = a->messageField()->text();
        a->okButton()->click();
    });
    EXPECT_EQ(alert->messageField()->textFormat(), Qt::PlainText);
    EXPECT_EQ(shown, longMessage);
    EXPECT_GT(messageHeight, 60);
    EXPECT_GT(buttonTop, alert->messageField()->geometry().bottom());
    EXPECT_GT(windowHeight, buttonTop + 25);
}

// A heading that only names the program tells nothing: the message's first sentence takes
// its place and the rest explains it.
TEST(AlertTexts, TheProgramsNameGivesWayToTheFirstSentence) {
    // The third argument is the program's name. When the title equals it or is empty, the heading
    // becomes the message up to the first sentence end (". ", "? " or a line end) and the body
    // becomes the rest. A dot inside a word, as in "movie.v2.mov", ends no sentence, and a single
    // sentence leaves the body empty.
    struct Case {
        const char* title;
        const char* message;
        const char* heading;
        const char* body;
    };
    const Case cases[] = {
        {"Remove “A”?", "Its movies stay.", "Remove “A”?", "Its movies stay."},
        {"Marquetide", "The file is gone. Choose it again.", "The file is gone.", "Choose it again."},
        {"", "Saved? Not yet.", "Saved?", "Not yet."},
        {"Marquetide", "One sentence only.", "One sentence only.", ""},
        {"Marquetide", "These were left out:\na.mov — missing", "These were left out:", "a.mov — missing"},
        {"Marquetide", "movie.v2.mov could not be read", "movie.v2.mov could not be read", ""},
    };
    for (const Case& c : cases) {
        const auto t = ZTAlertWindow::alertTexts(QString::fromUtf8(c.title), QString::fromUtf8(c.message), QStringLiteral("Marquetide"));
        EXPECT_EQ(t.heading, QString::fromUtf8(c.heading)) << c.message;
        EXPECT_EQ(t.body, QString::fromUtf8(c.body)) << c.message;
    }
}

// An alert raised while another is on screen (a conversion that ends under the quit
// question) is shown in a window of its own: the first keeps its question, its buttons
// and its answer, and both end.
TEST(AlertWindow, AnAlertRaisedDuringAnotherLeavesTheFirstAsItWas) {
    // Asking for the default controller while the first alert runs yields a second controller with
    // its own window.
    ZTAlertWindow* first = ZTAlertWindow::defaultController();
    first->setShowCancel(true);
    QStringList nestedTexts;
    bool nestedCancelShown = true, nestedAnswer = false, nestedOwnWindow = false;
    QString firstMessageAfter;
    bool firstCancelShownAfter = false;
    const AlertRun outer = runAlert(first, QStringLiteral("Alert"), QStringLiteral("A movie is being converted. Quit anyway?"),
                                    [&](ZTAlertWindow* a) {
                                        ZTAlertWindow* second = ZTAlertWindow::defaultController();
                                        second->setShowCancel(false);
                                        // Queued before the nested run starts, so it fires inside
                                        // the second alert's modal loop.
                                        QTimer::singleShot(0, [&] {
                                            // The topmost modal widget is now the nested alert's
                                            // window.
                                            QWidget* shown = QApplication::activeModalWidget();
                                            nestedOwnWindow = shown && shown != a->window();
                                            // Without a modal widget nothing can be read, and
                                            // nestedOwnWindow is already false, so the test fails.
                                            if (!shown) return;
                                            for (QLabel* l : shown->findChildren<QLabel*>()) nestedTexts << l->text();
                                            for (ZTMButton* b : shown->findChildren<ZTMButton*>()) {
                                                if (b->tag() == 0) nestedCancelShown = b->isVisible();
                                            }
                                            // A separate pass clicks OK (tag 1) only after all
                                            // texts and Cancel's visibility have been read, since
                                            // the click ends the nested loop.
                                            for (ZTMButton* b : shown->findChildren<ZTMButton*>())
                                                if (b->tag() == 1) b->click();
                                        });
                                        second->runAlertWindow(QStringLiteral("Alert"),
                                                               QStringLiteral("The desktop could not open the movie."));
                                        nestedAnswer = second->returnValue();
                                        // Read after the nested run: the first alert must still
                                        // show its own question and its Cancel button.
                                        firstMessageAfter = a->messageField()->text();
                                        firstCancelShownAfter = a->cancelButton()->isVisible();
                                        // Cancel ends the outer loop, so the first alert answers
                                        // false.
                                        a->cancelButton()->click();
                                    });
    EXPECT_TRUE(nestedOwnWindow);
    EXPECT_TRUE(nestedTexts.join(QLatin1Char(' ')).contains(QStringLiteral("could not open"))) << nestedTexts.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(nestedCancelShown);
    EXPECT_TRUE(nestedAnswer);
    EXPECT_TRUE(firstMessageAfter.contains(QStringLiteral("Quit anyway?"))) << firstMessageAfter.toStdString();
    EXPECT_TRUE(firstCancelShownAfter);
    EXPECT_FALSE(outer.returnValue);
}

// A question asked in one call: its buttons as asked, defaults where no title is given,
// and the answer of the button that ended it.
TEST(AlertWindow, AQuestionShowsTheButtonsAskedAndAnswersWhichEndedIt) {
    // runQuestion builds and runs its controller in one call. The inspecting timer is therefore
    // queued beforehand, and it finds the running controller through defaultController().
    StringTable::setText(QStringLiteral("OK"), QStringLiteral("OK"));
    StringTable::setText(QStringLiteral("Cancel"), QStringLiteral("Cancel"));
    struct Case {
        const char* what;
        bool showCancel;
        const char* okTitle;
        const char* cancelTitle;
        bool clickOk;
        const char* shownOk;
        const char* shownCancel;
    };
    const Case cases[] = {
        {"named buttons, OK", true, "Quit", "Don't Quit", true, "Quit", "Don't Quit"},
        {"default buttons, Cancel", true, "", "", false, "OK", "Cancel"},
        {"OK named alone", true, "Replace", "", false, "Replace", "Cancel"},
        {"no Cancel", false, "", "", true, "OK", "Cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AlertRun seen;
        QTimer::singleShot(0, [&] {
            ZTAlertWindow* a = ZTAlertWindow::defaultController();
            EXPECT_TRUE(a->isRunning());
            seen.title = a->titleField()->text();
            seen.okTitle = a->okButton()->buttonTitle();
            seen.cancelTitle = a->cancelButton()->buttonTitle();
            seen.cancelVisible = a->cancelButton()->isVisible();
            (c.clickOk ? a->okButton() : a->cancelButton())->click();
        });
        // An empty title means the default one. In "OK named alone" only Cancel falls back, and a
        // hidden Cancel still carries its default title.
        const bool answer = ZTAlertWindow::runQuestion(QStringLiteral("Question"), QStringLiteral("Go on?"), c.showCancel,
                                                       QString::fromUtf8(c.okTitle), QString::fromUtf8(c.cancelTitle));
        EXPECT_EQ(answer, c.clickOk);
        EXPECT_EQ(seen.title, QStringLiteral("Question"));
        EXPECT_EQ(seen.okTitle, QString::fromUtf8(c.shownOk));
        EXPECT_EQ(seen.cancelTitle, QString::fromUtf8(c.shownCancel));
        EXPECT_EQ(seen.cancelVisible, c.showCancel);
    }
}

// A notice that names many files (movies handed over from a drive that does not answer)
// fits the screen it comes up on: its list scrolls to the last file, its OK button is on
// the screen, and Escape puts it away as OK does. A short one shows its message whole.
TEST(AlertWindow, ANoticeFitsTheScreenScrollsItsListAndEscapeClosesIt) {
    // Available geometry leaves out panels and docks; the frame and the OK button must fit inside
    // it.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char* what;
        int files;
        bool scrolls;
    } cases[] = {
        {"three files", 3, false},
        {"120 files", 120, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList lines;
        // Builds one line per file from the localized formats. 120 lines are more than a screen
        // holds, so that message needs scrolling.
        for (int i = 1; i <= c.files; ++i)
            lines << ZTLocalizedString("OpenFileReason").arg(QStringLiteral("Holiday film number %1.mkv").arg(i),
                                                             ZTLocalizedString("OpenFileNoAnswer"));
        const QString message = ZTLocalizedString("OpenFileIgnored").arg(lines.join(QLatin1Char('\n')));
        ZTAlertWindow* alert = ZTAlertWindow::defaultController();
        alert->setShowCancel(false);
        QRect window, ok;
        bool lastLineReached = false, scrolls = false;
        const AlertRun r = runAlert(alert, ZTLocalizedString("Alert"), message, [&](ZTAlertWindow* a) {
            window = a->window()->frameGeometry();
            ok = QRect(a->okButton()->mapToGlobal(QPoint(0, 0)), a->okButton()->size());
            // Scrolled to its end where it scrolls: the message's last line is then shown,
            // on the screen.
            auto* scroller = a->window()->findChild<QScrollArea*>();
            // Counts as scrolling only when a scroll area exists and its bar has range; for three
            // files it does not.
            scrolls = scroller && scroller->verticalScrollBar()->maximum() > 0;
            if (scrolls) scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
            // The label's bottom pixel row must be on the screen and, inside a scroll area, within
            // its viewport after scrolling to the end.
            const QPoint bottom(0, a->messageField()->height() - 1);
            lastLineReached = screen.contains(a->messageField()->mapToGlobal(bottom)) &&
                              (!scroller || scroller->viewport()->rect().contains(a->messageField()->mapTo(scroller->viewport(), bottom)));
            // The notice has no Cancel, so Escape ends it with OK.
            press(a->window(), Qt::Key_Escape, QStringLiteral("\x1b"));
        });
        EXPECT_TRUE(screen.contains(window)) << "window " << window.y() << "+" << window.height() << " on a screen of "
                                             << screen.height();
        EXPECT_TRUE(screen.contains(ok)) << "OK at " << ok.y() << " on a screen of " << screen.height();
        EXPECT_TRUE(lastLineReached);
        EXPECT_EQ(scrolls, c.scrolls);
        // section(..., 1) keeps everything after the first line end, because the message's first
        // line, ended by a line end, becomes the heading.
        EXPECT_EQ(r.message, message.section(QLatin1Char('\n'), 1));
        EXPECT_TRUE(r.returnValue) << "Escape answers the notice's only answer";
        EXPECT_FALSE(alert->window()->isVisible());
    }
}
