// The rows of the multiple-selection encoding list and the collection view they sit
// in: which rows can be set, the test read of the subtitle file in the chosen
// encoding, the detected character set named when it fails, and the selection.
#include "views/ZTCollectionView.h"
#include "app/content/ZTCollectionViewItem.h"

#include "platform/TextEncoding.h"
#include "utilities/ZTFunctions.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const char* kKoreanSami =
    "<SAMI><HEAD><STYLE><!-- .KRCC { Name:Korean; } --></STYLE></HEAD><BODY>\r\n"
    "<SYNC Start=1000><P Class=KRCC>나는 네가 무슨 말을 하려는지 모르겠어. 똠방각하\r\n"
    "<SYNC Start=2500><P Class=KRCC>우리는 지금 당장 여기서 나가야 해! 내 돈은 어디 있지?\r\n"
    "<SYNC Start=4000><P Class=KRCC>왜 항상 회사에 늦게 오는 거야? 사실대로 말하면 보내 줄게.\r\n"
    "<SYNC Start=6000><P Class=KRCC>&nbsp;\r\n</BODY></SAMI>\r\n";

class EncodingRowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZTCollectionViewItem::setAlertFunction([this](const QString&, const QString& message) { alerts << message; });
    }
    void TearDown() override { ZTCollectionViewItem::setAlertFunction({}); }

    QString file(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    Value record(const QString& movie, const QString& language = QString()) {
        Value r = Value::dict({{"MoviePath", dir.filePath(movie)}, {"ProjectPath", dir.filePath("p.mqprj")}});
        if (!language.isEmpty()) r.set("SubtitleLang", language);
        return r;
    }
    static int indexOf(QComboBox* box, const char* iana) { return box->findData(QString::fromLatin1(iana)); }
    static QString display(const char* iana) { return TextEncoding::findByName(iana, true)->displayName; }
    // The files beside the movie are asked about off the main thread: the row says what
    // it found once the answer is in.
    static bool answered(const ZTCollectionViewItem& row) {
        return QTest::qWaitFor([&row] { return !row.subtitleField()->text().isEmpty(); }, 20000);
    }

    QTemporaryDir dir;
    QStringList alerts;
};

TEST_F(EncodingRowTest, OnlyMoviesWithAnExternalFileAndNoProjectSubtitlesCanBeSet) {
    file("Film.mov", "");
    file("Film.srt", "1\n00:00:01,000 --> 00:00:02,000\nHi\n\n");
    file("Bare.mov", "");
    struct Case {
        const char* what;
        Value record;
        QString summary;
        bool enabled;
    };
    Value own = record("Film.mov");
    own.set("HasCaption", true);
    const Case cases[] = {
        {"external file", record("Film.mov"), ZTLocalizedString("AvailableExternalSubtitle").arg("srt"), true},
        {"project subtitles", own, ZTLocalizedString("AvailableMarquetdeSubtitle"), false},
        {"nothing beside it", record("Bare.mov"), ZTLocalizedString("SubtitleNotFound"), false},
    };
    for (const Case& c : cases) {
        ZTCollectionViewItem row{ZTItem(c.record)};
        ASSERT_TRUE(answered(row)) << c.what;
        EXPECT_EQ(row.subtitleField()->text(), c.summary) << c.what;
        EXPECT_EQ(row.languagePopup()->isEnabled(), c.enabled) << c.what;
        EXPECT_EQ(row.encodingPopup()->isEnabled(), c.enabled) << c.what;
        EXPECT_EQ(row.encodingPopup()->count(), 37) << c.what;
        EXPECT_EQ(row.fileNameField()->textFormat(), Qt::PlainText);
    }
}

TEST_F(EncodingRowTest, ChoosingAnEncodingTestReadsTheFile) {
    file("Korean.mov", "");
    file("Korean.smi", *TextEncoding::encode(QString::fromUtf8(kKoreanSami), "cp949"));
    // A second file under another case: the row reads the .smi, as playback does.
    file("Korean.SRT", "not a subtitle file at all");
    ZTItem item(record("Korean.mov", "Korean"));
    item.setEncodingType("windows-1251");
    ZTCollectionViewItem row(item);
    ASSERT_TRUE(answered(row));
    EXPECT_EQ(row.languagePopup()->currentText(), "Korean");
    EXPECT_EQ(row.encodingPopup()->currentText(), display("windows-1251"));

    // UTF-8 is wrong: the detector's set is named as the menu names it, nothing is
    // stored, and the pop-up goes back.
    row.changeEncodingAction(indexOf(row.encodingPopup(), "UTF-8"));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0], ZTLocalizedString("SubtitleConvertingErr").arg(display("cp949")));
    EXPECT_EQ(item.encodingType(), "windows-1251");
    EXPECT_EQ(row.encodingPopup()->currentText(), display("windows-1251"));

    // The Windows Korean table reads it (with its UHC-only syllables): stored, silently.
    row.changeEncodingAction(indexOf(row.encodingPopup(), "cp949"));
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_EQ(item.encodingType(), "cp949");
}

TEST_F(EncodingRowTest, NoLanguageOrNoCueIsRefused) {
    file("Plain.mov", "");
    file("Plain.srt", "Just some words without a single cue number line.\nAnd more words.\n");
    ZTItem noLanguage(record("Plain.mov"));
    noLanguage.setEncodingType("windows-1251");
    {
        ZTCollectionViewItem row(noLanguage);
        ASSERT_TRUE(answered(row));
        row.changeEncodingAction(indexOf(row.encodingPopup(), "UTF-8"));
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_EQ(alerts[0], ZTLocalizedString("SubtitleAddLangFirstMsg"));
        EXPECT_EQ(row.encodingPopup()->currentText(), display("windows-1251"));
    }
    // Decodes but holds no cue: the detector alert, the stored encoding stays.
    ZTItem item(record("Plain.mov", "English"));
    item.setEncodingType("windows-1251");
    ZTCollectionViewItem row(item);
    ASSERT_TRUE(answered(row));
    row.changeEncodingAction(indexOf(row.encodingPopup(), "UTF-8"));
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_EQ(alerts[1], ZTLocalizedString("SubtitleConvertingErr").arg(display("UTF-8")));
    EXPECT_EQ(item.encodingType(), "windows-1251");
    // The language pop-up writes the record.
    row.languagePopup()->setCurrentIndex(row.languagePopup()->findText("French"));
    row.changeLanguageAction();
    EXPECT_EQ(item.language(), "French");
}

TEST(CollectionView, RowsSelectByClickAndKeys) {
    ZTCollectionView view;
    view.resize(400, 300);
    int changes = 0;
    QObject::connect(&view, &ZTCollectionView::selectionChanged, [&] { ++changes; });
    std::vector<CollectionItemView*> rows;
    for (int i = 0; i < 5; ++i) {
        auto* row = new CollectionItemView;
        row->setMinimumHeight(40);
        rows.push_back(row);
    }
    view.setItems(rows);
    view.show();
    ASSERT_EQ(view.count(), 5);
    QTest::mouseClick(rows[1], Qt::LeftButton);
    EXPECT_EQ(view.selectionIndexes(), (std::vector<int>{1}));
    QTest::mouseClick(rows[3], Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(view.selectionIndexes(), (std::vector<int>{1, 2, 3}));
    QTest::mouseClick(rows[2], Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(view.selectionIndexes(), (std::vector<int>{1, 3}));
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.selectionIndexes(), (std::vector<int>{4}));
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.selectionIndexes(), (std::vector<int>{4}));
    EXPECT_TRUE(rows[4]->isSelected());
    EXPECT_FALSE(rows[1]->isSelected());
    EXPECT_EQ(changes, 4);
    view.setAllowsMultipleSelection(false);
    QTest::mouseClick(rows[0], Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(view.selectionIndexes(), (std::vector<int>{0}));
    view.clear();
    EXPECT_EQ(view.count(), 0);
}

}  // namespace

// A row fits a narrow pane: the pop-ups with the longest names do not widen it past
// the pane, and they share the width the row has.
TEST_F(EncodingRowTest, RowFitsANarrowPane) {
    file("Film.mov", "");
    file("Film.srt", "1\n00:00:01,000 --> 00:00:02,000\nHi\n\n");
    ZTCollectionViewItem row{ZTItem(record("Film.mov"))};
    ASSERT_TRUE(answered(row));
    EXPECT_LE(row.minimumSizeHint().width(), 400);
    row.resize(420, row.sizeHint().height());
    row.show();
    QCoreApplication::processEvents();
    const QRect encoding = row.encodingPopup()->geometry();
    EXPECT_LE(row.encodingPopup()->mapTo(&row, QPoint(encoding.width(), 0)).x(), 420);
    EXPECT_GT(encoding.width(), 60);
}
