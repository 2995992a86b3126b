// How `ambrel run` fades from one temperature and brightness to another:
// equal steps at equal intervals, at most 60 a second, and inside a fade of a
// second or more none larger than 50 K. No I/O.
#pragma once

namespace ambrel_tool {

inline constexpr double kMaxWritesPerSecond = 60.0;
inline constexpr double kMaxFadeStepKelvin = 50.0;

struct FadePlan {
    int steps = 1;          // step k of 1..steps is written at duration * k / steps
    double duration = 0.0;  // seconds; 0 writes the end at once
};

// The plan for a fade of fadeSeconds (0: none). A change that 60 steps a
// second cannot carry in 50 K steps takes longer than asked, not larger
// steps; one without any change is a single step.
FadePlan PlanFade(double fadeSeconds, double fromKelvin, double toKelvin, double fromBrightness,
                  double toBrightness);

// The plan for a fade of fadeSeconds between two ramps whose entries differ
// by at most largestChange (of 65535): equal steps, at most 60 a second,
// none finer than one can see.
FadePlan PlanRampFade(double fadeSeconds, int largestChange);

// Seconds after the fade's start when step k (1..steps) is due.
double FadeStepTime(const FadePlan& plan, int step);

// The fraction of the way from the start to the end at step k, k / steps.
double FadeStepFraction(const FadePlan& plan, int step);

}  // namespace ambrel_tool
