/*
 * Computes eased progress for tweens and converts between eases and their names. Evaluate widens
 * its input to double, EvaluateD picks the formula in one switch, and the result is narrowed back
 * to float. Elastic cases take their wave from ElasticShape; bounce cases are built from OutBounce
 * by mirroring and halving. Nothing is kept between calls, so a result depends only on the
 * arguments.
 */
#include "engine/tween/Ease.h"

#include <array>
#include <cmath>

namespace engine {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfPi = kPi / 2.0;
constexpr double kTwoPi = kPi * 2.0;

// Four parabolas of equal steepness. k is d squared, so the offsets make neighbouring pieces meet
// at 1: at t = 2/d the second gives 0.25 + 0.75 and the third 0.0625 + 0.9375. Changing one
// constant alone breaks the joins.
double OutBounce(double t) {
    constexpr double k = 7.5625, d = 2.75;
    if (t < 1.0 / d) return k * t * t;
    if (t < 2.0 / d) {
        t -= 1.5 / d;
        return k * t * t + 0.75;
    }
    if (t < 2.5 / d) {
        t -= 2.25 / d;
        return k * t * t + 0.9375;
    }
    t -= 2.625 / d;
    return k * t * t + 0.984375;
}

double InBounce(double t) {
    return 1.0 - OutBounce(1.0 - t);
}

struct Elastic {
    double a, p, s;
};

// Amplitude, period and phase shift of the elastic eases for one duration.
Elastic ElasticShape(const EaseParams& params, double defaultPeriodFactor) {
    double d = params.duration;
    double p = params.period > 0.0f ? params.period : defaultPeriodFactor * d;
    double a = params.overshootOrAmplitude;
    double s;
    // asin(1 / a) has no value for an amplitude between 0 and 1, so a is raised to 1, where the
    // shift is a quarter period.
    if (a < 1.0) {
        a = 1.0;
        s = p / 4.0;
    } else {
        // Solves a * sin(s * kTwoPi / p) = 1, so the wave meets the curve's end without a jump.
        // The default amplitude of 1.70158 gives an s of about 0.1 p.
        s = p / kTwoPi * std::asin(1.0 / a);
    }
    return {a, p, s};
}

double EvaluateD(Ease ease, double t, const EaseParams& params) {
    const double t2 = 2.0 * t;
    const double d = params.duration;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1.0 - std::cos(t * kHalfPi);
        case Ease::OutSine:
            return std::sin(t * kHalfPi);
        case Ease::InOutSine:
            return -0.5 * (std::cos(kPi * t) - 1.0);
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return -t * (t - 2.0);
        // The power InOut eases work on t2, which runs from 0 to 2: first the In curve at half
        // size, then its mirror image. At t = 0.75, u is 0.5 and the result 0.875.
        case Ease::InOutQuad: {
            if (t2 < 1.0) return 0.5 * t2 * t2;
            double u = t2 - 1.0;
            return -0.5 * (u * (u - 2.0) - 1.0);
        }
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            double u = t - 1.0;
            return u * u * u + 1.0;
        }
        case Ease::InOutCubic: {
            if (t2 < 1.0) return 0.5 * t2 * t2 * t2;
            double u = t2 - 2.0;
            return 0.5 * (u * u * u + 2.0);
        }
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart: {
            double u = t - 1.0;
            return 1.0 - u * u * u * u;
        }
        case Ease::InOutQuart: {
            if (t2 < 1.0) return 0.5 * t2 * t2 * t2 * t2;
            double u = t2 - 2.0;
            return -0.5 * (u * u * u * u - 2.0);
        }
        case Ease::InQuint:
            return t * t * t * t * t;
        case Ease::OutQuint: {
            double u = t - 1.0;
            return u * u * u * u * u + 1.0;
        }
        case Ease::InOutQuint: {
            if (t2 < 1.0) return 0.5 * t2 * t2 * t2 * t2 * t2;
            double u = t2 - 2.0;
            return 0.5 * (u * u * u * u * u + 2.0);
        }
        case Ease::InExpo:
            // The power alone would leave 2^-10, about 0.001, at t = 0, so that end is returned
            // exactly.
            return t == 0.0 ? 0.0 : std::pow(2.0, 10.0 * (t - 1.0));
        case Ease::OutExpo:
            return t == 1.0 ? 1.0 : 1.0 - std::pow(2.0, -10.0 * t);
        case Ease::InOutExpo:
            if (t == 0.0) return 0.0;
            if (t == 1.0) return 1.0;
            if (t2 < 1.0) return 0.5 * std::pow(2.0, 10.0 * (t2 - 1.0));
            return 0.5 * (2.0 - std::pow(2.0, -10.0 * (t2 - 1.0)));
        case Ease::InCirc:
            // Needs t to be at most 1: beyond it the root's argument is negative and the result is
            // NaN.
            return 1.0 - std::sqrt(1.0 - t * t);
        case Ease::OutCirc: {
            double u = t - 1.0;
            return std::sqrt(1.0 - u * u);
        }
        case Ease::InOutCirc: {
            if (t2 < 1.0) return -0.5 * (std::sqrt(1.0 - t2 * t2) - 1.0);
            double u = t2 - 2.0;
            return 0.5 * (std::sqrt(1.0 - u * u) + 1.0);
        }
        case Ease::InElastic: {
            if (t == 0.0) return 0.0;
            if (t == 1.0) return 1.0;
            Elastic e = ElasticShape(params, 0.3);
            // Also keeps the division by e.p below from dividing by 0.
            if (e.p <= 0.0) return 1.0;  // no duration: already at the end
            double u = t - 1.0;
            return -(e.a * std::pow(2.0, 10.0 * u) * std::sin((u * d - e.s) * kTwoPi / e.p));
        }
        case Ease::OutElastic: {
            if (t == 0.0) return 0.0;
            if (t == 1.0) return 1.0;
            Elastic e = ElasticShape(params, 0.3);
            if (e.p <= 0.0) return 1.0;
            return e.a * std::pow(2.0, -10.0 * t) * std::sin((t * d - e.s) * kTwoPi / e.p) + 1.0;
        }
        case Ease::InOutElastic: {
            if (t == 0.0) return 0.0;
            if (t2 == 2.0) return 1.0;
            Elastic e = ElasticShape(params, 0.45);
            if (e.p <= 0.0) return 1.0;
            double u = t2 - 1.0;
            // At u = 0 this is -1 / e.a, so both halves below give 0.5 and join there.
            double wave = std::sin((u * d - e.s) * kTwoPi / e.p);
            if (t2 < 1.0) return -0.5 * e.a * std::pow(2.0, 10.0 * u) * wave;
            return 0.5 * e.a * std::pow(2.0, -10.0 * u) * wave + 1.0;
        }
        case Ease::InBack: {
            double s = params.overshootOrAmplitude;
            // Stays below 0 until t passes s / (s + 1), about 0.63 with the default overshoot.
            return t * t * ((s + 1.0) * t - s);
        }
        case Ease::OutBack: {
            double s = params.overshootOrAmplitude;
            double u = t - 1.0;
            return u * u * ((s + 1.0) * u + s) + 1.0;
        }
        case Ease::InOutBack: {
            // Each half is drawn at half height, which would shrink the overshoot; the larger s
            // keeps it near the 10 percent that InBack reaches by default.
            double s = params.overshootOrAmplitude * 1.525;
            if (t2 < 1.0) return 0.5 * (t2 * t2 * ((s + 1.0) * t2 - s));
            double u = t2 - 2.0;
            return 0.5 * (u * u * ((s + 1.0) * u + s) + 2.0);
        }
        case Ease::InBounce:
            return InBounce(t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            if (t < 0.5) return 0.5 * InBounce(t * 2.0);
            return 0.5 * OutBounce(t * 2.0 - 1.0) + 0.5;
    }
    // Reached only by a value outside the enum, which then acts as Linear.
    return t;
}

// Indexed by the enum's number, so the order must match Ease.
constexpr std::array<std::string_view, kEaseCount> kNames = {
    "Linear",       "InSine",  "OutSine",  "InOutSine",  "InQuad",    "OutQuad",
    "InOutQuad",    "InCubic", "OutCubic", "InOutCubic", "InQuart",   "OutQuart",
    "InOutQuart",   "InQuint", "OutQuint", "InOutQuint", "InExpo",    "OutExpo",
    "InOutExpo",    "InCirc",  "OutCirc",  "InOutCirc",  "InElastic", "OutElastic",
    "InOutElastic", "InBack",  "OutBack",  "InOutBack",  "InBounce",  "OutBounce",
    "InOutBounce",
};

}  // namespace

float Evaluate(Ease ease, float t, const EaseParams& params) {
    return static_cast<float>(EvaluateD(ease, static_cast<double>(t), params));
}

std::string_view EaseName(Ease ease) {
    // A negative value becomes a huge index here, so one test covers both ends.
    auto i = static_cast<size_t>(ease);
    return i < kNames.size() ? kNames[i] : std::string_view{};
}

std::optional<Ease> ParseEase(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<Ease>(i);
    return std::nullopt;
}

}  // namespace engine
