#pragma once
// Colour fixtures made on the spot: grey and CMYK colour profiles (Little CMS) and
// one-colour JPEGs in grey or CMYK (libjpeg), for tests of the default profiles.
#include <QByteArray>
#include <QColor>
#include <QString>

#include <array>

namespace ColourFixtures {
// A grey profile whose tone curve is a plain power `gamma` (1.0: linear).
bool writeGreyProfile(const QString& path, double gamma);
// An output-class CMYK profile whose table maps ink to halfFormula's RGB.
bool writeCMYKProfile(const QString& path);
// The RGB the CMYK profile above gives for ink fractions: half the plain formula's.
QColor halfFormula(double c, double m, double y, double k);
// A 16 × 16 CMYK JPEG of ink fractions, stored inverted under an Adobe segment as
// most CMYK software writes it; with `icc`, that profile embedded.
bool writeCMYKJPEG(const QString& path, const std::array<double, 4>& ink, const QByteArray& icc = QByteArray());
// A 16 × 16 grey JPEG of one value with the profile `icc` embedded (none when empty).
bool writeGreyJPEG(const QString& path, int value, const QByteArray& icc = QByteArray());
}
