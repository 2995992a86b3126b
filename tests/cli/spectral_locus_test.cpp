// The tool's table of the CIE 1931 colour-matching functions against the
// published chromaticities of the spectrum.
#include <gtest/gtest.h>

#include <cmath>

#include "plot/spectral_locus.h"

namespace ambrel_tool {
namespace {

// CIE 1931 2-degree chromaticity coordinates x, y at 5 nm, 380..700 nm, as
// tabulated to four decimals.
const double kPublished[][2] = {
    {0.1741, 0.0050}, {0.1740, 0.0050}, {0.1738, 0.0049}, {0.1736, 0.0049}, {0.1733, 0.0048},
    {0.1730, 0.0048}, {0.1726, 0.0048}, {0.1721, 0.0048}, {0.1714, 0.0051}, {0.1703, 0.0058},
    {0.1689, 0.0069}, {0.1669, 0.0086}, {0.1644, 0.0109}, {0.1611, 0.0138}, {0.1566, 0.0177},
    {0.1510, 0.0227}, {0.1440, 0.0297}, {0.1355, 0.0399}, {0.1241, 0.0578}, {0.1096, 0.0868},
    {0.0913, 0.1327}, {0.0687, 0.2007}, {0.0454, 0.2950}, {0.0235, 0.4127}, {0.0082, 0.5384},
    {0.0039, 0.6548}, {0.0139, 0.7502}, {0.0389, 0.8120}, {0.0743, 0.8338}, {0.1142, 0.8262},
    {0.1547, 0.8059}, {0.1929, 0.7816}, {0.2296, 0.7543}, {0.2658, 0.7243}, {0.3016, 0.6923},
    {0.3373, 0.6589}, {0.3731, 0.6245}, {0.4087, 0.5896}, {0.4441, 0.5547}, {0.4788, 0.5202},
    {0.5125, 0.4866}, {0.5448, 0.4544}, {0.5752, 0.4242}, {0.6029, 0.3965}, {0.6270, 0.3725},
    {0.6482, 0.3514}, {0.6658, 0.3340}, {0.6801, 0.3197}, {0.6915, 0.3083}, {0.7006, 0.2993},
    {0.7079, 0.2920}, {0.7140, 0.2859}, {0.7190, 0.2809}, {0.7230, 0.2770}, {0.7260, 0.2740},
    {0.7283, 0.2717}, {0.7300, 0.2700}, {0.7311, 0.2689}, {0.7320, 0.2680}, {0.7327, 0.2673},
    {0.7334, 0.2666}, {0.7340, 0.2660}, {0.7344, 0.2656}, {0.7346, 0.2654}, {0.7347, 0.2653},
};

TEST(SpectralLocus, TheTableGivesThePublishedChromaticities) {
    const std::vector<SpectralPoint>& table = SpectralLocusTable();
    ASSERT_EQ(table.size(), 81u);  // 380..780 nm
    for (size_t i = 0; i < sizeof kPublished / sizeof kPublished[0]; ++i) {
        EXPECT_EQ(table[i].nanometres, 380 + 5.0 * i);
        // Four published decimals, so half a unit of the last; 555 nm is
        // tabulated as 0.3373 where its functions give 0.33736.
        EXPECT_NEAR(table[i].xy.x, kPublished[i][0], 0.7e-4) << table[i].nanometres << " nm";
        EXPECT_NEAR(table[i].xy.y, kPublished[i][1], 0.7e-4) << table[i].nanometres << " nm";
    }
}

TEST(SpectralLocus, TheFineCurvePassesThroughTheTableAndStaysBetweenItsEntries) {
    const std::vector<SpectralPoint>& table = SpectralLocusTable();
    const std::vector<SpectralPoint>& fine = SpectralLocusFine();
    ASSERT_EQ(fine.size(), 401u);
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(fine[5 * i].xy.x, table[i].xy.x);
        EXPECT_EQ(fine[5 * i].xy.y, table[i].xy.y);
    }
    // Between two tabulated wavelengths the curve stays near their chord: no
    // overshoot from the interpolation (the largest gap, near 505 nm, is 0.1).
    for (size_t i = 0; i + 1 < table.size() && table[i].nanometres < 700; ++i) {
        const Chromaticity a = table[i].xy, b = table[i + 1].xy;
        const double chord = std::hypot(b.x - a.x, b.y - a.y);
        for (size_t k = 1; k < 5; ++k) {
            const Chromaticity p = fine[5 * i + k].xy;
            EXPECT_LE(std::hypot(p.x - a.x, p.y - a.y), chord * 1.02) << fine[5 * i + k].nanometres;
            EXPECT_LE(std::hypot(p.x - b.x, p.y - b.y), chord * 1.02) << fine[5 * i + k].nanometres;
        }
    }
    EXPECT_EQ(SpectralChromaticity(520).x, table[28].xy.x);
}

}  // namespace
}  // namespace ambrel_tool
