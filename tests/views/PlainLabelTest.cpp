// The one maker of plain-text labels draws exactly what a label set up by hand draws.
#include "tests/views/ViewTestSupport.h"
#include "views/ZTPlainLabel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
// A label set up step by step, the way each window used to make its own.
QLabel* byHand(const QString& text, QWidget* parent, int points, bool bold, const QColor& colour) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    if (points > 0 || bold) {
        QFont f = l->font();
        if (points > 0) f.setPointSize(points);
        f.setBold(bold);
        l->setFont(f);
    }
    if (colour.isValid()) {
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, colour);
        l->setPalette(pal);
    }
    return l;
}

QImage drawn(QWidget& box) {
    box.resize(220, 40);
    QImage img(box.size(), QImage::Format_ARGB32);
    img.fill(Qt::white);
    box.render(&img);
    return img;
}
}  // namespace

TEST(PlainLabel, DrawsWhatALabelSetUpByHandDraws) {
    struct Case {
        const char* what;
        QString text;
        int points;
        bool bold;
        QColor colour;
        bool boldParent;  // the window around it draws bold: a label without a weight of its own follows
    } cases[] = {
        {"inherited font", QStringLiteral("Plain words"), 0, false, QColor(), false},
        {"inherited bold", QStringLiteral("Plain words"), 0, false, QColor(), true},
        {"size", QStringLiteral("Sized words"), 14, false, QColor(), true},
        {"bold", QStringLiteral("Bold words"), 0, true, QColor(), false},
        {"size, bold, colour", QStringLiteral("All of it"), 11, true, QColor(200, 30, 30), false},
        {"markup stays text", QStringLiteral("<b>not bold</b> &amp;"), 10, false, QColor(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget mine, hand;
        for (QWidget* box : {&mine, &hand}) {
            QFont f = box->font();
            f.setBold(c.boldParent);
            box->setFont(f);
            new QVBoxLayout(box);
        }
        QLabel* a = ZTPlainLabel(c.text, nullptr, c.points, c.bold, c.colour);
        QLabel* b = byHand(c.text, nullptr, c.points, c.bold, c.colour);
        // Made without a parent, then put in their windows, as the panes do.
        mine.layout()->addWidget(a);
        hand.layout()->addWidget(b);
        EXPECT_EQ(a->textFormat(), Qt::PlainText);
        EXPECT_EQ(a->font(), b->font());
        EXPECT_EQ(a->font().bold(), (c.points > 0 || c.bold) ? c.bold : c.boldParent);
        EXPECT_EQ(drawn(mine), drawn(hand));
    }
}
