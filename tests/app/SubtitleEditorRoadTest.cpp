// The subtitle editor reached the way a user reaches it: a movie's project is opened
// from the content pane, its subtitle tab opens the editor on the
// project's subtitles, an entry's text is edited and saved, and the movie draws the
// new text when it plays over that entry.
#include "tests/app/ProjectPaneFixture.h"

#include "tests/support/MovieFixtures.h"
#include "subtitles/editor/SubtitleController.h"
#include "subtitles/editor/SubtitleEditing.h"
#include "subtitles/SubtitleStore.h"
#include "views/ZTAlertWindow.h"
#include "utilities/ZTFunctions.h"
#include "controls/ZTMButton.h"
#include "subtitles/ZTSubtitleDisplayView.h"

#include <QFile>
#include <QLabel>
#include <QTableView>
#include <QTimer>

#include <QPlainTextEdit>

TEST_F(ProjectPaneTest, AnEntryEditedInTheSubtitleEditorIsDrawnWhenTheMoviePlays) {
    openLibrary({{"M1", MovieFixtures::movMovie()}},
                Value::dict({{"M1", Value::dict({{"HasCaption", Value(true)}, {"SubtitleLang", Value("English")}})}}));
    MovieProjectViewController* c = openProject(QStringLiteral("M1"));
    ASSERT_NE(c, nullptr);
    // The project's English subtitles, in the movie's own time scale: one line over
    // frames 20 to 40 (0.8 s to 1.6 s at 25 fps).
    const QString folder = c->projectFolder();
    const SubtitleEditing::FrameClock clock{c->movieView()->fps(), c->movieView()->currentTime().scale};
    ASSERT_TRUE(clock.isValid());
    Value store = Value::dict();
    store.set("20", Value::dict({{"startTime", Value::integer(20)}, {"startTimeValue", Value::integer(clock.timeAt(20))},
                                 {"endTime", Value::integer(40)}, {"endTimeValue", Value::integer(clock.timeAt(40))},
                                 {"rating", Value(0)}, {"content", Value("Before")}}));
    ASSERT_TRUE(SubtitleStore::writeFile(SubtitleStore::storePath(folder, "English"), store));

    // The subtitle tab opens the editor.
    auto* subtitleTab = pane->openPane()->view()->findChild<QAbstractButton*>(QStringLiteral("mSubtitleTabBtn"));
    ASSERT_NE(subtitleTab, nullptr);
    subtitleTab->click();
    SubtitleController* editor = SubtitleController::existingController();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    ASSERT_EQ(editor->subtitleArray().size(), 1u);
    EXPECT_EQ(editor->subtitleLanguage(), "English");
    EXPECT_EQ(editor->formatedTimeCode(editor->subtitleArray().at(0)["startTimeValue"].toInt64(), true), "00:00:00:20");

    // Double-click the line, type, Save.
    editor->selectRow(0);
    emit editor->tableView()->doubleClicked(editor->tableView()->model()->index(0, 0));
    ASSERT_EQ(editor->currentPane(), 1);
    editor->textView()->setPlainText("After the edit");
    editor->saveChangesSubtitleAction(1);
    SubtitleStore::waitForWriter();
    ASSERT_TRUE(waitFor([&] { return editor->currentPane() == 0; }));
    EXPECT_EQ(SubtitleStore::read(folder, "English").store["20"]["content"].toString(), "After the edit");

    // The movie plays over the line and draws the new text.
    ASSERT_TRUE(waitMove(c->movieView(), [&] { c->movieView()->moveToPlayedFrame(c->movieView()->timeWithFrame(30)); }));
    ASSERT_NE(c->movieView()->subtitleDisplayView(), nullptr);
    EXPECT_EQ(c->movieView()->subtitleDisplayView()->displayString(), "After the edit");

    editor->close();
    QApplication::processEvents();
    EXPECT_EQ(SubtitleController::existingController(), nullptr);
}

TEST_F(ProjectPaneTest, LoadingTheFileBesideTheMovieAsksLoadOrContinueFirst) {
    const QString movie = home.file(QStringLiteral("Film.mov"));
    ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), movie));
    openLibrary({{"M1", movie}},
                Value::dict({{"M1", Value::dict({{"HasCaption", Value(true)}, {"SubtitleLang", Value("English")}})}}));
    MovieProjectViewController* c = openProject(QStringLiteral("M1"));
    ASSERT_NE(c, nullptr);
    Value store = Value::dict();
    store.set("20", Value::dict({{"startTime", Value::integer(20)}, {"endTime", Value::integer(40)},
                                 {"rating", Value(0)}, {"content", Value("Kept")}}));
    ASSERT_TRUE(SubtitleStore::writeFile(SubtitleStore::storePath(c->projectFolder(), "English"), store));
    pane->openPane()->view()->findChild<QAbstractButton*>(QStringLiteral("mSubtitleTabBtn"))->click();
    SubtitleController* editor = SubtitleController::existingController();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());

    // The real alert runs; only the file panel is replaced.
    int panels = 0;
    c->setEnvironment({nullptr, [&](const QString&, const QString&, QString*) {
                           ++panels;
                           return QString();
                       }});
    struct Case {
        bool load;
        int panels;
    };
    const Case cases[] = {{false, 0}, {true, 1}};
    for (const Case& k : cases) {
        QStringList seen;
        QTimer::singleShot(0, [&] {
            ZTAlertWindow* alert = ZTAlertWindow::defaultController();
            ASSERT_TRUE(alert->isRunning());
            seen << alert->titleField()->text() + QLatin1Char(' ') + alert->messageField()->text()
                 << alert->okButton()->buttonTitle() << alert->cancelButton()->buttonTitle();
            seen << (alert->cancelButton()->isVisible() ? "cancel shown" : "cancel hidden");
            (k.load ? alert->okButton() : alert->cancelButton())->click();
        });
        panels = 0;
        editor->loadSubtitleFileAction();
        EXPECT_EQ(seen, QStringList({ZTLocalizedString("LoadExternalSubtitle"), ZTLocalizedString("Load"),
                                     ZTLocalizedString("Continue"), "cancel shown"}))
            << k.load;
        // Continue keeps the subtitles and opens no panel; Load goes on to the panel.
        EXPECT_EQ(panels, k.panels) << k.load;
        EXPECT_EQ(SubtitleStore::read(c->projectFolder(), "English").store["20"]["content"].toString(), "Kept");
    }

    // With a subtitle file beside the movie and lines in the language, the question is
    // whether to replace those lines; after OK there the panel opens without asking again.
    QFile beside(home.file(QStringLiteral("Film.srt")));
    ASSERT_TRUE(beside.open(QIODevice::WriteOnly));
    beside.write("1\n00:00:01,000 --> 00:00:02,000\nHello\n");
    beside.close();
    QStringList messages;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        ZTAlertWindow* alert = ZTAlertWindow::defaultController();
        if (!alert->isRunning()) return;
        messages << alert->titleField()->text() + QLatin1Char(' ') + alert->messageField()->text();
        alert->okButton()->click();
    });
    answer.start(0);
    panels = 0;
    editor->loadSubtitleFileAction();
    answer.stop();
    EXPECT_EQ(messages, QStringList({ZTLocalizedString("SubtitlesLoadCaution").arg("English")}))
        << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(panels, 1);
    editor->close();
    QApplication::processEvents();
}
