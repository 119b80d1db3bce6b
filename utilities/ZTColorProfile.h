#pragma once
// Colour profiles (ICC files): their class, data colour space and name read from the
// file, the colour space they describe, and the defaults the user chose for each kind
// of image (the defaults keys "DefaultRGBProfile", "DefaultGrayProfile",
// "DefaultCMYKProfile" hold profile file paths; nothing writes or seeds them).
//
// RGB profiles become a QColorSpace, and Qt converts pictures tagged with them. Qt
// cannot tag pictures with grey or CMYK profiles: a grey or CMYK picture is converted
// through its profile into sRGB here instead (Little CMS), and shown from there.
#include <QByteArray>
#include <QColorSpace>
#include <QImage>
#include <QString>

#include "utilities/DeviceImages.h"

#include <memory>
#include <vector>

class ZTColorProfile {
public:
    // Four-character codes of the profile header.
    static constexpr quint32 kClassDisplay = 0x6D6E7472;  // 'mntr'
    static constexpr quint32 kClassOutput = 0x70727472;   // 'prtr'
    static constexpr quint32 kSpaceRGB = 0x52474220;      // 'RGB '
    static constexpr quint32 kSpaceGray = 0x47524159;     // 'GRAY'
    static constexpr quint32 kSpaceCMYK = 0x434D594B;     // 'CMYK'

    // The profile in the file at `path` (the whole path, however long); null when the
    // file cannot be read or is no profile. An empty path gives a profile without a
    // location, whose colour space is invalid.
    static std::shared_ptr<ZTColorProfile> profileWithPath(const QString& path);
    // A profile made from profile data in memory (no path).
    static std::shared_ptr<ZTColorProfile> profileWithData(const QByteArray& data);
    static std::shared_ptr<ZTColorProfile> profileDefaultRGB();
    static std::shared_ptr<ZTColorProfile> profileDefaultGray();
    static std::shared_ptr<ZTColorProfile> profileDefaultCMYK();
    // The standard RGB profile of the desktop (sRGB), and the built-in linear one.
    static std::shared_ptr<ZTColorProfile> profileWithGenericRGB();
    static std::shared_ptr<ZTColorProfile> profileWithLinearRGB();

    // Every profile installed in the colour folders (XDG data folders' "icc" and
    // "color/icc", and ~/.color/icc), in path order.
    static std::vector<std::shared_ptr<ZTColorProfile>> arrayOfAllProfiles();
    // Those of one data colour space that have a name and are display or output profiles.
    static std::vector<std::shared_ptr<ZTColorProfile>> arrayOfAllProfilesWithSpace(quint32 space);

    QString path() const { return mPath; }
    quint32 classType() const { return mClass; }
    quint32 spaceType() const { return mSpace; }
    QByteArray data() const { return mData; }
    // The profile's own description; at most 36 characters.
    QString description() const { return mName; }
    // Valid for RGB profiles Qt can use.
    QColorSpace colorspace() const;

    // Profiles with paths are equal when their paths are; one without a path is equal
    // only to itself.
    bool isEqual(const ZTColorProfile& other) const;

    // A lookup table of n × n × n RGBA entries (floats 0 to 1) taking linear RGB
    // through this profile and back. n is limited to kMaxGridSize; empty when the
    // profile has no usable colour space or n is 0.
    static constexpr unsigned kMaxGridSize = 64;
    std::vector<float> dataForCISoftproofTextureWithGridSize(unsigned n) const;

    // Reads the description text of profile data ('desc' or 'mluc' tag).
    static QString descriptionOf(const QByteArray& data);

private:
    ZTColorProfile() = default;
    bool readHeader();
    QString mPath;
    QByteArray mData;
    quint32 mClass = 0, mSpace = 0;
    QString mName;
};

// The user's default profiles, looked up together. The defaults store belongs to the
// main thread: work on another thread is handed the profiles looked up there.
struct DefaultProfiles {
    std::shared_ptr<ZTColorProfile> rgb, gray, cmyk;
    static DefaultProfiles current();
};

// The image in the default profile of its kind when it carries no colour space of its
// own (an untagged RGB image takes the default RGB profile, a grey one the default grey
// profile); otherwise the image as it is. A grey picture is given in sRGB, converted
// through its profile. Without a usable default profile of its kind, the image itself.
QImage CGImageCreateCopyWithDefaultSpace(const QImage& image);
// CMYK samples through the default CMYK profile into an sRGB picture; null when no
// usable default CMYK profile is set (the caller keeps its own decoding then).
QImage CGImageCreateCopyWithDefaultSpace(const CMYKImage& image);
// The same with defaults looked up before; any thread.
QImage CGImageCreateCopyWithDefaultSpace(const QImage& image, const DefaultProfiles& defaults);
QImage CGImageCreateCopyWithDefaultSpace(const CMYKImage& image, const DefaultProfiles& defaults);
