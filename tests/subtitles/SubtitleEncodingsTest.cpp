// Subtitle files in the encodings people's files come in: each made from one UTF-8
// master, read in the encoding the user would pick from the menu, and detected when
// the pick is wrong.
#include "platform/CharsetDetection.h"
#include "tests/subtitles/SubtitleFiles.h"
#include "subtitles/ZTSubTitle.h"

#include "platform/TextEncoding.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Sample {
    const char* language;
    const char* menuName;  // IANA name of the menu entry the file is written in
    std::vector<const char*> lines;
};

// Dialogue lines as films have them; long enough for the detector to have a fair go.
const Sample kSamples[] = {
    {"Russian", "windows-1251",
     {"Я не знаю, что ты хочешь сказать.", "Мы должны уйти отсюда прямо сейчас!", "Где мои деньги? Это стоит 100 €.",
      "«Ёлка» — это не просто дерево, понимаешь?", "Почему ты всегда опаздываешь на работу?",
      "Скажи мне правду, и я тебя отпущу."}},
    {"Polish", "windows-1250",
     {"Zażółć gęślą jaźń.", "Nie wiem, co powiedzieć. Musimy stąd wyjść natychmiast!",
      "Gdzie są moje pieniądze? To kosztuje 100 €.", "Dlaczego zawsze się spóźniasz do pracy?",
      "Powiedz mi prawdę, a cię puszczę.", "Źle się czuję, chyba zostanę w łóżku."}},
    {"French", "ISO-8859-1",
     {"« Où est l’hôtel ? » — Ça coûte 100 € ; c’est très cher.", "Je ne sais pas pourquoi il a décidé de partir.",
      "Nous devons quitter cet endroit immédiatement !", "Où est mon argent ? Dis-moi la vérité…",
      "Pourquoi es-tu toujours en retard au travail ?", "C’est la dernière fois que je te le répète."}},
    {"Japanese", "Shift_JIS",
     {"私はあなたが何を言いたいのか分かりません。", "今すぐここから出なければならない！", "私のお金はどこ？",
      "どうしていつも仕事に遅れるの？", "本当のことを言えば、行かせてあげる。", "これが最後のチャンスだ。"}},
    {"Chinese (Simplified)", "GB_2312-80",
     {"我不知道你想说什么。", "我们必须马上离开这里！", "我的钱在哪里？这个要一百块钱。", "你为什么总是上班迟到？",
      "告诉我真相，我就放你走。", "这是最后一次机会了。"}},
    {"Chinese (Traditional)", "Big5",
     {"我不知道你想說什麼。", "我們必須馬上離開這裡！", "我的錢在哪裡？這個要一百歐元 €。", "你為什麼總是上班遲到？",
      "告訴我真相，我就放你走。", "這是最後一次機會了。"}},
    {"Korean", "cp949",
     {"나는 네가 무슨 말을 하려는지 모르겠어.", "우리는 지금 당장 여기서 나가야 해!", "내 돈은 어디 있지? 똠방각하.",
      "왜 항상 회사에 늦게 오는 거야?", "사실대로 말하면 보내 줄게.", "이게 마지막 기회야. 똠똠."}},
    {"Thai", "cp874",
     {"ฉันไม่รู้ว่าคุณต้องการจะพูดอะไร…", "“เราต้องออกไปจากที่นี่เดี๋ยวนี้”", "เงินของฉันอยู่ที่ไหน ราคา 100 €",
      "ทำไมคุณถึงมาทำงานสายเสมอ", "บอกความจริงมา แล้วฉันจะปล่อยคุณไป", "นี่เป็นโอกาสสุดท้ายแล้ว"}},
};

QString srtMaster(const Sample& s) {
    QString text;
    int n = 0;
    for (const char* line : s.lines) {
        ++n;
        text += QStringLiteral("%1\r\n00:00:%2,000 --> 00:00:%3,500\r\n%4\r\n\r\n")
                    .arg(QString::number(n), QString::number(n * 2).rightJustified(2, u'0'),
                         QString::number(n * 2 + 1).rightJustified(2, u'0'), QString::fromUtf8(line));
    }
    return text;
}

QString samiMaster(const Sample& s) {
    QString text = QStringLiteral("<SAMI>\r\n<HEAD>\r\n<STYLE TYPE=\"text/css\">\r\n<!--\r\n.XXCC { Name:Sub; }\r\n-->\r\n"
                                  "</STYLE>\r\n</HEAD>\r\n<BODY>\r\n");
    int n = 0;
    for (const char* line : s.lines) {
        ++n;
        text += QStringLiteral("<SYNC Start=%1><P Class=XXCC>%2<br>%2\r\n")
                    .arg(QString::number(n * 1000), QString::fromUtf8(line));
    }
    text += QStringLiteral("<SYNC Start=%1><P Class=XXCC>&nbsp;\r\n</BODY>\r\n</SAMI>\r\n").arg(n * 1000 + 1000);
    return text;
}

class SubtitleEncodingsTest : public ::testing::TestWithParam<Sample> {
protected:
    QTemporaryDir dir;
};

TEST_P(SubtitleEncodingsTest, ReadInTheMenuEncodingAndDetectedWhenTheChoiceIsWrong) {
    const Sample& s = GetParam();
    const TextEncoding::Entry* entry = TextEncoding::findByName(QString::fromLatin1(s.menuName), true);
    ASSERT_NE(entry, nullptr);
    for (const bool sami : {false, true}) {
        const QString master = sami ? samiMaster(s) : srtMaster(s);
        const QByteArray bytes = SubtitleFiles::encoded(master, QString::fromLatin1(s.menuName));
        ASSERT_FALSE(bytes.isEmpty()) << s.language << ": the master has no form in " << s.menuName;
        const QString path = SubtitleFiles::write(dir, sami ? "movie.smi" : "movie.srt", bytes);

        // The file reads in its own menu encoding, exactly as the UTF-8 master does.
        const QString utf8Path = SubtitleFiles::write(dir, sami ? "master.smi" : "master.srt", master.toUtf8());
        const Value want = ZTSubTitle(utf8Path, QStringLiteral("UTF-8")).subTitleItems();
        ASSERT_EQ(want.size(), s.lines.size()) << s.language;
        EXPECT_EQ(ZTSubTitle(path, QString::fromLatin1(s.menuName)).subTitleItems(), want) << s.language;
        // ... and by its number, as older records name it.
        EXPECT_EQ(ZTSubTitle(path, entry->nsEncoding).subTitleItems(), want) << s.language;
        // Read as UTF-8 (the wrong choice) nothing comes out: the bytes are invalid there.
        EXPECT_TRUE(ZTSubTitle(path, QStringLiteral("UTF-8")).subTitleItems().isEmpty()) << s.language;

        // The detector names a character set that one of the menu's entries reads, and
        // read in that entry the file gives the same subtitles.
        const std::optional<QString> detected = CharsetDetection::detectFile(path);
        ASSERT_TRUE(detected.has_value()) << s.language;
        const TextEncoding::Entry* chosen = CharsetDetection::menuEntryForCharset(*detected);
        ASSERT_NE(chosen, nullptr) << s.language << ": detected " << detected->toStdString();
        EXPECT_EQ(ZTSubTitle(path, QString::fromLatin1(chosen->ianaName)).subTitleItems(), want)
            << s.language << ": detected " << detected->toStdString() << ", menu " << chosen->ianaName;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, SubtitleEncodingsTest, ::testing::ValuesIn(kSamples),
                         [](const ::testing::TestParamInfo<Sample>& info) {
                             std::string name = info.param.language;
                             std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
                             return name;
                         });

// Short files in single-byte code pages, which the detectors often can't name (or
// name wrongly): read as UTF-8 they give nothing; the reader's chain (detectors,
// then the user's default) always finds an encoding that gives every cue at its
// time, and the right text wherever a detector or the user's default is right.
TEST(SubtitleEncodingFallback, ShortLegacyFilesNeverReadAsEmpty) {
    struct Case {
        const char* encoding;  // the file's own
        std::vector<const char*> lines;
    };
    const Case cases[] = {
        {"windows-1250", {"Zażółć gęślą jaźń."}},
        {"windows-1250", {"Gdzie jesteś? Zażółć gęślą jaźń.", "Nie wiem, co robić."}},
        {"windows-1251", {"Где ты?"}},
        {"windows-1251", {"Где ты? Я не знаю.", "Пойдём домой."}},
        {"windows-1253", {"Πού είσαι;"}},
        {"windows-1253", {"Πού είσαι; Δεν ξέρω.", "Πάμε σπίτι."}},
        {"windows-1255", {"איפה אתה?"}},
        {"windows-1255", {"איפה אתה? אני לא יודע.", "בוא נלך הביתה."}},
        {"windows-1256", {"أين أنت؟"}},
        {"windows-1256", {"أين أنت؟ لا أعرف.", "لنذهب إلى البيت."}},
        {"TIS-620", {"คุณอยู่ที่ไหน"}},
        {"TIS-620", {"คุณอยู่ที่ไหน ฉันไม่รู้", "กลับบ้านกันเถอะ"}},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const Case& c : cases) {
        QString master;
        int cue = 0;
        for (const char* line : c.lines) {
            ++cue;
            master += QStringLiteral("%1\r\n00:00:0%2,000 --> 00:00:0%3,500\r\n%4\r\n\r\n")
                          .arg(QString::number(cue), QString::number(cue * 2), QString::number(cue * 2 + 1), QString::fromUtf8(line));
        }
        const std::string what = std::string(c.encoding) + " " + std::to_string(c.lines.size()) + " line(s)";
        const QString utf8 = SubtitleFiles::write(dir, QStringLiteral("m%1.srt").arg(++n), master.toUtf8());
        const Value want = ZTSubTitle(utf8, QStringLiteral("UTF-8")).subTitleItems();
        ASSERT_EQ(want.size(), c.lines.size()) << what;
        // The file in its code page, made by ICU.
        const QByteArray bytes = SubtitleFiles::encoded(master, QString::fromLatin1(c.encoding));
        ASSERT_FALSE(bytes.isEmpty()) << what;
        const QString path = SubtitleFiles::write(dir, QStringLiteral("f%1.srt").arg(n), bytes);
        EXPECT_TRUE(ZTSubTitle(path, QStringLiteral("UTF-8")).subTitleItems().isEmpty()) << what;
        EXPECT_TRUE(CharsetDetection::detect(bytes).has_value()) << what << ": no detector names anything";

        // With UTF-8 as the user's default too, something still reads every cue.
        const std::optional<QString> found = ZTSubTitle::readableEncoding(path, QStringLiteral("UTF-8"), QStringLiteral("UTF-8"));
        ASSERT_TRUE(found.has_value()) << what;
        const Value got = ZTSubTitle(path, *found).subTitleItems();
        ASSERT_EQ(got.size(), want.size()) << what << " in " << found->toStdString();
        for (size_t i = 0; i < want.size(); ++i) {
            const QString key = QString::number(i);
            EXPECT_EQ(got[key]["startTime"], want[key]["startTime"]) << what;
            EXPECT_EQ(got[key]["endTime"], want[key]["endTime"]) << what;
        }
        // With the file's own code page as the user's default, the text is right
        // unless a detector was sure of a wrong one.
        const std::optional<QString> withDefault = ZTSubTitle::readableEncoding(path, QStringLiteral("UTF-8"), QString::fromLatin1(c.encoding));
        ASSERT_TRUE(withDefault.has_value()) << what;
        const Value read = ZTSubTitle(path, *withDefault).subTitleItems();
        if (c.lines.size() > 1) {
            EXPECT_EQ(read, want) << what << " read in " << withDefault->toStdString();
        }
        // A choice that reads is kept as it is.
        EXPECT_EQ(ZTSubTitle::readableEncoding(path, QString::fromLatin1(c.encoding), QStringLiteral("UTF-8")),
                  std::optional<QString>(QString::fromLatin1(c.encoding)))
            << what;
    }
    // A file of no cue in any encoding has none.
    const QString none = SubtitleFiles::write(dir, QStringLiteral("none.srt"), QByteArray("nothing to read here\r\n"));
    EXPECT_FALSE(ZTSubTitle::readableEncoding(none, QStringLiteral("UTF-8"), QStringLiteral("windows-1251")).has_value());
}

TEST(CharsetDetection, AliasesMapToConvertersAndMenuTitles) {
    struct Case {
        const char* detected;
        const char* converter;
        const char* menu;  // nullptr: the menu has no entry
    };
    const Case cases[] = {
        {"UHC", "windows-949", "cp949"},        {"EUC-KR", "windows-949", "cp949"},
        {"TIS-620", "windows-874", "cp874"},    {"ASCII", "UTF-8", "UTF-8"},
        {"WINDOWS-1252", "WINDOWS-1252", "ISO-8859-1"}, {"ISO-8859-1", "windows-1252", "ISO-8859-1"},
        {"SHIFT_JIS", "SHIFT_JIS", "Shift_JIS"}, {"BIG5", "BIG5", "Big5"},
        {"GB18030", "GB18030", "GB18030"},      {"WINDOWS-1251", "WINDOWS-1251", "windows-1251"},
        {"UTF-16LE", "UTF-16LE", "UTF-16"},     {"MAC-CYRILLIC", "x-mac-cyrillic", "x-mac-cyrillic"},
        {"IBM866", "IBM866", nullptr},          {"VISCII", "VISCII", nullptr},
        {"X-ISO-10646-UCS-4-3412", "X-ISO-10646-UCS-4-3412", nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CharsetDetection::converterNameForCharset(c.detected), QString::fromLatin1(c.converter)) << c.detected;
        const TextEncoding::Entry* e = CharsetDetection::menuEntryForCharset(c.detected);
        if (c.menu) {
            ASSERT_NE(e, nullptr) << c.detected;
            EXPECT_STREQ(e->ianaName, c.menu) << c.detected;
        } else {
            EXPECT_EQ(e, nullptr) << c.detected;
        }
    }
    EXPECT_FALSE(CharsetDetection::detect(QByteArray()).has_value());
}

TEST(TextEncodingTable, EveryMenuEntryHasAConverter) {
    for (const TextEncoding::Entry& e : TextEncoding::subtitleEncodings())
        EXPECT_TRUE(TextEncoding::isSupported(QString::fromLatin1(e.ianaName))) << e.ianaName;
    // Outside the table, a name the converters know still decodes; Cocoa numbers of
    // those encodings reach it too.
    EXPECT_EQ(TextEncoding::nameForNSEncoding(12), QStringLiteral("windows-1252"));
    EXPECT_EQ(TextEncoding::decode(QByteArray("\xC0"), "KOI8-U").value_or(QString()), QString::fromUtf8("ю"));
}

}  // namespace

// What every encoding prompt proposes for a file: the movie's recorded encoding (the
// user's default when none is recorded) when the file reads in it, else the one it reads
// in, always named as the subtitle menus name it; nothing for a file without a cue.
TEST(SubtitleEncodingProposal, TheRecordedOneWhenItReadsElseTheOneTheFileReadsIn) {
    QTemporaryDir dir;
    const QString master = QString::fromUtf8("1\r\n00:00:01,000 --> 00:00:02,000\r\nГде ты? Я не знаю, что сказать.\r\n\r\n"
                                             "2\r\n00:00:03,000 --> 00:00:04,000\r\nПойдём домой, уже поздно.\r\n\r\n");
    const QString cyrillic = SubtitleFiles::write(dir, QStringLiteral("cyrillic.srt"), SubtitleFiles::encoded(master, QStringLiteral("windows-1251")));
    const QString utf8 = SubtitleFiles::write(dir, QStringLiteral("utf8.srt"), master.toUtf8());
    const QString none = SubtitleFiles::write(dir, QStringLiteral("none.srt"), QByteArray("nothing to read here\r\n"));
    const struct {
        const char* what;
        QString path;
        const char* recorded;
        const char* fallback;
        std::optional<QString> proposed;
    } cases[] = {
        {"recorded UTF-8 gives nothing", cyrillic, "UTF-8", "UTF-8", QStringLiteral("windows-1251")},
        {"nothing recorded, the default gives nothing", cyrillic, "", "UTF-8", QStringLiteral("windows-1251")},
        {"a recorded single-byte table reads anything", cyrillic, "KOI8-R", "UTF-8", QStringLiteral("KOI8-R")},
        {"named as the menu names it", cyrillic, "WINDOWS-1251", "UTF-8", QStringLiteral("windows-1251")},
        {"nothing recorded, the default reads", utf8, "", "UTF-8", QStringLiteral("UTF-8")},
        {"recorded reads", utf8, "UTF-8", "windows-1251", QStringLiteral("UTF-8")},
        {"no cue in any encoding", none, "UTF-8", "UTF-8", std::nullopt},
        {"no file", dir.filePath(QStringLiteral("missing.srt")), "UTF-8", "UTF-8", std::nullopt},
        {"no path", QString(), "UTF-8", "UTF-8", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZTSubTitle::proposedEncoding(c.path, QString::fromLatin1(c.recorded), QString::fromLatin1(c.fallback)), c.proposed)
            << c.what;
}
