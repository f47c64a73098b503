/*
 * Turns band settings into a flat list of filter sections and runs that list in three ways: scalar
 * state-variable code, the same arithmetic with both channels in one SSE2 register, and framework
 * biquads. designCascade supplies the sections, and each constructor copies or converts them once,
 * so process does no design work. Every process call works in place, one sample through all
 * sections before the next, and carries filter state over to the next call. Samples are sanitised
 * on entry and exit in all three; the two state-variable cascades also check their state after
 * every section, which the biquads do not.
 */
#include "ReferenceCascades.h"

#include <cmath>

#include <emmintrin.h>

namespace tamlobench
{
namespace
{
constexpr double sampleLimit = 1.0e6;
constexpr double divergenceLimit = 1.0e12;
constexpr double flushLimit = 1.0e-30;

// NaN and the infinities become 0, and finite values are clamped, so 3.0e7 becomes 1.0e6. The
// finiteness test comes first because clamping would turn an infinity into a full-scale limit
// value.
inline double sanitised (double v) noexcept
{
    return std::isfinite (v) ? juce::jlimit (-sampleLimit, sampleLimit, v) : 0.0;
}

// Not finite or beyond the limit, in the band filter's own formulation (one comparison).
inline bool diverged (double v) noexcept { return ! (std::abs (v) <= divergenceLimit); }
// Clears tails too small to matter, such as 1.0e-31, before they decay into the slow denormal
// range. A NaN would pass through, which is why callers test diverged() first.
inline double flushed (double v) noexcept { return std::abs (v) < flushLimit ? 0.0 : v; }
} // namespace

// Sections come out in band order and, within a band, in the filter's own order. The loop takes
// each band by value, so rewriting hz leaves the caller's settings untouched.
std::vector<orvektamlo::SvfSection> designCascade (const std::array<orvektamlo::BandSettings, orvektamlo::numBands>& bands)
{
    std::vector<orvektamlo::SvfSection> out;
    for (auto s : bands)
    {
        // The path designs from exp of the single-precision log-frequency, not from the raw value.
        s.hz = (float) std::exp ((double) std::log (s.hz));

        orvektamlo::BandFilter f;
        f.design (s, sampleRate);
        for (int i = 0; i < f.numSections; ++i)
            out.push_back (f.sections[i]);
    }
    // The constructors below read exactly numCascadeSections entries without checking the size, so
    // a shorter list would be read past its end.
    jassert ((int) out.size() == numCascadeSections);
    return out;
}

MinimalSvfCascade::MinimalSvfCascade (const std::vector<orvektamlo::SvfSection>& s)
{
    for (int i = 0; i < numCascadeSections; ++i)
        sections[i] = s[(size_t) i];
}

void MinimalSvfCascade::process (float* left, float* right, int numSamples) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    for (int j = 0; j < numSamples; ++j)
    {
        double x[2] { sanitised ((double) left[j]), sanitised ((double) right[j]) };

        for (int i = 0; i < numCascadeSections; ++i)
        {
            const auto& c = sections[i];
            for (int ch = 0; ch < 2; ++ch)
            {
                auto& st = state[ch][i];
                // One trapezoidal state-variable step: ic1 and ic2 are the two integrator states,
                // and bp and lp are the band-pass and low-pass outputs they give with this input.
                // Each new state is twice the output minus the old state.
                const double d = x[ch] - st.ic2;
                const double bp = c.a1 * st.ic1 + c.a2 * d;
                const double lp = st.ic2 + c.a2 * st.ic1 + c.a3 * d;
                const double ic1 = 2.0 * bp - st.ic1;
                const double ic2 = 2.0 * lp - st.ic2;

                // The bitwise or evaluates both tests without a branch between them. On divergence
                // just this section of this channel is cleared and gives 0; the sections after it
                // carry on with that 0 as input.
                if (diverged (ic1) | diverged (ic2))
                {
                    st = {};
                    x[ch] = 0.0;
                    continue;
                }

                st.ic1 = flushed (ic1);
                st.ic2 = flushed (ic2);
                // On the right x[ch] is still this section's input, so m0 weighs the dry signal.
                // The result is the next section's input.
                x[ch] = c.m0 * x[ch] + c.m1 * bp + c.m2 * lp;
            }
        }

        left[j] = (float) sanitised (x[0]);
        right[j] = (float) sanitised (x[1]);
    }
}

MinimalSvfCascadeSse2::MinimalSvfCascadeSse2 (const std::vector<orvektamlo::SvfSection>& s)
{
    for (int i = 0; i < numCascadeSections; ++i)
        sections[i] = s[(size_t) i];
}

void MinimalSvfCascadeSse2::process (float* left, float* right, int numSamples) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    // Clears the sign bit of each lane, which is the absolute value of a double.
    const __m128d absMask = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffLL));
    const __m128d limit = _mm_set1_pd (divergenceLimit), tiny = _mm_set1_pd (flushLimit), two = _mm_set1_pd (2.0);

    for (int j = 0; j < numSamples; ++j)
    {
        // _mm_set_pd takes the high lane first, so left ends up in lane 0 and right in lane 1, the
        // order in which the results are stored below.
        __m128d x = _mm_set_pd (sanitised ((double) right[j]), sanitised ((double) left[j]));

        for (int i = 0; i < numCascadeSections; ++i)
        {
            const auto& c = sections[i];
            // The aligned load and store need 16-byte addresses, which the alignas on ic1 and ic2
            // provides.
            const __m128d s1 = _mm_load_pd (ic1[i]), s2 = _mm_load_pd (ic2[i]);
            const __m128d d = _mm_sub_pd (x, s2);
            const __m128d bp = _mm_add_pd (_mm_mul_pd (_mm_set1_pd (c.a1), s1), _mm_mul_pd (_mm_set1_pd (c.a2), d));
            const __m128d lp = _mm_add_pd (_mm_add_pd (s2, _mm_mul_pd (_mm_set1_pd (c.a2), s1)), _mm_mul_pd (_mm_set1_pd (c.a3), d));
            const __m128d n1 = _mm_sub_pd (_mm_mul_pd (two, bp), s1);
            const __m128d n2 = _mm_sub_pd (_mm_mul_pd (two, lp), s2);
            const __m128d abs1 = _mm_and_pd (n1, absMask), abs2 = _mm_and_pd (n2, absMask);
            // A comparison with NaN is false, so NaN and overlarge states both give an all-zero
            // mask. Each lane has its own mask: one channel can be reset while the other runs on.
            const __m128d ok = _mm_and_pd (_mm_cmple_pd (abs1, limit), _mm_cmple_pd (abs2, limit));
            // Two masks replace the scalar branches: a lane keeps its new state if it has not
            // diverged and is not below the flush limit, and becomes 0 otherwise.
            _mm_store_pd (ic1[i], _mm_and_pd (n1, _mm_and_pd (ok, _mm_cmpnlt_pd (abs1, tiny))));
            _mm_store_pd (ic2[i], _mm_and_pd (n2, _mm_and_pd (ok, _mm_cmpnlt_pd (abs2, tiny))));
            const __m128d y = _mm_add_pd (_mm_add_pd (_mm_mul_pd (_mm_set1_pd (c.m0), x), _mm_mul_pd (_mm_set1_pd (c.m1), bp)),
                                          _mm_mul_pd (_mm_set1_pd (c.m2), lp));
            x = _mm_and_pd (y, ok);
        }

        double out[2];
        _mm_storeu_pd (out, x);
        left[j] = (float) sanitised (out[0]);
        right[j] = (float) sanitised (out[1]);
    }
}

// With g = k = 1 the denominator is 3, 0, 1. A pure low-pass (m2 = 1, m0 = m1 = 0) gives the
// numerator 1, 2, 1, so the gain at DC is 4 / 4 = 1. The result is not divided by a0; the
// framework's coefficient class does that.
std::array<double, 6> biquadFromSvf (const orvektamlo::SvfSection& s) noexcept
{
    // H = m0 + m1 g (1 - z^-2) / D + m2 g^2 (1 + z^-1)^2 / D over the common denominator D.
    const double g = s.g, k = s.k, g2 = g * g;
    const double d0 = 1.0 + g * k + g2, d1 = 2.0 * (g2 - 1.0), d2 = 1.0 - g * k + g2;
    return { s.m0 * d0 + s.m1 * g + s.m2 * g2,
             s.m0 * d1 + 2.0 * s.m2 * g2,
             s.m0 * d2 - s.m1 * g + s.m2 * g2,
             d0, d1, d2 };
}

JuceBiquadCascade::JuceBiquadCascade (const std::vector<orvektamlo::SvfSection>& s)
{
    for (int i = 0; i < numCascadeSections; ++i)
    {
        const auto b = biquadFromSvf (s[(size_t) i]);
        // The filters hold this object by reference count, so it needs no delete, and both
        // channels share one set of coefficients.
        auto coefficients = new juce::dsp::IIR::Coefficients<double> (b[0], b[1], b[2], b[3], b[4], b[5]);
        for (auto& channel : filters)
        {
            channel[i].coefficients = coefficients;
            // Clears the state and sizes it for the order of the coefficients just assigned, so it
            // has to follow the assignment.
            channel[i].reset();
        }
    }
}

void JuceBiquadCascade::process (float* left, float* right, int numSamples) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    for (int j = 0; j < numSamples; ++j)
    {
        double l = sanitised ((double) left[j]);
        double r = sanitised ((double) right[j]);

        for (int i = 0; i < numCascadeSections; ++i)
        {
            l = filters[0][i].processSample (l);
            r = filters[1][i].processSample (r);
        }

        left[j] = (float) sanitised (l);
        right[j] = (float) sanitised (r);
    }

    // What the framework's block processing does after each block.
    for (auto& channel : filters)
        for (auto& f : channel)
            f.snapToZero();
}

} // namespace tamlobench
