// Draws the trailer page's pictures into resources/images: the page themes' strips and
// backgrounds and the good-shot and good-audio marks. Run once when a picture changes
// (see README in this folder); the PNGs are kept in the tree.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cstdio>

namespace {

struct Theme {
    QColor body, edge, top, bottom, background, stripe;
};

// Light, dark and six tinted page themes; the text colours live in the program.
const std::array<Theme, 8> kThemes{{
    {QColor("#F6F6F6"), QColor("#BDBDBD"), QColor("#FFFFFF"), QColor("#DADADA"), QColor("#D4D4D4"), QColor("#CACACA")},
    {QColor("#2A2A2A"), QColor("#0E0E0E"), QColor("#505050"), QColor("#2A2A2A"), QColor("#161616"), QColor("#1F1F1F")},
    {QColor("#F4EEE7"), QColor("#B29A83"), QColor("#FBF7F2"), QColor("#E2D5C6"), QColor("#86684E"), QColor("#7A5E46")},
    {QColor("#F3EBF1"), QColor("#AD8DA1"), QColor("#FBF6FA"), QColor("#E3D2DE"), QColor("#6C475F"), QColor("#613F55")},
    {QColor("#EEF2F7"), QColor("#93A9C3"), QColor("#F9FBFD"), QColor("#D8E1EC"), QColor("#4B688C"), QColor("#435E7F")},
    {QColor("#F1F3E9"), QColor("#A3AC82"), QColor("#FAFBF5"), QColor("#DEE2CE"), QColor("#687150"), QColor("#5E6648")},
    {QColor("#EDF0F2"), QColor("#98A3AB"), QColor("#F9FAFB"), QColor("#D9DEE2"), QColor("#5B6770"), QColor("#525D65")},
    {QColor("#F6F2E7"), QColor("#C1B089"), QColor("#FCFAF4"), QColor("#E8DFC8"), QColor("#9E8B61"), QColor("#927F57")},
}};

QString g_out;

void save(const QImage& image, const QString& name) {
    const QString path = g_out + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!image.save(path, "PNG")) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

QImage blank(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

constexpr int kSide = 24;   // width of the left and right strips
constexpr int kTile = 16;   // width of the middle tiles
constexpr int kStrip = 24;  // height of the header and footer strips

// One header or footer piece: the part of a rounded box with a gradient, cut to the
// piece's column. `top` selects the header (rounded above) or the footer (below).
QImage stripPiece(const Theme& t, char column, bool top) {
    const int w = column == 'c' ? kTile : kSide;
    QImage image = blank(w, kStrip);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The whole box is 2*kSide + a middle wide; draw it shifted so this column shows.
    const int boxWidth = 2 * kSide + 200;
    const double x0 = column == 'l' ? 0 : column == 'c' ? -kSide - 40 : -(boxWidth - kSide);
    const QRectF box(x0 + 0.5, top ? 0.5 : -12.5, boxWidth - 1, kStrip + 12);
    QPainterPath path;
    path.addRoundedRect(box, 12, 12);
    QLinearGradient g(0, 0, 0, kStrip);
    g.setColorAt(0, top ? t.top : t.body);
    g.setColorAt(1, top ? t.body : t.bottom);
    p.fillPath(path, g);
    p.setPen(QPen(t.edge, 1));
    p.drawPath(path);
    return image;
}

QImage bodyPiece(const Theme& t, char column) {
    const int w = column == 'c' ? kTile : kSide;
    QImage image = blank(w, kTile);
    QPainter p(&image);
    p.fillRect(image.rect(), t.body);
    p.setPen(t.edge);
    if (column == 'l') p.drawLine(0, 0, 0, kTile);
    if (column == 'r') p.drawLine(w - 1, 0, w - 1, kTile);
    return image;
}

QImage background(const Theme& t) {
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(t.background);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(t.stripe, 6));
    // Diagonal stripes that meet across the tile's edges.
    for (int k = -2; k <= 2; ++k) p.drawLine(QPointF(k * 32 - 32, 96), QPointF(k * 32 + 96, -32));
    return image;
}

QImage goodShot() {
    QImage image = blank(16, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? 3.2 : 7.5;
        const double a = -M_PI / 2 + i * M_PI / 5;
        const QPointF pt(8 + r * std::cos(a), 8.5 + r * std::sin(a));
        i ? star.lineTo(pt) : star.moveTo(pt);
    }
    star.closeSubpath();
    p.fillPath(star, QColor("#F5B800"));
    p.setPen(QPen(QColor("#9A6B00"), 0.8));
    p.drawPath(star);
    return image;
}

QImage goodAudio() {
    QImage image = blank(16, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath speaker;
    speaker.moveTo(1.5, 6);
    speaker.lineTo(4.5, 6);
    speaker.lineTo(8.5, 2.5);
    speaker.lineTo(8.5, 13.5);
    speaker.lineTo(4.5, 10);
    speaker.lineTo(1.5, 10);
    speaker.closeSubpath();
    p.fillPath(speaker, QColor("#2F6FD6"));
    p.setPen(QPen(QColor("#2F6FD6"), 1.3, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(6, 5, 5, 6), -60 * 16, 120 * 16);
    p.drawArc(QRectF(6, 2.5, 8.5, 11), -60 * 16, 120 * 16);
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <resources/images folder>\n", argv[0]);
        return 2;
    }
    g_out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(g_out);
    for (int n = 0; n < int(kThemes.size()); ++n) {
        const Theme& t = kThemes[size_t(n)];
        save(background(t), QStringLiteral("bg%1").arg(n));
        for (const char column : {'l', 'c', 'r'}) {
            const QString c = QString(QLatin1Char(column));
            save(stripPiece(t, column, true), QStringLiteral("header_top_%1_%2").arg(c).arg(n));
            save(stripPiece(t, column, false), QStringLiteral("footer_bottom_%1_%2").arg(c).arg(n));
            save(bodyPiece(t, column), QStringLiteral("body_%1_%2").arg(c).arg(n));
        }
    }
    save(goodShot(), QStringLiteral("goodshot"));
    save(goodAudio(), QStringLiteral("goodaudio"));

    return 0;
}
