#pragma once

#include "BandModel.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace orvektamlo
{

// One trapezoidal (zero-delay feedback) state-variable section: output = m0 x + m1 bp + m2 lp.
struct SvfSection
{
    double g = 0.1;
    double k = 1.0;
    double a1 = 1.0;
    double a2 = 0.0;
    double a3 = 0.0;
    double m0 = 1.0;
    double m1 = 0.0;
    double m2 = 0.0;
};

// One band's filter: up to four SVF sections, optionally preceded by a one-pole section
// (18 dB/oct cuts). The audio path and the editor's curves use the same design, so the
// drawn response is exactly what is heard.
struct BandFilter
{
    static constexpr int maxSections = 4;

    struct Integrators
    {
        double ic1 = 0.0; // band-pass side
        double ic2 = 0.0; // low-pass side
    };

    SvfSection sections[maxSections];
    Integrators state[2][maxSections] {};
    double onePoleCoefficient = 0.0;
    double onePoleState[2] {};
    bool hasOnePole = false;
    bool onePoleHighpass = false;
    int channel = stereo;
    int numSections = 1;

    // Computes the coefficients for the settings at the sample rate; never touches the integrators.
    void design (const BandSettings& settings, double sampleRate) noexcept;

    // The gain's amplitude 10^(gain / 40), kept while the gain stays: a glide in frequency then
    // costs no power per redesign. Same function of the same value, so the same bits.
    struct AmplitudeMemo
    {
        float gain = 0.0f;
        double amplitude = 1.0;
        bool valid = false;

        double of (float gainDb) noexcept;
    };
    // The sections' k and output mix for the last type, slope, Q and amplitude, kept while those
    // stay: a glide in frequency then recomputes only g and the a coefficients. Same functions of
    // the same values, so the same bits.
    struct ShapeMemo
    {
        SvfSection sections[maxSections];
        int shapeType = 0;
        int shapeSlope = 0;
        float shapeQ = 0.0f;
        double amplitude = 0.0;
        bool valid = false;

        bool holds (int type, int slope, float q, double A) const noexcept;
    };
    void design (const BandSettings& settings, double sampleRate, AmplitudeMemo& memo, ShapeMemo& shapes) noexcept;

    // design() around its one tangent, g = tan (tangentArgument (hz, fs)): retune sets what g
    // moves (the one-pole and the sections' g and a coefficients) and keeps the sections' shape,
    // so after a design of the same type, slope, Q and gain it gives design's bits for a new hz.
    // Apart, the tangents of several bands can run side by side.
    static double tangentArgument (float hz, double sampleRate) noexcept
    {
        const double fmax = std::min (0.475 * sampleRate, 30000.0);
        const double f = std::isfinite (hz) ? (double) hz : 10.0;
        const double fc = f > fmax ? fmax : std::max (f, 10.0);
        return 3.14159265358979323846 * fc / sampleRate;
    }
    // A is used by the shelves only.
    void retune (double g, int type, double A) noexcept;

    // Runs one sample of channel 0 or 1 through the sections, advancing that channel's integrators.
    double processSample (double x, int ch) noexcept;

    // Both channels at once, with exactly processSample's result on channel 0 and on channel 1:
    // one sample, or a run of n samples (in and out may be the same arrays, not inside the filter).
    void processStereoSample (double& left, double& right) noexcept;
    void processStereoRun (const double* inL, const double* inR, double* outL, double* outR, int n) noexcept;

    void clearState() noexcept;

    // The exact transfer function of processSample at z = e^(j 2 pi hz / fs).
    std::complex<double> response (double hz, double sampleRate) const noexcept;
    // The same at a given unit-circle point z1 = e^(-j w), for callers that evaluate many bands at one w.
    std::complex<double> response (std::complex<double> z1) const noexcept;
    static std::complex<double> unitCirclePoint (double hz, double sampleRate) noexcept;
    double magnitudeDb (double hz, double sampleRate) const noexcept;

    static std::complex<double> sectionResponse (const SvfSection& s, std::complex<double> z1) noexcept;
    std::complex<double> onePoleResponse (std::complex<double> z1) const noexcept;
};

// Section Q of an n-section Butterworth cascade, section i.
double butterworthQ (int sectionIndex, int numSections) noexcept;

} // namespace orvektamlo
