// The page element rows: each kind's editor writes into its element as the user types
// or clicks, shows the movie's facts in empty fields without storing them, paints in
// the theme's colours (the dark theme in the HUD look), and sits on the theme's strip,
// drawn at the bottom for the header, at the top for the footer, with the body strip's
// selection frame.
#include "trailer/MovieTrailerTemplateViews.h"
#include "platform/MainThreadFiles.h"
#include "trailer/MovieTrailerWebItem.h"
#include "tests/trailer/TrailerFixtures.h"
#include "trailer/TrailerFolder.h"
#include "trailer/TrailerPageMarkup.h"

#include "platform/graphics/NamedImage.h"
#include "controls/PopUpButton.h"
#include "controls/ZTProCheckboxButton.h"
#include "utilities/ZTWebElements.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class WebItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        item = TrailerFixtures::trailerItem(dir.path(), dir.path() + "/movie.mov");
        item.itemDict().set("Synopsis", "A movie's own synopsis");
        item.itemDict().set("Director", "Ann Director");
        item.itemDict().set("Copyright", "(c) Studio");
        // The folder is built only after the three facts are set on the item, so a TrailerFolder
        // made before them would lack what the tests read back.
        folder = TrailerFolder(item);
    }
    // A row shown in a window, as the list shows it.
    std::unique_ptr<MovieTrailerWebItem> row(const Value& element) {
        // Each row keeps a pointer to the fixture's folder, so a row must not outlive the fixture;
        // rows in the test bodies are locals that end before the fixture does.
        auto r = std::make_unique<MovieTrailerWebItem>(element, &folder);
        // A fixed width of 700 and the row's preferred height give the children real geometry
        // before show, so the later clicks and key presses land on laid-out widgets.
        r->resize(700, r->sizeHint().height());
        r->show();
        return r;
    }
    // Finds an editor by the object name "webItemField_" plus the key, and returns null when no
    // child of type T has that name; the tests assert against that null.
    template <class T>
    static T* field(QWidget* row, const QString& key) {
        return row->findChild<T*>("webItemField_" + key);
    }
    QTemporaryDir dir;
    ZTItem item;
    TrailerFolder folder;
};

TEST_F(WebItemTest, TypingWritesEachFieldIntoItsElement) {
    // One case per editable key: the factory for the row's element kind, the key its field writes,
    // and whether the field is a QPlainTextEdit (multi-line) rather than a QLineEdit.
    struct Case {
        Value (*make)(int);
        const char* key;
        bool multiLine;
    };
    const Case cases[] = {
        {ZTTitleElement, "title", false},    {ZTTitleElement, "release", false},  {ZTTitleElement, "copyright", false},
        {ZTPosterElement, "synopsis", true}, {ZTPosterElement, "genre", false},   {ZTPosterElement, "director", false},
        {ZTPosterElement, "cast", false},    {ZTCustomElement, "html", true},
    };
    for (const Case& c : cases) {
        // Each case makes a fresh theme-0 element and its own row, so an edit in one case cannot
        // carry over into the next.
        Value element = c.make(0);
        auto r = row(element);
        // The spy is attached before any typing so that every elementChanged raised by the edits
        // is counted.
        QSignalSpy changed(r.get(), &MovieTrailerWebItem::elementChanged);
        QWidget* w = c.multiLine ? static_cast<QWidget*>(field<QPlainTextEdit>(r.get(), c.key))
                                 : static_cast<QWidget*>(field<QLineEdit>(r.get(), c.key));
        ASSERT_NE(w, nullptr) << c.key;
        // The field may already hold text, such as the movie's synopsis or director. Clearing it
        // makes the stored value exactly what is typed.
        if (auto* line = qobject_cast<QLineEdit*>(w)) line->clear();
        if (auto* text = qobject_cast<QPlainTextEdit*>(w)) text->clear();
        w->setFocus();
        // The ampersand and angle brackets check that the element stores the typed text verbatim,
        // not escaped as HTML.
        QTest::keyClicks(w, "A & <b>");
        if (c.multiLine) {
            // Return starts a new line in the multi-line fields.
            QTest::keyClick(w, Qt::Key_Return);
            QTest::keyClicks(w, "z");
        }
        // For "synopsis" the element must read "A & <b>\nz", and for "title" only "A & <b>".
        EXPECT_EQ(element[c.key].toString(), c.multiLine ? "A & <b>\nz" : "A & <b>") << c.key;
        EXPECT_GT(changed.count(), 0) << c.key;
    }
}

TEST_F(WebItemTest, EmptyFieldsShowTheMovieFactsWithoutStoringThem) {
    Value poster = ZTPosterElement(0);
    auto p = row(poster);
    EXPECT_EQ(field<QPlainTextEdit>(p.get(), "synopsis")->toPlainText(), "A movie's own synopsis");
    EXPECT_EQ(field<QLineEdit>(p.get(), "director")->text(), "Ann Director");
    // The editors show the item's synopsis and director, yet the element's keys stay empty.
    EXPECT_EQ(poster["synopsis"].toString(), "");
    EXPECT_EQ(poster["director"].toString(), "");
    // The page shows what the editor showed.
    EXPECT_TRUE(p->htmlString().contains("Ann Director"));
    Value title = ZTTitleElement(0);
    title.set("copyright", "Mine");
    auto t = row(title);
    EXPECT_EQ(field<QLineEdit>(t.get(), "copyright")->text(), "Mine");
    // The expected label text is computed from the fixture's item with MovieFacts rather than
    // written out, so the check follows that helper's format.
    const TrailerPageMarkup::MovieFacts facts = TrailerPageMarkup::MovieFacts::fromItem(&item);
    EXPECT_EQ(t->findChild<QLabel*>("webItemInformationField")->text(), facts.information);
    // Plain text format shows any markup characters in the facts literally.
    EXPECT_EQ(t->findChild<QLabel*>("webItemInformationField")->textFormat(), Qt::PlainText);
}

TEST_F(WebItemTest, CheckBoxesAndSizePopUpStoreOnlyKeysTheElementHas) {
    Value movie = ZTMovieBoxElement(0);
    auto m = row(movie);
    struct Case {
        const char* key;
        bool before;
    };
    // Starting states: protectmovie and loop are off, showcontroller and autoplay are on. Each
    // click must store the flipped value under the same key.
    for (const Case c : {Case{"protectmovie", false}, Case{"showcontroller", true}, Case{"autoplay", true}, Case{"loop", false}}) {
        auto* box = m->findChild<ZTProCheckboxButton*>(QStringLiteral("webItemCheckbox_%1").arg(c.key));
        ASSERT_NE(box, nullptr) << c.key;
        EXPECT_EQ(box->isChecked(), c.before) << c.key;
        EXPECT_FALSE(box->description().isEmpty()) << c.key;
        box->click();
        EXPECT_EQ(movie[c.key].toBool(), !c.before) << c.key;
    }
    Value storyboard = ZTStoryboardElement(0);
    // With showComment removed, clicking its box neither adds the key nor leaves the box checked;
    // the row writes only keys the element already has.
    storyboard.remove("showComment");
    auto s = row(storyboard);
    auto* comment = s->findChild<ZTProCheckboxButton*>("webItemCheckbox_showComment");
    comment->click();
    EXPECT_FALSE(storyboard.contains("showComment"));
    EXPECT_FALSE(comment->isChecked());
    // showTime exists and starts true, so one click stores false.
    auto* time = s->findChild<ZTProCheckboxButton*>("webItemCheckbox_showTime");
    EXPECT_TRUE(time->isChecked());
    time->click();
    EXPECT_FALSE(storyboard["showTime"].toBool());

    auto* popup = s->findChild<PopUpButton*>("webItemThumbnailSizePopup");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->titleOfSelectedItem(), "200 pixels");
    // Selecting a title does not by itself change the element. The test then emits action, the
    // signal the row writes the width from.
    popup->selectItemWithTitle("120 pixels");
    emit popup->action(popup);
    // The width is stored as a real, 120.0, not as an integer.
    EXPECT_TRUE(storyboard["width"].isReal());
    EXPECT_EQ(storyboard["width"].toDouble(), 120.0);
    // A stored width the list lacks is still shown.
    Value odd = ZTStoryboardElement(0);
    // A width of 175.6 is listed as "175 pixels": the fraction is dropped rather than rounded up
    // to 176.
    odd.set("width", 175.6);
    EXPECT_EQ(row(odd)->findChild<PopUpButton*>("webItemThumbnailSizePopup")->titleOfSelectedItem(), "175 pixels");
}

TEST_F(WebItemTest, ThemeColoursAndTheDarkThemesHudLook) {
    // Theme 1 is the only index for which the HUD style is expected to be on.
    for (int t = 0; t < kZTWebThemeCount; ++t) {
        Value storyboard = ZTStoryboardElement(t);
        auto s = row(storyboard);
        auto* box = s->findChild<ZTProCheckboxButton*>("webItemCheckbox_showTime");
        EXPECT_EQ(box->isHUDMode(), t == 1) << t;
        EXPECT_EQ(box->textColor(), *ZTWebElementColor("other", t)) << t;
        auto* popup = s->findChild<ZTProPopUpButton*>("webItemThumbnailSizePopup");
        EXPECT_EQ(popup->useHUDStyle(), t == 1) << t;
        Value title = ZTTitleElement(t);
        auto r = row(title);
        EXPECT_EQ(field<QLineEdit>(r.get(), "title")->palette().color(QPalette::Text), *ZTWebElementColor("title", t)) << t;
        EXPECT_EQ(field<QLineEdit>(r.get(), "release")->palette().color(QPalette::Text), *ZTWebElementColor("release", t)) << t;
        EXPECT_EQ(field<QLineEdit>(r.get(), "copyright")->palette().color(QPalette::Text), *ZTWebElementColor("other", t)) << t;
        EXPECT_EQ(r->templateView()->styleIndex(), t);
    }
    // A theme change reaches a row through its element.
    Value movie = ZTMovieBoxElement(0);
    auto m = row(movie);
    // The new type reaches the row only once updateContent runs; afterwards its check boxes use
    // the HUD look and the strip uses style 1.
    movie.set("type", 1);
    m->updateContent();
    EXPECT_TRUE(m->findChild<ZTProCheckboxButton*>("webItemCheckbox_loop")->isHUDMode());
    EXPECT_EQ(m->templateView()->styleIndex(), 1);
}

TEST_F(WebItemTest, OnlyBodyElementsShowSelectionAndARemoveButton) {
    auto title = row(ZTTitleElement(0));
    // A title row owns a remove button from the start, hidden until the row is selected.
    ASSERT_NE(title->removeButton(), nullptr);
    EXPECT_FALSE(title->removeButton()->isVisible());
    QSignalSpy remove(title.get(), &MovieTrailerWebItem::removeRequested);
    title->setSelected(true);
    EXPECT_TRUE(title->removeButton()->isVisible());
    // The cast relies on a title row's templateView being the body strip view.
    EXPECT_TRUE(static_cast<MovieTrailerTemplateView*>(title->templateView())->isSelected());
    title->removeButton()->click();
    EXPECT_EQ(remove.count(), 1);
    title->setSelected(false);
    EXPECT_FALSE(title->removeButton()->isVisible());
    // Header and footer rows get no remove button at all, yet they still accept and report
    // selection.
    for (auto make : {ZTHeaderElement, ZTFooterElement}) {
        auto end = row(make(0));
        EXPECT_EQ(end->removeButton(), nullptr);
        end->setSelected(true);
        EXPECT_TRUE(end->isSelected());
    }
}

TEST_F(WebItemTest, PosterRowTakesTheTrailersPosterWhenItsOwnIsGone) {
    // The library's own files (its pages, pictures and trailer folder), which the program reads on
    // the main thread, kept here in a folder of the test's own.
    const MainThreadFiles::Allowed libraryFiles;

    Value poster = ZTPosterElement(0);
    // posterpath names a file that is never written. The row falls back to poster.png in the
    // item's trailer folder and writes that path back into the element.
    poster.set("posterpath", dir.path() + "/gone.png");
    QImage picture(135, 193, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(item.trailerPath() + "/poster.png"));
    auto p = row(poster);
    EXPECT_EQ(poster["posterpath"].toString(), item.trailerPath() + "/poster.png");
    const QLabel* image = p->findChild<QLabel*>("webItemPosterImage");
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->pixmap().isNull());
}

// The strips, drawn from theme images of our own: left red, centre green, right blue.
class TemplateViewTest : public ::testing::Test {
protected:
    // Writes a 10x12 image for each prefix and each part (l, c, r), named "<prefix>_<part>_9.png",
    // so theme index 9 resolves to them once the folder is searched.
    void SetUp() override {
        for (const char* prefix : {"body", "header_top", "footer_bottom"}) {
            const std::pair<const char*, QColor> parts[] = {{"l", Qt::red}, {"c", Qt::green}, {"r", Qt::blue}};
            for (const auto& [part, colour] : parts) {
                QImage image(10, 12, QImage::Format_ARGB32);
                image.fill(colour);
                image.save(QStringLiteral("%1/%2_%3_9.png").arg(dir.path(), prefix, part));
            }
        }
        NamedImage::addSearchFolder(dir.path());
        // The cache is cleared so images already loaded under the same names are not reused.
        // TearDown removes the folder and clears the cache again so later tests never see these
        // images.
        NamedImage::clearCache();
    }
    void TearDown() override {
        NamedImage::removeSearchFolder(dir.path());
        NamedImage::clearCache();
    }
    // Grabs a 100x60 view in theme 9 as RGB32, so pixels compare directly with opaque Qt colours.
    static QImage picture(MovieTrailerStripView& view) {
        view.resize(100, 60);
        view.setStyleIndex(9);
        return view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    QTemporaryDir dir;
};

TEST_F(TemplateViewTest, HeaderLiesAlongTheBottomFooterAlongTheTopBodyFillsTheHeight) {
    struct Case {
        const char* what;
        std::function<std::unique_ptr<MovieTrailerStripView>()> make;
        bool top, bottom;
    };
    // top and bottom say where the red left cap must appear: the header only near the bottom, the
    // footer only near the top, and the body at both.
    const Case cases[] = {
        {"header", [] { return std::make_unique<MovieTrailerHeaderView>(); }, false, true},
        {"footer", [] { return std::make_unique<MovieTrailerFooterView>(); }, true, false},
        {"body", [] { return std::make_unique<MovieTrailerTemplateView>(); }, true, true},
    };
    for (const Case& c : cases) {
        std::unique_ptr<MovieTrailerStripView> view = c.make();
        const QImage image = picture(*view);
        // x=5 lies inside the 10-pixel left cap. y=8 is near the top and y=54 near the bottom of
        // the 60-pixel height.
        EXPECT_EQ(image.pixelColor(5, 8) == QColor(Qt::red), c.top) << c.what;
        EXPECT_EQ(image.pixelColor(5, 54) == QColor(Qt::red), c.bottom) << c.what;
        // The green centre is checked at x=50 and the blue right cap at x=95, on a row where the
        // strip is drawn.
        const int y = c.bottom ? 54 : 8;
        EXPECT_EQ(image.pixelColor(50, y), QColor(Qt::green)) << c.what;
        EXPECT_EQ(image.pixelColor(95, y), QColor(Qt::blue)) << c.what;
    }
    // A theme without images draws nothing, and nothing breaks.
    MovieTrailerHeaderView none;
    none.resize(100, 60);
    // Theme 42 has no images in any searched folder, yet the grab still gives a non-null picture.
    none.setStyleIndex(42);
    EXPECT_FALSE(none.grab().isNull());
}

TEST_F(TemplateViewTest, SelectionFrameIsBlueAndTheUnselectedDashGreyOnlyOnTheDarkTheme) {
    // Selected and unselected colours on theme 1, the dark theme. On the other themes the
    // unselected dash is black at half alpha.
    EXPECT_EQ(MovieTrailerTemplateView::frameColor(true, 1), QColor::fromRgbF(0.09f, 0.383f, 0.812f));
    EXPECT_EQ(MovieTrailerTemplateView::frameColor(false, 1), QColor::fromRgbF(0.5f, 0.5f, 0.5f));
    for (int t : {0, 2, 7}) EXPECT_EQ(MovieTrailerTemplateView::frameColor(false, t), QColor::fromRgbF(0, 0, 0, 0.5f)) << t;
    MovieTrailerTemplateView view;
    view.setSelected(true);
    const QImage selected = picture(view);
    // The frame runs 3 points inside the edge, 3 wide, over the green middle.
    const QColor frame = selected.pixelColor(50, 3);
    EXPECT_LT(frame.red(), 60);
    EXPECT_GT(frame.blue(), 150);
    EXPECT_EQ(selected.pixelColor(50, 30), QColor(Qt::green));
}

}  // namespace
