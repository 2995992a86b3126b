#include "colorimetry/chromatic_adaptation.h"

#include <cmath>

namespace ambrel {

namespace {

// Bradford cone-response matrix (Lam 1985, as in ICC.1 Annex E).
const Matrix3 kBradford = {{
    {0.8951, 0.2664, -0.1614},
    {-0.7502, 1.7135, 0.0367},
    {0.0389, -0.0685, 1.0296},
}};

// The published seven-decimal inverse, not the computed inverse of kBradford:
// results must match the table to the last digit.
const Matrix3 kBradfordInverse = {{
    {0.9869929, -0.1470543, 0.1599627},
    {0.4323053, 0.5183603, 0.0492912},
    {-0.0085287, 0.0400428, 0.9684867},
}};

XYZ ConeResponse(const XYZ& w) {
    XYZ r;
    r.X = (0.8951 * w.X + 0.2664 * w.Y) - 0.1614 * w.Z;
    r.Y = (-0.7502 * w.X + 1.7135 * w.Y) + 0.0367 * w.Z;
    r.Z = (0.0389 * w.X - 0.0685 * w.Y) + 1.0296 * w.Z;
    return r;
}

}  // namespace

Matrix3 MultiplyMatrix3(const Matrix3& l, const Matrix3& r) {
    Matrix3 out;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            out.m[i][j] = (l.m[i][0] * r.m[0][j] + l.m[i][1] * r.m[1][j]) + l.m[i][2] * r.m[2][j];
        }
    }
    return out;
}

Matrix3 BradfordAdaptationMatrix(const XYZ& sourceWhite, const XYZ& destinationWhite) {
    const XYZ s = ConeResponse(sourceWhite);
    const XYZ d = ConeResponse(destinationWhite);
    const Matrix3 k = {{
        {d.X / s.X, 0.0, 0.0},
        {0.0, d.Y / s.Y, 0.0},
        {0.0, 0.0, d.Z / s.Z},
    }};
    return MultiplyMatrix3(MultiplyMatrix3(kBradfordInverse, k), kBradford);
}

XYZ ApplyMatrix3(const Matrix3& a, const XYZ& v) {
    XYZ out;
    out.X = a.m[0][0] * v.X + a.m[0][1] * v.Y + a.m[0][2] * v.Z;
    out.Y = a.m[1][0] * v.X + a.m[1][1] * v.Y + a.m[1][2] * v.Z;
    out.Z = a.m[2][0] * v.X + a.m[2][1] * v.Y + a.m[2][2] * v.Z;
    return out;
}

double DeterminantMatrix3(const Matrix3& a) {
    const double (&m)[3][3] = a.m;
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

bool InvertMatrix3(const Matrix3& a, double minDeterminant, Matrix3* inverse) {
    const double det = DeterminantMatrix3(a);
    if (!std::isfinite(det) || !(std::fabs(det) >= minDeterminant)) return false;
    const double (&m)[3][3] = a.m;
    Matrix3 out;
    // Entry (i, j) is the cofactor of (j, i): the adjugate, transposed in place.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const int r0 = (j + 1) % 3, r1 = (j + 2) % 3;
            const int c0 = (i + 1) % 3, c1 = (i + 2) % 3;
            out.m[i][j] = (m[r0][c0] * m[r1][c1] - m[r0][c1] * m[r1][c0]) / det;
            if (!std::isfinite(out.m[i][j])) return false;
        }
    }
    *inverse = out;
    return true;
}

}  // namespace ambrel
