#include "screen/icc_export.h"

#include <cstdio>
#include <memory>
#include <type_traits>
#include <vector>

#include "colorimetry/chromatic_adaptation.h"
#include "lcms2.h"
#include "screen/profile_findings.h"

namespace ambrel_tool {
namespace {

// The gamma the gain solver assumes (its gains are 1/2.2 powers).
constexpr double kDisplayGamma = 2.2;

struct ContextDeleter {
    void operator()(cmsContext c) const { cmsDeleteContext(c); }
};
struct ProfileDeleter {
    void operator()(void* p) const { cmsCloseProfile(static_cast<cmsHPROFILE>(p)); }
};
struct CurveDeleter {
    void operator()(cmsToneCurve* c) const { cmsFreeToneCurve(c); }
};
struct MluDeleter {
    void operator()(cmsMLU* m) const { cmsMLUfree(m); }
};
struct DictDeleter {
    void operator()(void* d) const { cmsDictFree(static_cast<cmsHANDLE>(d)); }
};

double FromFixed(int32_t v) { return v / 65536.0; }

cmsCIEXYZ ToLcms(const XYZ& v) { return {v.X, v.Y, v.Z}; }

void PutBe32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

bool WriteText(cmsContext ctx, cmsHPROFILE profile, cmsTagSignature sig, const std::string& text) {
    std::unique_ptr<cmsMLU, MluDeleter> mlu(cmsMLUalloc(ctx, 1));
    return mlu && cmsMLUsetASCII(mlu.get(), "en", "US", text.c_str()) &&
           cmsWriteTag(profile, sig, mlu.get());
}

bool WriteMetadata(cmsContext ctx, cmsHPROFILE profile,
                   const std::vector<std::pair<std::string, std::string>>& metadata) {
    if (metadata.empty()) return true;
    std::unique_ptr<void, DictDeleter> dict(cmsDictAlloc(ctx));
    if (!dict) return false;
    // Printable ASCII only: an X output's name may hold any byte.
    auto wide = [](const std::string& text) {
        std::wstring w;
        for (unsigned char c : text) w += (c >= 0x20 && c < 0x7F) ? wchar_t(c) : L'?';
        return w;
    };
    for (const auto& [name, value] : metadata) {
        const std::wstring wideName = wide(name);
        const std::wstring wideValue = wide(value);
        if (!cmsDictAddEntry(dict.get(), wideName.c_str(), wideValue.c_str(), nullptr, nullptr)) {
            return false;
        }
    }
    return cmsWriteTag(profile, cmsSigMetaTag, dict.get());
}

}  // namespace

XYZ IccD50() { return {FromFixed(0xF6D6), FromFixed(0x10000), FromFixed(0xD32D)}; }

std::string ExportDisplayProfile(const std::string& path, const DisplayColorContext& context,
                                 const ColorRamp& ramp, const std::string& description) {
    const std::string failed = "cannot write the profile '" + path + "'";
    std::string why;
    const std::vector<uint8_t> bytes = DisplayProfileBytes(context, ramp, description, {}, &why);
    if (bytes.empty()) return failed + ": " + why;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return failed;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) return failed;
    return std::string();
}

std::vector<uint8_t> DisplayProfileBytes(const DisplayColorContext& context, const ColorRamp& ramp,
                                         const std::string& description,
                                         const std::vector<std::pair<std::string, std::string>>& metadata,
                                         std::string* why) {
    auto fail = [why](const char* reason) {
        *why = reason;
        return std::vector<uint8_t>();
    };
    // A context of our own: the library's private one is never touched.
    std::unique_ptr<std::remove_pointer_t<cmsContext>, ContextDeleter> ctx(cmsCreateContext(nullptr, nullptr));
    if (!ctx) return fail("Little CMS has no context");
    std::unique_ptr<void, ProfileDeleter> profile(cmsCreateProfilePlaceholder(ctx.get()));
    if (!profile) return fail("Little CMS made no profile");
    cmsHPROFILE h = profile.get();
    // Version 2: 'wtpt' holds the panel's own white and the colorants are
    // adapted to D50, as colour-managed desktops expect of a display profile.
    cmsSetProfileVersion(h, 2.4);
    cmsSetDeviceClass(h, cmsSigDisplayClass);
    cmsSetColorSpace(h, cmsSigRgbData);
    cmsSetPCS(h, cmsSigXYZData);
    cmsSetHeaderRenderingIntent(h, INTENT_PERCEPTUAL);

    // The context holds the colorants adapted to the panel white; ICC wants
    // them adapted to the connection space's D50, by the same Bradford.
    const ambrel::Matrix3 toD50 = ambrel::BradfordAdaptationMatrix(context.whiteXYZ, IccD50());
    const cmsCIEXYZ red = ToLcms(ambrel::ApplyMatrix3(toD50, context.redXYZ));
    const cmsCIEXYZ green = ToLcms(ambrel::ApplyMatrix3(toD50, context.greenXYZ));
    const cmsCIEXYZ blue = ToLcms(ambrel::ApplyMatrix3(toD50, context.blueXYZ));
    const cmsCIEXYZ white = ToLcms(context.whiteXYZ);

    std::unique_ptr<cmsToneCurve, CurveDeleter> gamma(cmsBuildGamma(ctx.get(), kDisplayGamma));
    std::unique_ptr<cmsToneCurve, CurveDeleter> planes[AMBREL_RAMP_PLANES];
    for (int p = 0; p < AMBREL_RAMP_PLANES; ++p) {
        planes[p].reset(cmsBuildTabulatedToneCurve16(ctx.get(), AMBREL_RAMP_LEVELS, ramp.plane[p]));
    }
    if (!gamma || !planes[0] || !planes[1] || !planes[2]) return fail("out of memory");
    const cmsToneCurve* vcgt[AMBREL_RAMP_PLANES] = {planes[0].get(), planes[1].get(), planes[2].get()};

    const bool tagged =
        WriteText(ctx.get(), h, cmsSigProfileDescriptionTag, description) &&
        WriteText(ctx.get(), h, cmsSigCopyrightTag, "No copyright, use freely") &&
        cmsWriteTag(h, cmsSigMediaWhitePointTag, &white) &&
        cmsWriteTag(h, cmsSigRedColorantTag, &red) &&
        cmsWriteTag(h, cmsSigGreenColorantTag, &green) &&
        cmsWriteTag(h, cmsSigBlueColorantTag, &blue) &&
        cmsWriteTag(h, cmsSigRedTRCTag, gamma.get()) &&
        cmsLinkTag(h, cmsSigGreenTRCTag, cmsSigRedTRCTag) &&
        cmsLinkTag(h, cmsSigBlueTRCTag, cmsSigRedTRCTag) &&
        cmsWriteTag(h, cmsSigVcgtTag, vcgt) &&
        WriteMetadata(ctx.get(), h, metadata);
    if (!tagged) return fail("Little CMS refused a tag");

    cmsUInt32Number size = 0;
    if (!cmsSaveProfileToMem(h, nullptr, &size) || size < 128) return fail("Little CMS cannot save it");
    std::vector<uint8_t> bytes(size);
    if (!cmsSaveProfileToMem(h, bytes.data(), &size)) return fail("Little CMS cannot save it");
    // Little CMS signs every profile as its own; this one is ours, and no
    // maker's. A version 2 profile carries no ID to keep in step.
    PutBe32(bytes, 80, ambrel::icGetSigVal(kExportCreator));
    return bytes;
}

}  // namespace ambrel_tool
