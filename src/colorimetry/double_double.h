// Double-double arithmetic: hi + lo with |lo| <= half an ulp of hi (Dekker,
// Knuth). Every step is one IEEE operation; the build does not contract them
// into fused multiply-adds, so every target computes the same bits.
#pragma once

#include "colorimetry/double_pair.h"

namespace ambrel {

struct DoubleDouble {
    double hi;
    double lo;
};

// a + b exactly, for |a| >= |b| (or a = 0).
inline DoubleDouble QuickTwoSum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// a + b exactly, in any order of magnitude.
inline DoubleDouble TwoSum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// a = hi + lo, each half of 26 bits or fewer, so their products are exact.
inline void Split(double a, double& hi, double& lo) {
    const double t = 134217729.0 * a;  // 2^27 + 1
    hi = t - (t - a);
    lo = a - hi;
}

// a * b exactly, barring overflow and underflow.
inline DoubleDouble TwoProduct(double a, double b) {
    const double p = a * b;
    double ah, al, bh, bl;
    Split(a, ah, al);
    Split(b, bh, bl);
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

inline DoubleDouble Add(DoubleDouble a, DoubleDouble b) {
    DoubleDouble s = TwoSum(a.hi, b.hi);
    const DoubleDouble t = TwoSum(a.lo, b.lo);
    s.lo += t.hi;
    s = QuickTwoSum(s.hi, s.lo);
    s.lo += t.lo;
    return QuickTwoSum(s.hi, s.lo);
}

inline DoubleDouble Multiply(DoubleDouble a, DoubleDouble b) {
    DoubleDouble p = TwoProduct(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return QuickTwoSum(p.hi, p.lo);
}

inline DoubleDouble Multiply(DoubleDouble a, double b) {
    DoubleDouble p = TwoProduct(a.hi, b);
    p.lo += a.lo * b;
    return QuickTwoSum(p.hi, p.lo);
}

inline DoubleDouble Negate(DoubleDouble a) { return {-a.hi, -a.lo}; }

inline DoubleDouble Divide(DoubleDouble a, DoubleDouble b) {
    const double q1 = a.hi / b.hi;
    DoubleDouble r = Add(a, Negate(Multiply(b, q1)));
    const double q2 = r.hi / b.hi;
    r = Add(r, Negate(Multiply(b, q2)));
    const double q3 = r.hi / b.hi;
    return Add(QuickTwoSum(q1, q2), {q3, 0.0});
}

// The same steps on two lanes at once, for two independent expansions.
struct DoubleDoublePair {
    DoublePair hi;
    DoublePair lo;
};

inline DoubleDoublePair QuickTwoSum(DoublePair a, DoublePair b) {
    const DoublePair s = a + b;
    return {s, b - (s - a)};
}

inline void Split(DoublePair a, DoublePair& hi, DoublePair& lo) {
    const DoublePair t = 134217729.0 * a;
    hi = t - (t - a);
    lo = a - hi;
}

inline DoubleDoublePair TwoProduct(DoublePair a, DoublePair b) {
    const DoublePair p = a * b;
    DoublePair ah, al, bh, bl;
    Split(a, ah, al);
    Split(b, bh, bl);
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

}  // namespace ambrel
