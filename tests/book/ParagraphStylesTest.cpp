/*
 * Tests of the paragraph styles file and the controller that edits it. The fixture points the
 * archive path at a temporary Library folder and writes the default styles there. It also counts
 * every styles-updated notice, so each test can check both what ends up on disk and how many
 * notices were posted. Tests drive the controller's sheet the way a user would: they select rows,
 * type into fields and close the sheet, then read the file back.
 */
#include "book/ParagraphController.h"
#include "book/ParagraphStyles.h"

#include "platform/NotificationCenter.h"
#include "platform/Plist.h"
#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "utilities/ZTDefaultLists.h"
#include "utilities/ZTFunctions.h"
#include "controls/ZTMButton.h"
#include "views/ZTProTableView.h"
#include "utilities/SettingsKeys.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ParagraphStylesTest : public ::testing::Test {
protected:
    // The archive path is set before ZTCurrentParagraphStylesPath() is called, because the styles
    // file lives under that path; the last test shows that changing it moves where save and load
    // go.
    void SetUp() override {
        QDir().mkpath(home.file("Library"));
        UserDefaults::standard().reload();
        UserDefaults::standard().setString(SettingsKey::ArchivePath, home.file("Library"));
        ASSERT_TRUE(Plist::writeFile(ZTCurrentParagraphStylesPath(),
                                     Value::dict({{"styles", ZTBookDefaultParagraphStyles()}})));
        // The token is kept so TearDown can remove this observer; the lambda captures this, so a
        // leftover observer would point at a destroyed fixture.
        token = NotificationCenter::defaultCenter().addObserver(
            this, ParagraphStyles::kUpdatedNotification, [this](const Notification&) { ++updates; });
    }
    void TearDown() override {
        NotificationCenter::defaultCenter().removeObserver(token);
        // The shared controller is deleted so the next test's sharedController() builds a new one
        // from its own freshly written file. The hasSharedController check avoids creating one
        // only to delete it.
        if (ParagraphController::hasSharedController())
            delete ParagraphController::sharedController();
    }
    // Reads the "styles" array back from disk, so assertions see what was written rather than the
    // controller's memory.
    Value stored() { return Plist::readFile(ZTCurrentParagraphStylesPath()).value["styles"]; }
    void select(ParagraphController* c, int row) {
        c->tableView()->setCurrentIndex(c->tableView()->model()->index(row, 0));
    }
    // The field is cleared and then typed into key by key, so the controller sees real edits and
    // can correct the text as it goes.
    void type(QLineEdit* field, const QString& text) {
        field->clear();
        QTest::keyClicks(field, text);
    }

    TempHome home;
    int token = 0;
    int updates = 0;
};

TEST_F(ParagraphStylesTest, SizeFieldCorrectsWhatIsTyped) {
    const struct {
        const char* typed;
        const char* shown;
    } rows[] = {{"300", "288"}, {"0", "1"}, {"12a", "12"}, {"a", "1"}, {"", "1"}, {"288", "288"},
                {"14", "14"},   {"1x2", "1"}, {"99999999999999999999", "288"}};
    for (const auto& row : rows)
        EXPECT_EQ(ParagraphStyles::correctedSizeText(row.typed), row.shown) << row.typed;

    ParagraphController* c = ParagraphController::sharedController();
    c->addParagraphAction();
    type(c->sizeField(), "300");
    EXPECT_EQ(c->sizeField()->text(), "288");
    type(c->sizeField(), "2x");
    EXPECT_EQ(c->sizeField()->text(), "2");
}

TEST_F(ParagraphStylesTest, AddingEditingAndRemovingAUserStyleRewritesTheFile) {
    ParagraphController* c = ParagraphController::sharedController();
    // The eight entries are the built-in defaults written in SetUp.
    EXPECT_EQ(c->fontArray().size(), 8u);
    EXPECT_EQ(c->window()->windowTitle(), ZTLocalizedString("ParagraphStyles"));
    // Built-in styles can be neither edited nor removed.
    for (int row : {0, 7}) {
        select(c, row);
        EXPECT_FALSE(c->editButton()->isEnabled());
        EXPECT_FALSE(c->removeButton()->isEnabled());
        c->editParagraphAction();
        EXPECT_FALSE(c->sheet()->isVisible());
    }
    // The font popup lists no font whose name starts with a dot.
    for (int i = 0; i < c->fontPopup()->count(); ++i)
        EXPECT_FALSE(c->fontPopup()->itemText(i).startsWith('.'));

    // OK with an empty name is Cancel.
    c->addParagraphAction();
    EXPECT_FALSE(c->okButton()->isEnabled());
    // closeSheetAction(1) is the same path that commits the edit further down. With an empty name
    // it adds nothing and posts no notice.
    c->closeSheetAction(1);
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(c->fontArray().size(), 8u);

    c->addParagraphAction();
    type(c->nameField(), "Quote");
    EXPECT_TRUE(c->okButton()->isEnabled());
    c->fontPopup()->setCurrentIndex(0);
    const QString font = c->fontPopup()->currentText();
    type(c->sizeField(), "14");
    // Clicking OK saves at once: one notice is posted and the new style is appended as the ninth
    // entry.
    QTest::mouseClick(c->okButton(), Qt::LeftButton);
    EXPECT_EQ(updates, 1);
    ASSERT_EQ(stored().size(), 9u);
    const Value added = stored().at(8);
    EXPECT_EQ(added["Title"].toString(), "Quote");
    EXPECT_EQ(added["fontName"].toString(), font);
    // A user style stores its size as the string "14", while built-in sizes stay reals. Only user
    // entries carry the "user" key.
    EXPECT_TRUE(added["fontSize"].isString());
    EXPECT_EQ(added["fontSize"].toString(), "14");
    EXPECT_TRUE(added["user"].toBool());
    EXPECT_TRUE(stored().at(0)["fontSize"].isReal());
    EXPECT_FALSE(stored().at(0).contains("user"));
    // After closing, the sheet is reset, so the size field is back to the default 12.
    EXPECT_EQ(c->sizeField()->text(), "12");  // the sheet starts afresh

    select(c, 8);
    EXPECT_TRUE(c->editButton()->isEnabled());
    // Editing a user style fills the sheet from the selected entry and switches it to edit mode
    // with its own title.
    c->editParagraphAction();
    EXPECT_TRUE(c->isEditingMode());
    EXPECT_EQ(c->sheetTitleField()->text(), ZTLocalizedString("EditParagraphStyle"));
    EXPECT_EQ(c->nameField()->text(), "Quote");
    EXPECT_EQ(c->sizeField()->text(), "14");
    type(c->nameField(), "Pull quote");
    // The renamed style replaces entry 8 in place, so the count stays nine.
    c->closeSheetAction(1);
    EXPECT_EQ(stored().size(), 9u);
    EXPECT_EQ(stored().at(8)["Title"].toString(), "Pull quote");
    EXPECT_FALSE(c->isEditingMode());

    bool asked = false;
    // confirmRemoval stands in for the confirmation prompt. The comma expression records that it
    // was asked and then answers no, so the style stays.
    c->confirmRemoval = [&] { return asked = true, false; };
    select(c, 8);
    c->deleteParagraphAction();
    EXPECT_TRUE(asked);
    EXPECT_EQ(stored().size(), 9u);
    c->confirmRemoval = [] { return true; };
    c->deleteParagraphAction();
    EXPECT_EQ(stored().size(), 8u);
    // Three notices: the add, the rename and the accepted removal. The refused removal posts none.
    EXPECT_EQ(updates, 3);
}

TEST_F(ParagraphStylesTest, AFailedWriteKeepsTheFileAndPostsNothing) {
    QString error;
    const QString dir = home.file("Library");
    UserDefaults::standard().setString(SettingsKey::ArchivePath, home.file("Library/missing/deeper"));
    // A plain file named "missing" sits where the folder should be, so "missing/deeper" cannot be
    // created and the save must fail with an error message.
    QFile(home.file("Library/missing")).open(QIODevice::WriteOnly);  // a file where the folder should be
    EXPECT_FALSE(ParagraphStyles::save(ZTBookDefaultParagraphStyles(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(updates, 0);
    // A missing file reads as an empty list.
    EXPECT_EQ(ParagraphStyles::load().size(), 0u);
    EXPECT_TRUE(ParagraphStyles::load().isArray());
    UserDefaults::standard().setString(SettingsKey::ArchivePath, dir);
    EXPECT_EQ(ParagraphStyles::load().size(), 8u);
}

}  // namespace
