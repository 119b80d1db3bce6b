#include "platform/graphics/Colors.h"
#include "views/ImageBrowserView.h"
#include "platform/graphics/Text.h"
#include "views/ZTProImageBrowserCell.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

struct CellTexts {
    QString title, subtitle, label;
    bool selected = false;
};

// One movie cell of 140 px with a grey picture, painted by the grid's cell painter.
struct CellBench {
    ImageBrowserView view;
    QStandardItemModel model{1, 1};
    ZTProImageBrowserCell painter;
    QImage picture{120, 90, QImage::Format_RGB32};

    CellBench()
    {
        picture.fill(QColor(90, 90, 90));
        model.setItem(0, 0, new QStandardItem);
    }

    ImageBrowserCell cellFor(const CellTexts& t)
    {
        QStandardItem* item = model.item(0);
        item->setData(t.title, ImageBrowserRole::Title);
        item->setData(t.subtitle, ImageBrowserRole::Subtitle);
        item->setData(t.label, ImageBrowserRole::LabelText);
        item->setData(int(ImageBrowserCellKind::Movie), ImageBrowserRole::Kind);
        ImageBrowserCell cell;
        cell.index = model.index(0, 0);
        cell.cellRect = QRect(0, 0, 140, 180);
        cell.imageBox = QRect(8, 8, 124, 124);
        cell.image = picture;
        cell.ready = true;
        cell.selected = t.selected;
        cell.imageFrame = ImageBrowserView::aspectFitFrame(cell.imageBox, picture.size());
        return cell;
    }
    QImage paint(const CellTexts& t)
    {
        QImage out(140, 180, QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::black);
        QPainter p(&out);
        painter.paint(p, cellFor(t), view);
        return out;
    }
    // The same cell drawn without texts, then its texts shortened and laid out by
    // QPainter::drawText in the rectangles and fonts the cell uses.
    QImage expected(const CellTexts& t)
    {
        QImage out(140, 180, QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::black);
        QPainter p(&out);
        const ImageBrowserCell cell = cellFor({QString(), QString(), QString(), t.selected});
        painter.paint(p, cell, view);
        auto sized = [&](int px, bool bold) {
            QFont f = view.font();
            f.setPixelSize(px);
            f.setBold(bold);
            return f;
        };
        auto line = [&](const QRectF& r, Qt::Alignment a, const QString& s, const QFont& f, const QColor& c) {
            p.setFont(f);
            p.setPen(c);
            p.drawText(r, a | Qt::AlignVCenter, QFontMetrics(f).elidedText(textForOneLine(s), Qt::ElideRight, int(r.width())));
        };
        if (!t.label.isEmpty()) {
            const QRectF bar = ZTProImageBrowserCell::labelFrame(cell.cellRect, cell.imageFrame, ImageBrowserCellKind::Movie);
            p.fillRect(bar, Colors::rgb(0.01, 0.01, 0.01, 0.6));
            QFont label(QStringLiteral("Helvetica Neue"));
            label.setBold(true);
            label.setPixelSize(11);
            line(bar.adjusted(3, 0, -3, 0), Qt::AlignRight, t.label, label, Qt::white);
        }
        const QRect titleRect(4, cell.imageBox.bottom() + 4, 132, 15);
        line(titleRect, Qt::AlignHCenter, t.title, sized(11, t.selected), t.selected ? QColor(Qt::white) : Colors::white(0.85));
        if (!t.subtitle.isEmpty())
            line(titleRect.translated(0, 15), Qt::AlignHCenter, t.subtitle, sized(10, false), Colors::white(0.6));
        return out;
    }
};

}  // namespace

// Cell texts are laid out once and drawn again from that: each must still be the
// text of its own cell, shortened to the cell and placed as a one-off layout would.
TEST(ImageBrowserCellText, TextsAreTheCellsOwnShortenedAndPlacedAsLaidOut)
{
    CellBench b;
    const CellTexts cases[] = {
        {"Short", "★★★", "1:02:03"},
        {"Short", "★★★", "1:02:03", true},  // same texts, bold selected title
        {"A title far too long for the width of one cell in the grid", "", "0:41"},
        {"Two\nlines", "x", "a label much longer than the picture is wide"},
        {"Tab\tand\u2028separator", "", "9:59"},
        {"Other", "", ""},
        {"Short", "★★★", "1:02:03"},  // drawn again after the others
    };
    for (const CellTexts& c : cases) {
        const QImage got = b.paint(c), want = b.expected(c);
        int differing = 0;
        for (int y = 0; y < got.height(); ++y)
            for (int x = 0; x < got.width(); ++x)
                differing += got.pixel(x, y) != want.pixel(x, y);
        EXPECT_EQ(differing, 0) << c.title.toStdString() << (c.selected ? " selected" : "");
    }
    // A different title at the same width is not the one drawn before.
    EXPECT_NE(b.paint({"Short", "★★★", "1:02:03"}), b.paint({"Shore", "★★★", "1:02:03"}));
}

// The line around a picture covers the pixels a one-pixel pen stroking the frame grown
// by half a pixel would, on any background and for pictures of any height.
TEST(ImageBrowserCellText, PictureBorderIsTheStrokedFrame)
{
    const QRect frames[] = {QRect(10, 10, 50, 30), QRect(7, 5, 128, 96), QRect(3, 2, 90, 200), QRect(4, 4, 1, 1)};
    for (const QRect& f : frames) {
        QImage got(160, 220, QImage::Format_ARGB32_Premultiplied), want = got;
        got.fill(QColor(40, 90, 160));
        want.fill(QColor(40, 90, 160));
        {
            QPainter p(&got);
            ZTProImageBrowserCell::drawPictureBorder(p, f);
        }
        {
            QPainter p(&want);
            p.setPen(Colors::white(0.0, 0.5));
            p.drawRect(QRectF(f).adjusted(-0.5, -0.5, 0.5, 0.5));
        }
        EXPECT_EQ(got, want) << f.x() << "," << f.y() << " " << f.width() << "x" << f.height();
    }
}

// A selected cell shows the rounded gradient as if drawn in place, for cells of either
// kind and of sizes changing from one cell to the next.
TEST(ImageBrowserCellText, SelectionLooksAsDrawnInPlace)
{
    ImageBrowserView view;
    QStandardItemModel model;
    ZTProImageBrowserCell painter;
    struct Case { QRect cell; ImageBrowserCellKind kind; };
    const Case cases[] = {
        {QRect(3, 5, 140, 180), ImageBrowserCellKind::Movie},
        {QRect(20, 11, 140, 180), ImageBrowserCellKind::Movie},
        {QRect(3, 5, 100, 130), ImageBrowserCellKind::Movie},
        {QRect(3, 5, 100, 130), ImageBrowserCellKind::Shot},
    };
    for (const Case& c : cases) {
        auto* item = new QStandardItem;
        item->setData(int(c.kind), ImageBrowserRole::Kind);
        model.clear();
        model.appendRow(item);
        ImageBrowserCell cell;
        cell.index = model.index(0, 0);
        cell.cellRect = c.cell;
        cell.imageBox = c.cell.adjusted(8, 8, -8, -50);
        cell.selected = true;
        QImage got(180, 210, QImage::Format_ARGB32_Premultiplied), want = got;
        got.fill(QColor(40, 40, 40));
        want.fill(QColor(40, 40, 40));
        {
            QPainter p(&got);
            painter.paint(p, cell, view);
        }
        {
            QPainter p(&want);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(Qt::NoPen);
            p.setBrush(ZTProImageBrowserCell::selectionGradient(c.cell, c.kind));
            p.drawRoundedRect(QRectF(c.cell), 5, 5);
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setBrush(Qt::NoBrush);
            p.fillRect(cell.imageBox.adjusted(4, 4, -4, -4), Colors::white(0.25, 0.6));  // the picture still loading
        }
        // Both cover the same pixels; blending a drawn copy may round a corner's edge by a step.
        int worst = 0;
        for (int y = 0; y < got.height(); ++y)
            for (int x = 0; x < got.width(); ++x) {
                const QRgb a = got.pixel(x, y), b = want.pixel(x, y);
                if (y >= cell.imageBox.bottom())
                    continue;  // the texts below the picture
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            }
        EXPECT_LE(worst, 2) << c.cell.x() << "," << c.cell.y() << " " << c.cell.width() << "x" << c.cell.height();
        EXPECT_EQ(got.pixel(c.cell.center().x(), c.cell.top() + 2), want.pixel(c.cell.center().x(), c.cell.top() + 2));
    }
}

// A movie's picture, its line and its label, and the cell's title and subtitle, are
// composed once and copied afterwards: the copy must be what drawing them in place
// gives, to the pixel, on any background, on opaque and translucent targets, the first
// time and every time after.
TEST(ImageBrowserCellText, PictureLineLabelAndTitlesLookAsDrawnInPlace)
{
    CellBench b;
    b.picture = QImage(124, 93, QImage::Format_RGB32);  // as the cache holds it: the frame's own size
    b.picture.fill(QColor(90, 90, 90));
    QImage noise(140, 180, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * 5 + y * 91) % 256, (x * y) % 256));
    struct Case {
        QImage::Format target;
        bool noisy;
        QString label;
        bool selected;
        QString title = QStringLiteral("Short");
        QString subtitle = QStringLiteral("★★★");
    };
    const Case cases[] = {
        {QImage::Format_RGB32, false, "1:02:03", false},
        {QImage::Format_RGB32, true, "1:02:03", false},
        {QImage::Format_ARGB32_Premultiplied, true, "0:41", false, "A title far too long for the width of one cell in the grid"},
        {QImage::Format_RGB32, true, "", false, "Two\nlines", ""},
        {QImage::Format_RGB32, true, "a label much longer than the picture is wide", false, "Wide WWWW jjjj ÅÉ", "x"},
        {QImage::Format_ARGB32_Premultiplied, true, "9:59", true, "Selected and bold"},
        {QImage::Format_RGB32, true, "9:59", true, "Selected and bold"},
        {QImage::Format_RGB32, true, "1:02:03", false},  // again, from what was kept
    };
    QFont labelFont(QStringLiteral("Helvetica Neue"));
    labelFont.setBold(true);
    labelFont.setPixelSize(11);
    for (const Case& c : cases) {
        const ImageBrowserCell cell = b.cellFor({c.title, c.subtitle, c.label, c.selected});
        auto background = [&] {
            QImage out(140, 180, c.target);
            if (c.noisy) {
                QPainter p(&out);
                p.setCompositionMode(QPainter::CompositionMode_Source);
                p.drawImage(0, 0, noise);
            } else {
                out.fill(QColor(26, 26, 26));
            }
            return out;
        };
        QImage want = background();
        {
            QPainter p(&want);
            if (c.selected) {
                p.setRenderHint(QPainter::Antialiasing, true);
                p.setPen(Qt::NoPen);
                p.setBrush(ZTProImageBrowserCell::selectionGradient(cell.cellRect, ImageBrowserCellKind::Movie));
                p.drawRoundedRect(QRectF(cell.cellRect), 5, 5);
                p.setRenderHint(QPainter::Antialiasing, false);
                p.setBrush(Qt::NoBrush);
            }
            p.drawImage(cell.imageFrame.topLeft(), b.picture);
            p.setPen(Colors::white(0.0, 0.5));
            p.drawRect(QRectF(cell.imageFrame).adjusted(-0.5, -0.5, 0.5, 0.5));
            if (!c.label.isEmpty()) {
                const QRectF bar = ZTProImageBrowserCell::labelFrame(cell.cellRect, cell.imageFrame, ImageBrowserCellKind::Movie);
                p.fillRect(bar, Colors::rgb(0.01, 0.01, 0.01, 0.6));
                p.setFont(labelFont);
                p.setPen(Qt::white);
                const QRectF r = bar.adjusted(3, 0, -3, 0);
                p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, QFontMetrics(labelFont).elidedText(c.label, Qt::ElideRight, int(r.width())));
            }
            auto sized = [&](int px, bool bold) {
                QFont f = b.view.font();
                f.setPixelSize(px);
                f.setBold(bold);
                return f;
            };
            auto line = [&](const QRectF& r, const QString& text, const QFont& f, const QColor& colour) {
                p.setFont(f);
                p.setPen(colour);
                p.drawText(r, Qt::AlignHCenter | Qt::AlignVCenter, QFontMetrics(f).elidedText(textForOneLine(text), Qt::ElideRight, int(r.width())));
            };
            const QRect titleRect(4, cell.imageBox.bottom() + 4, 132, 15);
            line(titleRect, c.title, sized(11, c.selected), c.selected ? QColor(Qt::white) : Colors::white(0.85));
            if (!c.subtitle.isEmpty())
                line(titleRect.translated(0, 15), c.subtitle, sized(10, false), Colors::white(0.6));
        }
        ASSERT_EQ(cell.imageFrame.size(), b.picture.size());
        for (int turn = 0; turn < 2; ++turn) {  // made, then copied from what was kept
            QImage got = background();
            QPainter p(&got);
            b.painter.paint(p, cell, b.view);
            p.end();
            // All of the cell; a selection's rounded corners are compared elsewhere.
            int differing = 0;
            const QRect around = c.selected ? cell.cellRect.adjusted(3, 3, -3, -3) : cell.cellRect;
            for (int y = around.top(); y <= around.bottom(); ++y)
                for (int x = around.left(); x <= around.right(); ++x)
                    differing += got.pixel(x, y) != want.pixel(x, y);
            EXPECT_EQ(differing, 0) << c.title.toStdString() << ": " << (c.target == QImage::Format_RGB32 ? "opaque" : "translucent") << (c.noisy ? " noisy " : " flat ")
                                    << c.label.toStdString() << (c.selected ? " selected" : "") << " turn " << turn;
        }
    }
    // Another picture of the same size with the same label is drawn as itself.
    const ImageBrowserCell first = b.cellFor({QString(), QString(), "1:02:03"});
    QImage a(140, 180, QImage::Format_RGB32), other = a;
    a.fill(Qt::black);
    other.fill(Qt::black);
    {
        QPainter p(&a);
        b.painter.paint(p, first, b.view);
    }
    b.picture.fill(QColor(200, 30, 30));
    {
        QPainter p(&other);
        b.painter.paint(p, b.cellFor({QString(), QString(), "1:02:03"}), b.view);
    }
    const QPoint inside = first.imageFrame.center();
    EXPECT_EQ(a.pixel(inside), qRgb(90, 90, 90));
    EXPECT_EQ(other.pixel(inside), qRgb(200, 30, 30));
}
