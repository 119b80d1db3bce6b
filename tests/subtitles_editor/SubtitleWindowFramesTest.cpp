// The subtitle windows wear the program's own frame: the print window a full one, the
// editor's language sheets the sheet's ground alone.
#include "tests/subtitles_editor/SubtitleEditorFixture.h"
#include "subtitles/editor/SubtitlePrintController.h"
#include "controls/ZTProWindowButton.h"
#include "views/ZTWindowFrame.h"

TEST(SubtitleWindowFrames, PrintWindowAndLanguageSheets) {
    EditorTest::Fixture f;
    for (QWidget* sheet : {f.editor->addLanguageSheet(), f.editor->deleteLanguageSheet()}) {
        ASSERT_NE(sheet, nullptr);
        const ZTWindowFrame* frame = ZTWindowFrame::of(sheet);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->style(), ZTWindowFrame::SheetStyle);
        EXPECT_EQ(frame->titleBar(), nullptr);
        EXPECT_TRUE(sheet->windowFlags() & Qt::FramelessWindowHint);
    }
    SubtitlePrintController* print = SubtitlePrintController::sharedController();
    ZTWindowFrame* frame = ZTWindowFrame::of(print);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->style(), ZTWindowFrame::WindowStyle);
    print->show();
    ASSERT_TRUE(frame->titleBar()->isVisible());
    frame->button(ZTWindowFrame::CloseButton)->click();
    EXPECT_FALSE(print->isVisible());
}
