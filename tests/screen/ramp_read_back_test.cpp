// The one read-back comparison, over the gamma sizes CRTCs have: a ramp
// fitted as the route fits it matches, one 2 off still does, 3 off does not;
// a reply with no entries or planes of different sizes compares with nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "screen/ramp_read_back.h"

namespace {

using ambrel_tool::ReadBackDistance;
using ambrel_tool::ReadBackMatches;

// A warm ramp: red full, blue at 0.7, a slight curve.
ColorRamp WarmRamp() {
    ColorRamp ramp{};
    for (int c = 0; c < 3; ++c) {
        const double top = c == 0 ? 1.0 : c == 1 ? 0.85 : 0.7;
        for (int i = 0; i < 256; ++i) ramp.plane[c][i] = uint16_t(std::lround(top * 65535.0 * std::pow(i / 255.0, 1.1)));
    }
    return ramp;
}

// The ramp at size entries, worked out here: entry j lies at j * 255 /
// (size - 1), between two of the 256, linearly, rounded to nearest.
std::vector<uint16_t> Fitted(const uint16_t (&plane)[256], int size) {
    std::vector<uint16_t> out(static_cast<size_t>(size));
    for (int j = 0; j < size; ++j) {
        const double at = size == 1 ? 0.0 : j * 255.0 / (size - 1);
        const int below = std::min(254, int(std::floor(at)));
        const double f = at - below;
        out[size_t(j)] = uint16_t(std::lround(plane[below] + (plane[below + 1] - plane[below]) * f));
    }
    return out;
}

TEST(RampReadBack, EveryGammaSizeTakesTheFittedRampWithinTwoAndNoMore) {
    const ColorRamp ramp = WarmRamp();
    for (const int size : {256, 1024, 4096, 17, 2}) {
        SCOPED_TRACE("gamma size " + std::to_string(size));
        std::vector<uint16_t> planes[3];
        for (int c = 0; c < 3; ++c) planes[c] = Fitted(ramp.plane[c], size);
        EXPECT_EQ(ReadBackDistance(ramp, planes), 0);
        EXPECT_TRUE(ReadBackMatches(ramp, planes));

        // mutter's rounding: one entry of the middle plane 2 off (up where it can).
        const size_t mid = size_t(size / 2);
        const int step = planes[1][mid] > 65533 ? -2 : 2;
        planes[1][mid] = uint16_t(planes[1][mid] + step);
        EXPECT_EQ(ReadBackDistance(ramp, planes), 2);
        EXPECT_TRUE(ReadBackMatches(ramp, planes));
        planes[1][mid] = uint16_t(planes[1][mid] + (step > 0 ? 1 : -1));
        EXPECT_EQ(ReadBackDistance(ramp, planes), 3);
        EXPECT_FALSE(ReadBackMatches(ramp, planes));
        planes[1][mid] = uint16_t(planes[1][mid] - (step > 0 ? 3 : -3));

        // Another program's identity ramp in its place.
        for (int c = 0; c < 3; ++c) {
            for (int j = 0; j < size; ++j) planes[c][size_t(j)] = uint16_t(std::lround(j * 65535.0 / (size - 1)));
        }
        EXPECT_FALSE(ReadBackMatches(ramp, planes));
    }
}

TEST(RampReadBack, AReplyOfNoOneSizeComparesWithNothing) {
    const ColorRamp ramp = WarmRamp();
    std::vector<uint16_t> none[3];
    EXPECT_EQ(ReadBackDistance(ramp, none), -1);
    EXPECT_FALSE(ReadBackMatches(ramp, none));
    std::vector<uint16_t> uneven[3] = {Fitted(ramp.plane[0], 256), Fitted(ramp.plane[1], 256),
                                       Fitted(ramp.plane[2], 255)};
    EXPECT_EQ(ReadBackDistance(ramp, uneven), -1);
    EXPECT_FALSE(ReadBackMatches(ramp, uneven));
}

}  // namespace
