#include "plot/spectral_locus.h"

#include <cmath>

namespace ambrel_tool {
namespace {

struct Cmf {
    double x, y, z;
};

constexpr double kFirstNanometres = 380.0;
constexpr double kStepNanometres = 5.0;

// CIE 1931 2-degree standard observer, x-bar y-bar z-bar at 5 nm (CIE 015:2018 / ISO 11664-1).
const Cmf kCmf[] = {
    {0.001368, 0.000039, 0.006450}, {0.002236, 0.000064, 0.010550},  // 380
    {0.004243, 0.000120, 0.020050}, {0.007650, 0.000217, 0.036210},  // 390
    {0.014310, 0.000396, 0.067850}, {0.023190, 0.000640, 0.110200},  // 400
    {0.043510, 0.001210, 0.207400}, {0.077630, 0.002180, 0.371300},  // 410
    {0.134380, 0.004000, 0.645600}, {0.214770, 0.007300, 1.039050},  // 420
    {0.283900, 0.011600, 1.385600}, {0.328500, 0.016840, 1.622960},  // 430
    {0.348280, 0.023000, 1.747060}, {0.348060, 0.029800, 1.782600},  // 440
    {0.336200, 0.038000, 1.772110}, {0.318700, 0.048000, 1.744100},  // 450
    {0.290800, 0.060000, 1.669200}, {0.251100, 0.073900, 1.528100},  // 460
    {0.195360, 0.090980, 1.287640}, {0.142100, 0.112600, 1.041900},  // 470
    {0.095640, 0.139020, 0.812950}, {0.057950, 0.169300, 0.616200},  // 480
    {0.032010, 0.208020, 0.465180}, {0.014700, 0.258600, 0.353300},  // 490
    {0.004900, 0.323000, 0.272000}, {0.002400, 0.407300, 0.212300},  // 500
    {0.009300, 0.503000, 0.158200}, {0.029100, 0.608200, 0.111700},  // 510
    {0.063270, 0.710000, 0.078250}, {0.109600, 0.793200, 0.057250},  // 520
    {0.165500, 0.862000, 0.042160}, {0.225750, 0.914850, 0.029840},  // 530
    {0.290400, 0.954000, 0.020300}, {0.359700, 0.980300, 0.013400},  // 540
    {0.433450, 0.994950, 0.008750}, {0.512050, 1.000000, 0.005750},  // 550
    {0.594500, 0.995000, 0.003900}, {0.678400, 0.978600, 0.002750},  // 560
    {0.762100, 0.952000, 0.002100}, {0.842500, 0.915400, 0.001800},  // 570
    {0.916300, 0.870000, 0.001650}, {0.978600, 0.816300, 0.001400},  // 580
    {1.026300, 0.757000, 0.001100}, {1.056700, 0.694900, 0.001000},  // 590
    {1.062200, 0.631000, 0.000800}, {1.045600, 0.566800, 0.000600},  // 600
    {1.002600, 0.503000, 0.000340}, {0.938400, 0.441200, 0.000240},  // 610
    {0.854450, 0.381000, 0.000190}, {0.751400, 0.321000, 0.000100},  // 620
    {0.642400, 0.265000, 0.000050}, {0.541900, 0.217000, 0.000030},  // 630
    {0.447900, 0.175000, 0.000020}, {0.360800, 0.138200, 0.000010},  // 640
    {0.283500, 0.107000, 0.000000}, {0.218700, 0.081600, 0.000000},  // 650
    {0.164900, 0.061000, 0.000000}, {0.121200, 0.044580, 0.000000},  // 660
    {0.087400, 0.032000, 0.000000}, {0.063600, 0.023200, 0.000000},  // 670
    {0.046770, 0.017000, 0.000000}, {0.032900, 0.011920, 0.000000},  // 680
    {0.022700, 0.008210, 0.000000}, {0.015840, 0.005723, 0.000000},  // 690
    {0.011359, 0.004102, 0.000000}, {0.008111, 0.002929, 0.000000},  // 700
    {0.005790, 0.002091, 0.000000}, {0.004109, 0.001484, 0.000000},  // 710
    {0.002899, 0.001047, 0.000000}, {0.002049, 0.000740, 0.000000},  // 720
    {0.001440, 0.000520, 0.000000}, {0.001000, 0.000361, 0.000000},  // 730
    {0.000690, 0.000249, 0.000000}, {0.000476, 0.000172, 0.000000},  // 740
    {0.000332, 0.000120, 0.000000}, {0.000235, 0.000085, 0.000000},  // 750
    {0.000166, 0.000060, 0.000000}, {0.000117, 0.000042, 0.000000},  // 760
    {0.000083, 0.000030, 0.000000}, {0.000059, 0.000021, 0.000000},  // 770
    {0.000042, 0.000015, 0.000000},                                  // 780
};
constexpr int kCmfCount = static_cast<int>(sizeof kCmf / sizeof kCmf[0]);

Chromaticity ChromaticityOfCmf(const Cmf& c) {
    const double s = (c.x + c.y) + c.z;
    return {c.x / s, c.y / s};
}

// Catmull-Rom between entries i and i + 1 at fraction t; the ends repeat.
double Cubic(double p0, double p1, double p2, double p3, double t) {
    return 0.5 * ((2 * p1) + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t +
                  (-p0 + 3 * p1 - 3 * p2 + p3) * t * t * t);
}

Cmf InterpolatedCmf(int i, double t) {
    const Cmf& a = kCmf[i > 0 ? i - 1 : 0];
    const Cmf& b = kCmf[i];
    const Cmf& c = kCmf[i + 1 < kCmfCount ? i + 1 : i];
    const Cmf& d = kCmf[i + 2 < kCmfCount ? i + 2 : kCmfCount - 1];
    // The functions are never negative; the cubic may dip below zero at z-bar's tail.
    return {std::fmax(0.0, Cubic(a.x, b.x, c.x, d.x, t)), std::fmax(0.0, Cubic(a.y, b.y, c.y, d.y, t)),
            std::fmax(0.0, Cubic(a.z, b.z, c.z, d.z, t))};
}

}  // namespace

const std::vector<SpectralPoint>& SpectralLocusTable() {
    static const std::vector<SpectralPoint> points = [] {
        std::vector<SpectralPoint> out;
        for (int i = 0; i < kCmfCount; ++i) {
            out.push_back({kFirstNanometres + kStepNanometres * i, ChromaticityOfCmf(kCmf[i])});
        }
        return out;
    }();
    return points;
}

const std::vector<SpectralPoint>& SpectralLocusFine() {
    static const std::vector<SpectralPoint> points = [] {
        std::vector<SpectralPoint> out;
        for (int i = 0; i + 1 < kCmfCount; ++i) {
            for (int k = 0; k < 5; ++k) {
                const Cmf c = k == 0 ? kCmf[i] : InterpolatedCmf(i, k / kStepNanometres);
                out.push_back({kFirstNanometres + kStepNanometres * i + k, ChromaticityOfCmf(c)});
            }
        }
        out.push_back({kFirstNanometres + kStepNanometres * (kCmfCount - 1),
                       ChromaticityOfCmf(kCmf[kCmfCount - 1])});
        return out;
    }();
    return points;
}

Chromaticity SpectralChromaticity(double nanometres) {
    const std::vector<SpectralPoint>& fine = SpectralLocusFine();
    const double at = std::fmin(std::fmax(nanometres - kFirstNanometres, 0.0),
                                static_cast<double>(fine.size() - 1));
    const size_t i = static_cast<size_t>(at);
    if (i + 1 >= fine.size()) return fine.back().xy;
    const double t = at - i;
    return {fine[i].xy.x + (fine[i + 1].xy.x - fine[i].xy.x) * t,
            fine[i].xy.y + (fine[i + 1].xy.y - fine[i].xy.y) * t};
}

}  // namespace ambrel_tool
