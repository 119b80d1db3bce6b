/*
 * Reads ICC profile files and profile bytes: the header gives the class and data colour space, and
 * the tag table gives the description. RGB profiles become a QColorSpace through Qt. Profiles come
 * from profileWithPath or profileWithData, and both run readHeader and drop data that fails it;
 * the exception is the empty-path profile, which stays empty. The three defaults are found through
 * paths in UserDefaults and are used by the CGImageCreateCopyWithDefaultSpace overloads. Those
 * overloads only tag RGB images, but send grey and CMYK samples through Little CMS into an sRGB
 * QImage. The soft-proof table sends a grid of linear RGB through a profile and back with
 * QColorTransform.
 */
#include "utilities/ZTColorProfile.h"

#include "platform/UserDefaults.h"

#include <QColorTransform>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <QtEndian>

#include <algorithm>

#include <lcms2.h>

namespace {
// Files larger than this are refused before they are read, so a large stray file in a colour
// folder is never loaded whole.
constexpr qint64 kMaxProfileBytes = 16 * 1024 * 1024;

// An out-of-range read gives 0 instead of failing. No signature checked here is 0, so a truncated
// profile fails those checks, and a tag count of 0 ends the scan.
quint32 be32(const QByteArray& d, qsizetype at) {
    if (at < 0 || at + 4 > d.size()) return 0;
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(d.constData() + at));
}
quint16 be16(const QByteArray& d, qsizetype at) {
    if (at < 0 || at + 2 > d.size()) return 0;
    return qFromBigEndian<quint16>(reinterpret_cast<const uchar*>(d.constData() + at));
}
}

QString ZTColorProfile::descriptionOf(const QByteArray& d) {
    // The tag count sits right after the 128-byte header. The table follows at 132, with 12 bytes
    // an entry (signature, offset, size), so entry 2 starts at 156.
    const quint32 count = be32(d, 128);
    // At most 1000 entries are scanned whatever the count says, and a table that runs past the
    // data ends the scan early.
    for (quint32 i = 0; i < count && i < 1000; ++i) {
        const qsizetype entry = 132 + qsizetype(i) * 12;
        if (entry + 12 > d.size()) break;
        if (be32(d, entry) != 0x64657363) continue;  // 'desc'
        // Offsets count from the start of the data. The first 'desc' entry decides the answer: a
        // bad range or an unknown type gives an empty string without looking at later entries.
        const qsizetype off = be32(d, entry + 4), size = be32(d, entry + 8);
        if (off < 0 || size < 12 || off + size > d.size()) return QString();
        const quint32 type = be32(d, off);
        if (type == 0x64657363) {  // 'desc': ASCII count then text
            const quint32 n = be32(d, off + 8);
            if (n == 0 || off + 12 + qsizetype(n) > d.size()) return QString();
            // The text is read as Latin-1 and cut at the first NUL, so a terminator inside the
            // counted bytes is dropped.
            return QString::fromLatin1(d.constData() + off + 12, qsizetype(n)).section(QChar(0), 0, 0);
        }
        if (type == 0x6D6C7563) {  // 'mluc': first record, UTF-16BE
            const quint32 records = be32(d, off + 8);
            if (records == 0) return QString();
            // Only the first record is read: its byte length at 20, and at 24 its offset counted
            // from the tag's start.
            const qsizetype len = be32(d, off + 20), start = off + be32(d, off + 24);
            if (len <= 0 || start + len > d.size()) return QString();
            QString s;
            // Two bytes make a character and an odd final byte is dropped, so a length of 9 gives
            // 4 characters.
            for (qsizetype k = 0; k + 1 < len; k += 2) s.append(QChar(be16(d, start + k)));
            return s;
        }
        return QString();
    }
    return QString();
}

bool ZTColorProfile::readHeader() {
    // An ICC header is 128 bytes with the signature 'acsp' at 36.
    if (mData.size() < 132 || be32(mData, 36) != 0x61637370) return false;
    // The class at 12 and the data colour space at 16 are later compared against the kClass and
    // kSpace codes. The 132-byte minimum above keeps the tag count at 128 inside the data.
    mClass = be32(mData, 12);
    mSpace = be32(mData, 16);
    // Names from the profile store are kept to 36 characters.
    mName = descriptionOf(mData).left(36);
    return true;
}

std::shared_ptr<ZTColorProfile> ZTColorProfile::profileWithPath(const QString& path) {
    // An empty path returns this profile without reading a header, so its class and space stay 0
    // and its data stays empty.
    std::shared_ptr<ZTColorProfile> p(new ZTColorProfile);
    if (path.isEmpty()) return p;  // no location
    QFile f(path);
    // An unreadable file, or one over kMaxProfileBytes, gives null rather than an empty profile.
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxProfileBytes) return nullptr;
    p->mPath = path;
    p->mData = f.readAll();
    if (!p->readHeader()) return nullptr;
    return p;
}

std::shared_ptr<ZTColorProfile> ZTColorProfile::profileWithData(const QByteArray& data) {
    std::shared_ptr<ZTColorProfile> p(new ZTColorProfile);
    // The bytes are kept as given, so the profile has no path and isEqual matches it only to
    // itself.
    p->mData = data;
    if (!p->readHeader()) return nullptr;
    return p;
}

static std::shared_ptr<ZTColorProfile> defaultProfile(const char* key) {
    // An unset or empty default gives null, never the empty-path profile, so callers see no
    // default rather than a profile with an invalid colour space.
    const QString path = UserDefaults::standard().stringForKey(QLatin1String(key));
    return path.isEmpty() ? nullptr : ZTColorProfile::profileWithPath(path);
}

std::shared_ptr<ZTColorProfile> ZTColorProfile::profileDefaultRGB() { return defaultProfile("DefaultRGBProfile"); }
std::shared_ptr<ZTColorProfile> ZTColorProfile::profileDefaultGray() { return defaultProfile("DefaultGrayProfile"); }
std::shared_ptr<ZTColorProfile> ZTColorProfile::profileDefaultCMYK() { return defaultProfile("DefaultCMYKProfile"); }

std::shared_ptr<ZTColorProfile> ZTColorProfile::profileWithGenericRGB() {
    // Qt's own sRGB is turned into ICC bytes and read back, so the result has a header, class and
    // space like a profile read from a file.
    return profileWithData(QColorSpace(QColorSpace::SRgb).iccProfile());
}

std::shared_ptr<ZTColorProfile> ZTColorProfile::profileWithLinearRGB() {
    // The colorants of the built-in linear profile, as chromaticities.
    auto xy = [](double X, double Y, double Z) { return QPointF(X / (X + Y + Z), Y / (X + Y + Z)); };
    // QColorSpace takes the white point first, then the red, green and blue primaries. xy divides
    // each XYZ triple by its sum, so 0.9505, 1.0, 1.0891 give x ≈ 0.3127 and y ≈ 0.3290.
    const QColorSpace linear(xy(0.9505, 1.0, 1.0891), xy(0.4543, 0.2426, 0.0148), xy(0.3533, 0.6744, 0.0904),
                             xy(0.1566, 0.0834, 0.7195), QColorSpace::TransferFunction::Linear);
    return profileWithData(linear.iccProfile());
}

// Each call walks the folders and reads every file anew; nothing is cached.
std::vector<std::shared_ptr<ZTColorProfile>> ZTColorProfile::arrayOfAllProfiles() {
    QStringList folders;
    for (const QString& base : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        folders << base + QStringLiteral("/icc") << base + QStringLiteral("/color/icc");
    }
    folders << QDir::homePath() + QStringLiteral("/.color/icc");
    QStringList files;
    for (const QString& folder : folders) {
        QDirIterator it(folder, {QStringLiteral("*.icc"), QStringLiteral("*.icm"), QStringLiteral("*.ICC"),
                                 QStringLiteral("*.ICM")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) files << it.next();
    }
    // Sorting gives path order, and removeDuplicates then drops any path gathered more than once.
    files.sort();
    files.removeDuplicates();
    std::vector<std::shared_ptr<ZTColorProfile>> out;
    for (const QString& f : files)
        if (auto p = profileWithPath(f)) out.push_back(p);
    return out;
}

std::vector<std::shared_ptr<ZTColorProfile>> ZTColorProfile::arrayOfAllProfilesWithSpace(quint32 space) {
    std::vector<std::shared_ptr<ZTColorProfile>> out;
    // A profile without a description is left out, as is any class other than display and output.
    for (auto& p : arrayOfAllProfiles())
        if (p->spaceType() == space && !p->description().isEmpty() &&
            (p->classType() == kClassDisplay || p->classType() == kClassOutput))
            out.push_back(p);
    return out;
}

QColorSpace ZTColorProfile::colorspace() const {
    // A grey or CMYK profile gives an invalid colour space, and so does the empty-path one, whose
    // space is 0. An RGB profile that Qt cannot parse gives Qt's invalid colour space too.
    if (mData.isEmpty() || mSpace != kSpaceRGB) return QColorSpace();
    return QColorSpace::fromIccProfile(mData);
}

bool ZTColorProfile::isEqual(const ZTColorProfile& other) const {
    if (&other == this) return true;
    // Only paths are compared, so two in-memory profiles are unequal even when their bytes are
    // identical.
    if (mPath.isEmpty() || other.mPath.isEmpty()) return false;
    return mPath == other.mPath;
}

std::vector<float> ZTColorProfile::dataForCISoftproofTextureWithGridSize(unsigned n) const {
    const auto linear = profileWithLinearRGB();
    const QColorSpace own = colorspace();
    // n is checked for 0 before the clamp, so n = 0 gives an empty table. n = 100 gives a table of
    // 64 × 64 × 64 × 4 = 1,048,576 floats.
    if (!linear || !own.isValid() || n == 0) return {};
    n = std::min(n, kMaxGridSize);
    const QColorSpace lin = linear->colorspace();
    // Both transforms are built once and reused for every grid point.
    const QColorTransform there = lin.transformationToColorSpace(own);
    const QColorTransform back = own.transformationToColorSpace(lin);
    std::vector<float> out(size_t(n) * n * n * 4, 0.0f);
    size_t k = 0;
    // Red varies fastest, then green, then blue, so entry (r, g, b) starts at ((b·n + g)·n + r)·4.
    for (unsigned b = 0; b < n; ++b)
        for (unsigned g = 0; g < n; ++g)
            for (unsigned r = 0; r < n; ++r) {
                // Maps a grid index to 0–1: with n = 5, index 3 gives 0.75. With n = 1 it gives 0
                // instead of dividing by zero.
                const auto f = [n](unsigned v) { return n == 1 ? 0.0f : float(v) / float(n - 1); };
                const QColor c = back.map(there.map(QColor::fromRgbF(f(r), f(g), f(b))));
                // Stored as bytes over 255, as a lookup texture is.
                out[k++] = float(qRound(c.redF() * 255)) / 255.0f;
                out[k++] = float(qRound(c.greenF() * 255)) / 255.0f;
                out[k++] = float(qRound(c.blueF() * 255)) / 255.0f;
                out[k++] = 1.0f;
            }
    return out;
}

namespace {
// Samples of `size` in the lcms pixel type `inputType`, `stride` bytes a row, through
// the profile `icc` into an sRGB picture; null when the profile is unusable for them.
QImage throughProfileToSRGB(const QByteArray& icc, cmsUInt32Number inputType, const QSize& size, const uchar* samples,
                            qsizetype stride) {
    // Either failure, an unparsable profile or no transform from it to sRGB, gives a null image,
    // and callers then keep their own picture.
    cmsHPROFILE in = cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size()));
    if (!in) return QImage();
    cmsHPROFILE out = cmsCreate_sRGBProfile();
    cmsHTRANSFORM t = cmsCreateTransform(in, inputType, out, TYPE_RGBA_8, INTENT_PERCEPTUAL, 0);
    // The profiles are closed as soon as the transform exists, since Little CMS keeps what the
    // transform needs; closing here also covers the failure return just below.
    cmsCloseProfile(in);
    cmsCloseProfile(out);
    if (!t) return QImage();
    QImage result(size, QImage::Format_RGBX8888);
    result.fill(Qt::white);  // the fourth byte stays 255; only colours are written
    // Rows are converted one at a time because the source stride may be wider than width × bytes
    // per pixel (QImage pads rows), and the target's rows likewise.
    for (int y = 0; y < size.height(); ++y)
        cmsDoTransform(t, samples + qsizetype(y) * stride, result.scanLine(y), cmsUInt32Number(size.width()));
    cmsDeleteTransform(t);
    // Tagging the result as sRGB lets Qt handle the converted picture like any other tagged image.
    result.setColorSpace(QColorSpace(QColorSpace::SRgb));
    return result;
}

// A default of the wrong kind, such as an RGB profile set as the CMYK default, gives empty data
// and counts as no default.
QByteArray defaultProfileData(const std::shared_ptr<ZTColorProfile>& profile, quint32 space) {
    return profile && profile->spaceType() == space ? profile->data() : QByteArray();
}
}  // namespace

DefaultProfiles DefaultProfiles::current() {
    // Each call reads all three settings and their files, even when only one kind is needed.
    return {ZTColorProfile::profileDefaultRGB(), ZTColorProfile::profileDefaultGray(), ZTColorProfile::profileDefaultCMYK()};
}

QImage CGImageCreateCopyWithDefaultSpace(const CMYKImage& image) {
    // A null image returns before any default is looked up, which spares the settings and file
    // reads.
    if (image.isNull()) return QImage();
    return CGImageCreateCopyWithDefaultSpace(image, DefaultProfiles::current());
}

QImage CGImageCreateCopyWithDefaultSpace(const QImage& image) {
    // A tagged image also returns unchanged before the lookup.
    if (image.isNull() || image.colorSpace().isValid()) return image;
    return CGImageCreateCopyWithDefaultSpace(image, DefaultProfiles::current());
}

QImage CGImageCreateCopyWithDefaultSpace(const CMYKImage& image, const DefaultProfiles& defaults) {
    // Too few samples give null; a 10 × 10 image needs 400 bytes. The stride passed below is width
    // × 4, so rows are taken as packed.
    if (image.isNull() || image.samples.size() < qsizetype(image.size.width()) * image.size.height() * 4) return QImage();
    const QByteArray icc = defaultProfileData(defaults.cmyk, ZTColorProfile::kSpaceCMYK);
    if (icc.isEmpty()) return QImage();
    return throughProfileToSRGB(icc, TYPE_CMYK_8, image.size, reinterpret_cast<const uchar*>(image.samples.constData()),
                                qsizetype(image.size.width()) * 4);
}

QImage CGImageCreateCopyWithDefaultSpace(const QImage& image, const DefaultProfiles& defaults) {
    if (image.isNull() || image.colorSpace().isValid()) return image;
    // Mono formats are widened to 8-bit grey, while 16-bit grey keeps its depth and goes through
    // as TYPE_GRAY_16. Indexed images and every other format take the RGB path below.
    const bool grey = image.format() == QImage::Format_Grayscale8 || image.format() == QImage::Format_Grayscale16 ||
                      image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB;
    if (grey) {
        const QByteArray icc = defaultProfileData(defaults.gray, ZTColorProfile::kSpaceGray);
        // With no usable grey default the image is returned untouched; it does not fall back to
        // the RGB default.
        if (icc.isEmpty()) return image;
        const QImage samples = image.format() == QImage::Format_Grayscale16 ? image
                                                                             : image.convertToFormat(QImage::Format_Grayscale8);
        const cmsUInt32Number type = samples.format() == QImage::Format_Grayscale16 ? TYPE_GRAY_16 : TYPE_GRAY_8;
        const QImage converted = throughProfileToSRGB(icc, type, samples.size(), samples.constBits(), samples.bytesPerLine());
        // A failed conversion also returns the original image.
        if (converted.isNull()) return image;
        QImage result = converted;
        // The converted image is new, so its resolution is copied over. The result is RGBX8888
        // sRGB whatever the source format was.
        result.setDotsPerMeterX(image.dotsPerMeterX());
        result.setDotsPerMeterY(image.dotsPerMeterY());
        return result;
    }
    // RGB pixels stay as they are and only the colour space is set. An unusable RGB default leaves
    // the image untagged.
    const QColorSpace space = defaults.rgb ? defaults.rgb->colorspace() : QColorSpace();
    if (!space.isValid()) return image;
    QImage copy = image;
    copy.setColorSpace(space);
    return copy;
}
