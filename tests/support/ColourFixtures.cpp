/*
 * Builds colour test files on disk with Little CMS and libjpeg. writeCMYKProfile fills a four-in,
 * three-out lookup table by sampling halfFormula through an sRGB-to-Lab transform, so a test knows
 * exactly which colour any ink gives. writeGreyProfile stores one power curve. writeCMYKJPEG and
 * writeGreyJPEG both go through writeJPEG, which writes a uniform 16 × 16 image at quality 100.
 * Failure is reported for a profile save and for opening the output file.
 */
#include "tests/support/ColourFixtures.h"

#include <QFile>

#include <cmath>
#include <cstdio>
#include <vector>

#include <jpeglib.h>
#include <lcms2.h>

namespace ColourFixtures {
namespace {
// The profile is closed whether or not the save worked, so callers never close it themselves.
bool saveProfile(cmsHPROFILE p, const QString& path) {
    const bool ok = cmsSaveProfileToFile(p, QFile::encodeName(path).constData());
    cmsCloseProfile(p);
    return ok;
}

// Called once per table node. The four 16-bit inputs become ink fractions (65535 → 1.0) and then
// halfFormula's RGB. That RGB goes to Lab through the transform passed as cargo and is encoded
// into three 16-bit outputs. Returning 1 keeps sampling going.
int sampleCMYK(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
    auto* toLab = static_cast<cmsHTRANSFORM>(cargo);
    const QColor rgb = halfFormula(in[0] / 65535.0, in[1] / 65535.0, in[2] / 65535.0, in[3] / 65535.0);
    const double srgb[3] = {rgb.redF(), rgb.greenF(), rgb.blueF()};
    cmsCIELab lab;
    cmsDoTransform(toLab, srgb, &lab, 1);
    cmsFloat2LabEncoded(out, &lab);
    return 1;
}

// A 16 × 16 JPEG of one colour: `samples` are one pixel's stored values, one a
// component; with `icc`, that profile embedded.
bool writeJPEG(const QString& path, J_COLOR_SPACE space, const std::vector<JSAMPLE>& samples,
               const QByteArray& icc) {
    FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!f) return false;
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, f);
    info.image_width = 16;
    info.image_height = 16;
    // One component per sample: 4 for CMYK, 1 for grey. Both this and in_color_space must be set
    // before jpeg_set_defaults, which reads them.
    info.input_components = int(samples.size());
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    // libjpeg takes the ICC segment only between jpeg_start_compress and the first scanline.
    if (!icc.isEmpty())
        jpeg_write_icc_profile(&info, reinterpret_cast<const JOCTET*>(icc.constData()), unsigned(icc.size()));
    std::vector<JSAMPLE> row;
    // One row repeats the pixel 16 times and is written for all 16 scanlines.
    for (int x = 0; x < 16; ++x) row.insert(row.end(), samples.begin(), samples.end());
    while (info.next_scanline < info.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(f);
    return true;
}

}  // namespace

// Each channel is half of (1 − ink)(1 − k). For example, no ink gives grey 0.5, and k = 1 gives
// black whatever the other inks.
QColor halfFormula(double c, double m, double y, double k) {
    return QColor::fromRgbF(float(0.5 * (1 - c) * (1 - k)), float(0.5 * (1 - m) * (1 - k)), float(0.5 * (1 - y) * (1 - k)));
}

bool writeGreyProfile(const QString& path, double gamma) {
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    cmsHPROFILE p = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    return saveProfile(p, path);
}

bool writeCMYKProfile(const QString& path) {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    // Little CMS lets both profiles be closed once the transform exists. The transform itself is
    // needed until sampling ends.
    cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    cmsCloseProfile(srgb);
    cmsCloseProfile(lab);
    cmsHPROFILE p = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(p, 4.3);
    cmsSetDeviceClass(p, cmsSigOutputClass);
    cmsSetColorSpace(p, cmsSigCmykData);
    cmsSetPCS(p, cmsSigLabData);
    cmsPipeline* pipe = cmsPipelineAlloc(nullptr, 4, 3);
    // Five grid points per ink axis, so 5⁴ = 625 nodes are sampled.
    cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 5, 4, 3, nullptr);
    cmsStageSampleCLut16bit(clut, sampleCMYK, toLab, 0);
    // Stored as A curves, table, B curves: the layout an ICC table tag takes.
    cmsPipelineInsertStage(pipe, cmsAT_BEGIN, cmsStageAllocToneCurves(nullptr, 4, nullptr));
    cmsPipelineInsertStage(pipe, cmsAT_END, clut);
    cmsPipelineInsertStage(pipe, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    // The tag is written from the pipeline, which is freed straight after. The transform goes only
    // once every node is sampled.
    cmsWriteTag(p, cmsSigAToB0Tag, pipe);
    cmsPipelineFree(pipe);
    cmsDeleteTransform(toLab);
    return saveProfile(p, path);
}

bool writeCMYKJPEG(const QString& path, const std::array<double, 4>& ink, const QByteArray& icc) {
    std::vector<JSAMPLE> stored;
    // Stored bytes are inverted ink. For example, 0.25 gives lround(63.75) = 64, stored as 191.
    for (double i : ink) stored.push_back(JSAMPLE(255 - std::lround(i * 255)));
    return writeJPEG(path, JCS_CMYK, stored, icc);
}

bool writeGreyJPEG(const QString& path, int value, const QByteArray& icc) {
    return writeJPEG(path, JCS_GRAYSCALE, {JSAMPLE(value)}, icc);
}
}  // namespace ColourFixtures
