#include "BandFilter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define ORVEKTAMLO_STEREO_SSE2 1
#else
 #define ORVEKTAMLO_STEREO_SSE2 0
#endif

namespace orvektamlo
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double divergenceLimit = 1.0e12;
constexpr double flushLimit = 1.0e-30;
// Eight decimals on purpose: the user's Q is measured against this, not against sqrt(0.5).
constexpr double qReference = 0.70710678;

// Not finite, or beyond the limit: NaN fails the comparison and infinity exceeds the limit, so
// one comparison covers all three.
bool diverged (double v) noexcept { return ! (std::abs (v) <= divergenceLimit); }
double flushed (double v) noexcept { return std::abs (v) < flushLimit ? 0.0 : v; }

int sectionCountForSlope (int slope) noexcept
{
    static constexpr int counts[] { 1, 1, 2, 3, 4 };
    return counts[std::clamp (slope, 0, 4)];
}

// butterworthQ for every cascade the cut slopes use, taken once: a redesign during a glide
// then costs no cosines. Same function, same arguments, so the same values.
struct ButterworthQs
{
    double q[BandFilter::maxSections + 1][BandFilter::maxSections] {};

    ButterworthQs() noexcept
    {
        for (int n = 1; n <= BandFilter::maxSections; ++n)
            for (int i = 0; i < n; ++i)
                q[n][i] = butterworthQ (i, n);
    }
};

// Built when the library loads, so the audio thread never meets a first-use guard.
const ButterworthQs butterworthQs;

double butterworthQTable (int i, int n) noexcept { return butterworthQs.q[n][i]; }

double sectionQ (const BandSettings& s, int i, int n) noexcept
{
    if (! isCutType (s.type))
        return s.q;

    const int slope = std::clamp ((int) s.slope, 0, 4);
    if (slope == slope12)
        return s.q;
    if (slope == slope18)
        return s.q / qReference;

    const double q = butterworthQTable (i, n);
    return i == n - 1 ? q * (s.q / qReference) : q;
}

// A = 10^(gain / 40), so that A squared is the linear gain.
double amplitudeFor (double gainDb) noexcept
{
    gainDb = std::isfinite (gainDb) ? std::clamp (gainDb, -48.0, 48.0) : -48.0;
    return std::pow (10.0, gainDb / 40.0);
}

// What a section takes from its type, Q and amplitude: k and the output mix. A glide in
// frequency leaves all of it as it was.
SvfSection shapeSection (int type, double q, double A) noexcept
{
    if (! std::isfinite (q))
        q = 0.1;
    double k = q > 20.0 ? 0.05 : 1.0 / std::max (q, 0.1);

    const double A2 = A * A;

    SvfSection s;
    switch (type)
    {
        case lowShelf:
            s.m0 = 1.0; s.m1 = k * (A - 1.0); s.m2 = A2 - 1.0;
            break;
        case highShelf:
            s.m0 = A2; s.m1 = k * A * (1.0 - A); s.m2 = 1.0 - A2;
            break;
        case lowCut:
            s.m0 = 1.0; s.m1 = -k; s.m2 = -1.0;
            break;
        case highCut:
            s.m0 = 0.0; s.m1 = 0.0; s.m2 = 1.0;
            break;
        case bell:
        default:
            k /= A;
            s.m0 = 1.0; s.m1 = k * (A2 - 1.0); s.m2 = 0.0;
            break;
    }
    s.k = k;
    return s;
}

// The frequency's part of a shaped section: g (moved by the shelves) and the a coefficients.
void tuneSection (SvfSection& s, int type, double g, double A) noexcept
{
    if (type == lowShelf)
        g /= std::sqrt (A);
    else if (type == highShelf)
        g *= std::sqrt (A);

    s.g = g;
    s.a1 = 1.0 / (1.0 + g * (g + s.k));
    s.a2 = g * s.a1;
    s.a3 = g * s.a2;
}

template <typename T>
bool sameBits (T a, T b) noexcept
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}
} // namespace

double butterworthQ (int i, int n) noexcept
{
    return 1.0 / (2.0 * std::cos ((2.0 * i + 1.0) * pi / (4.0 * n)));
}

void BandFilter::design (const BandSettings& s, double fs) noexcept
{
    AmplitudeMemo memo;
    ShapeMemo shapes;
    design (s, fs, memo, shapes);
}

bool BandFilter::ShapeMemo::holds (int type, int slope, float q, double A) const noexcept
{
    return valid && type == shapeType && slope == shapeSlope && sameBits (q, shapeQ) && sameBits (A, amplitude);
}

double BandFilter::AmplitudeMemo::of (float gainDb) noexcept
{
    if (! valid || ! (gainDb == gain) || std::signbit (gainDb) != std::signbit (gain))
    {
        gain = gainDb;
        amplitude = amplitudeFor ((double) gainDb);
        valid = true;
    }
    return amplitude;
}

void BandFilter::design (const BandSettings& s, double fs, AmplitudeMemo& memo, ShapeMemo& shapes) noexcept
{
    channel = s.channel;

    const bool cut = isCutType (s.type);
    const int slope = std::clamp ((int) s.slope, 0, 4);
    numSections = cut ? sectionCountForSlope (slope) : 1;
    hasOnePole = cut && slope == slope18;

    if (hasOnePole)
        onePoleHighpass = s.type == lowCut;
    const double g = std::tan (tangentArgument (s.hz, fs));

    // The cuts ignore the gain, so they skip the power.
    const double A = cut ? 1.0 : memo.of (s.gain);

    if (! shapes.holds (s.type, slope, s.q, A))
    {
        for (int i = 0; i < numSections; ++i)
            shapes.sections[i] = shapeSection (s.type, sectionQ (s, i, numSections), A);
        shapes.shapeType = s.type;
        shapes.shapeSlope = slope;
        shapes.shapeQ = s.q;
        shapes.amplitude = A;
        shapes.valid = true;
    }

    for (int i = 0; i < numSections; ++i)
        sections[i] = shapes.sections[i];
    retune (g, s.type, A);
}

void BandFilter::retune (double g, int type, double A) noexcept
{
    if (hasOnePole)
        onePoleCoefficient = g / (1.0 + g);

    for (int i = 0; i < numSections; ++i)
        tuneSection (sections[i], type, g, A);
}

namespace
{
// The first-order section of one channel (18 dB/oct cuts only).
inline double runOnePole (BandFilter& f, double x, int ch) noexcept
{
    auto& st = f.onePoleState[ch];
    const double v = (x - st) * f.onePoleCoefficient;
    const double low = v + st;
    const double next = low + v;

    if (diverged (next))
    {
        st = 0.0;
        return 0.0;
    }

    st = flushed (next);
    return f.onePoleHighpass ? x - low : low;
}

// One sample of each of numChannels independent signals through the one-pole and the sections.
// The channels are interleaved stage by stage so that their dependency chains overlap; each one
// sees exactly the arithmetic of a lone channel.
// A positive fixedSections stands for f.numSections, known at compile time so the loop unrolls.
template <std::size_t numChannels, int fixedSections = 0>
inline void runStages (BandFilter& f, double (&x)[numChannels], const int (&ch)[numChannels]) noexcept
{
    if (f.hasOnePole)
        for (std::size_t n = 0; n < numChannels; ++n)
            x[n] = runOnePole (f, x[n], ch[n]);

    const int numSections = fixedSections > 0 ? fixedSections : f.numSections;
    for (int i = 0; i < numSections; ++i)
    {
        const auto& c = f.sections[i];

        for (std::size_t n = 0; n < numChannels; ++n)
        {
            auto& st = f.state[ch[n]][i];

            const double d = x[n] - st.ic2;
            const double bp = c.a1 * st.ic1 + c.a2 * d;
            const double lp = st.ic2 + c.a2 * st.ic1 + c.a3 * d;
            const double ic1 = 2.0 * bp - st.ic1;
            const double ic2 = 2.0 * lp - st.ic2;

            // Both tested without a short cut: one well-predicted branch instead of two.
            if (diverged (ic1) | diverged (ic2))
            {
                st = {};
                x[n] = 0.0;
            }
            else
            {
                st.ic1 = flushed (ic1);
                st.ic2 = flushed (ic2);
                x[n] = c.m0 * x[n] + c.m1 * bp + c.m2 * lp;
            }
        }
    }
}

#if ORVEKTAMLO_STEREO_SSE2
// Both channels through one section at once, left in the low lane and right in the high one.
// Each lane performs runStages' operations in the same order (packed IEEE arithmetic is exact
// per lane, and SSE2 is part of every x86-64 target), and the guards become masks: a diverged
// lane is cleared to +0 exactly as the branch would clear it.
inline __m128d runSectionStereo (const SvfSection& c, __m128d x, __m128d& ic1, __m128d& ic2) noexcept
{
    const __m128d absMask = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffLL));
    const __m128d limit = _mm_set1_pd (divergenceLimit);
    const __m128d tiny = _mm_set1_pd (flushLimit);
    const __m128d two = _mm_set1_pd (2.0);
    const __m128d a1 = _mm_set1_pd (c.a1), a2 = _mm_set1_pd (c.a2), a3 = _mm_set1_pd (c.a3);

    const __m128d d = _mm_sub_pd (x, ic2);
    const __m128d bp = _mm_add_pd (_mm_mul_pd (a1, ic1), _mm_mul_pd (a2, d));
    const __m128d lp = _mm_add_pd (_mm_add_pd (ic2, _mm_mul_pd (a2, ic1)), _mm_mul_pd (a3, d));
    const __m128d n1 = _mm_sub_pd (_mm_mul_pd (two, bp), ic1);
    const __m128d n2 = _mm_sub_pd (_mm_mul_pd (two, lp), ic2);

    const __m128d abs1 = _mm_and_pd (n1, absMask), abs2 = _mm_and_pd (n2, absMask);
    const __m128d ok = _mm_and_pd (_mm_cmple_pd (abs1, limit), _mm_cmple_pd (abs2, limit));
    ic1 = _mm_and_pd (n1, _mm_and_pd (ok, _mm_cmpnlt_pd (abs1, tiny)));
    ic2 = _mm_and_pd (n2, _mm_and_pd (ok, _mm_cmpnlt_pd (abs2, tiny)));

    const __m128d y = _mm_add_pd (_mm_add_pd (_mm_mul_pd (_mm_set1_pd (c.m0), x), _mm_mul_pd (_mm_set1_pd (c.m1), bp)),
                                  _mm_mul_pd (_mm_set1_pd (c.m2), lp));
    return _mm_and_pd (y, ok);
}

inline void loadStereoState (const BandFilter& f, int i, __m128d& ic1, __m128d& ic2) noexcept
{
    ic1 = _mm_set_pd (f.state[1][i].ic1, f.state[0][i].ic1);
    ic2 = _mm_set_pd (f.state[1][i].ic2, f.state[0][i].ic2);
}

inline void storeStereoState (BandFilter& f, int i, __m128d ic1, __m128d ic2) noexcept
{
    _mm_storel_pd (&f.state[0][i].ic1, ic1);
    _mm_storeh_pd (&f.state[1][i].ic1, ic1);
    _mm_storel_pd (&f.state[0][i].ic2, ic2);
    _mm_storeh_pd (&f.state[1][i].ic2, ic2);
}
#endif

// One stereo sample: runStages on both channels.
inline void runStagesStereo (BandFilter& f, double& left, double& right) noexcept
{
#if ORVEKTAMLO_STEREO_SSE2
    if (f.hasOnePole)
    {
        left = runOnePole (f, left, 0);
        right = runOnePole (f, right, 1);
    }

    __m128d x = _mm_set_pd (right, left);
    for (int i = 0; i < f.numSections; ++i)
    {
        __m128d ic1, ic2;
        loadStereoState (f, i, ic1, ic2);
        x = runSectionStereo (f.sections[i], x, ic1, ic2);
        storeStereoState (f, i, ic1, ic2);
    }

    _mm_storel_pd (&left, x);
    _mm_storeh_pd (&right, x);
#else
    double v[2] { left, right };
    runStages<2> (f, v, { 0, 1 });
    left = v[0];
    right = v[1];
#endif
}

// A run of stereo samples with a section count known at compile time. The integrators stay in
// registers for the whole run instead of going through memory on every sample, which takes the
// store-to-load delay off each section's recursion.
template <int numSections>
void runStereoRun (BandFilter& f, const double* inL, const double* inR, double* outL, double* outR, int n) noexcept
{
#if ORVEKTAMLO_STEREO_SSE2
    constexpr auto count = (std::size_t) numSections;
    __m128d ic1[count], ic2[count];
    for (int i = 0; i < numSections; ++i)
        loadStereoState (f, i, ic1[i], ic2[i]);

    for (int j = 0; j < n; ++j)
    {
        double l = inL[j], r = inR[j];
        if (f.hasOnePole)
        {
            l = runOnePole (f, l, 0);
            r = runOnePole (f, r, 1);
        }

        __m128d x = _mm_set_pd (r, l);
        for (int i = 0; i < numSections; ++i)
            x = runSectionStereo (f.sections[i], x, ic1[i], ic2[i]);

        _mm_storel_pd (outL + j, x);
        _mm_storeh_pd (outR + j, x);
    }

    for (int i = 0; i < numSections; ++i)
        storeStereoState (f, i, ic1[i], ic2[i]);
#else
    for (int j = 0; j < n; ++j)
    {
        double v[2] { inL[j], inR[j] };
        runStages<2, numSections> (f, v, { 0, 1 });
        outL[j] = v[0];
        outR[j] = v[1];
    }
#endif
}
} // namespace

double BandFilter::processSample (double x, int ch) noexcept
{
    double v[1] { x };
    runStages<1> (*this, v, { ch });
    return v[0];
}

void BandFilter::processStereoSample (double& left, double& right) noexcept
{
    runStagesStereo (*this, left, right);
}

// The section count is resolved once for the run.
void BandFilter::processStereoRun (const double* inL, const double* inR, double* outL, double* outR, int n) noexcept
{
    switch (numSections)
    {
        case 1: runStereoRun<1> (*this, inL, inR, outL, outR, n); break;
        case 2: runStereoRun<2> (*this, inL, inR, outL, outR, n); break;
        case 3: runStereoRun<3> (*this, inL, inR, outL, outR, n); break;
        case 4: runStereoRun<4> (*this, inL, inR, outL, outR, n); break;
        default:
            for (int j = 0; j < n; ++j)
            {
                double l = inL[j], r = inR[j];
                runStagesStereo (*this, l, r);
                outL[j] = l;
                outR[j] = r;
            }
            break;
    }
}

void BandFilter::clearState() noexcept
{
    for (auto& channelState : state)
        for (auto& s : channelState)
            s = {};

    onePoleState[0] = onePoleState[1] = 0.0;
}

std::complex<double> BandFilter::sectionResponse (const SvfSection& s, std::complex<double> z1) noexcept
{
    const double g = s.g, k = s.k, g2 = g * g;
    const auto z2 = z1 * z1;
    const auto D = (1.0 + g * k + g2) + 2.0 * (g2 - 1.0) * z1 + (1.0 - g * k + g2) * z2;
    const auto N = (s.m1 * g) * (1.0 - z2) + (s.m2 * g2) * ((1.0 + z1) * (1.0 + z1));
    // One division, by the conjugate: D never vanishes on the unit circle (the section is stable),
    // so the library's guarded complex division buys nothing here.
    const auto scaled = N * std::conj (D);
    const double d2 = std::norm (D);
    return s.m0 + std::complex<double> (scaled.real() / d2, scaled.imag() / d2);
}

std::complex<double> BandFilter::onePoleResponse (std::complex<double> z1) const noexcept
{
    const double G = onePoleCoefficient;
    const auto low = G * (1.0 + z1) / (1.0 - (1.0 - 2.0 * G) * z1);
    return onePoleHighpass ? 1.0 - low : low;
}

std::complex<double> BandFilter::unitCirclePoint (double hz, double fs) noexcept
{
    return std::polar (1.0, -2.0 * pi * hz / fs);
}

std::complex<double> BandFilter::response (double hz, double fs) const noexcept
{
    return response (unitCirclePoint (hz, fs));
}

std::complex<double> BandFilter::response (std::complex<double> z1) const noexcept
{
    std::complex<double> h = hasOnePole ? onePoleResponse (z1) : 1.0;

    for (int i = 0; i < numSections; ++i)
        h *= sectionResponse (sections[i], z1);

    return h;
}

double BandFilter::magnitudeDb (double hz, double fs) const noexcept
{
    return 20.0 * std::log10 (std::max (std::abs (response (hz, fs)), 1.0e-12));
}

} // namespace orvektamlo
