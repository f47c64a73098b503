/*
 * Turns float samples into two guarded double copies, dry and wet, and blends such rows back into
 * guarded float output. Each row works in pairs and finishes an odd sample with scalar code that
 * does the same operations in the same order, so a sample's bits don't depend on its position. The
 * mix overwrites wet in place, so a second call on the same row would mix it again.
 */
#include "SpanRows.h"

#include <cmath>
#include <limits>

#include <emmintrin.h>

namespace orvektamlo::rows
{
namespace
{
double guarded (double v) noexcept
{
    // Tested first because the comparisons below would turn an infinity into 1e6 and let a NaN
    // through.
    if (! std::isfinite (v))
        return 0.0;
    return v < -sampleLimit ? -sampleLimit : (sampleLimit < v ? sampleLimit : v);
}

// max and min pick the limit only where the sample lies beyond it or equals it, so in range the
// sample passes with its bits (a negative zero stays one); not finite fails the mask and gives +0.
__m128d guarded (__m128d v) noexcept
{
    const __m128d absMask = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffLL));
    // An ordered compare is false for a NaN, and an infinity exceeds the largest double, so either
    // one gets an all-zero mask.
    const __m128d finite = _mm_cmple_pd (_mm_and_pd (v, absMask), _mm_set1_pd (std::numeric_limits<double>::max()));
    const __m128d limited = _mm_min_pd (_mm_max_pd (v, _mm_set1_pd (-sampleLimit)), _mm_set1_pd (sampleLimit));
    return _mm_and_pd (limited, finite);
}
} // namespace

void widenGuarded (const float* in, double* dry, double* wet, int n) noexcept
{
    int j = 0;
    for (; j + 2 <= n; j += 2)
    {
        // Loads exactly 8 bytes, two floats, so the last pair reads nothing past the row.
        const __m128 pair = _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (in + j)));
        const __m128d v = guarded (_mm_cvtps_pd (pair));
        _mm_storeu_pd (dry + j, v);
        _mm_storeu_pd (wet + j, v);
    }
    for (; j < n; ++j)
        dry[j] = wet[j] = guarded ((double) in[j]);
}

void mixOutput (const double* dry, double* wet, const double* w, const double* gain, const double* match, float* out, int n) noexcept
{
    const __m128d one = _mm_set1_pd (1.0);
    int j = 0;
    for (; j + 2 <= n; j += 2)
    {
        const __m128d share = _mm_loadu_pd (w + j);
        const __m128d processed = _mm_mul_pd (_mm_mul_pd (_mm_mul_pd (_mm_loadu_pd (wet + j), _mm_loadu_pd (gain + j)),
                                                          _mm_loadu_pd (match + j)),
                                              share);
        const __m128d v = _mm_add_pd (_mm_mul_pd (_mm_loadu_pd (dry + j), _mm_sub_pd (one, share)), processed);
        // wet keeps the mix from before the guard: a mix of 3e6 stays 3e6 here while out gets 1e6.
        _mm_storeu_pd (wet + j, v);
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (out + j), _mm_castps_si128 (_mm_cvtpd_ps (guarded (v))));
    }
    for (; j < n; ++j)
    {
        // With dry 2, wet 1, w 0.25, gain 2 and match 0.5 this gives 1.5 + 0.25 = 1.75.
        wet[j] = dry[j] * (1.0 - w[j]) + wet[j] * gain[j] * match[j] * w[j];
        out[j] = (float) guarded (wet[j]);
    }
}
void mixOutput (const double* dry, double* wet, double w, double gain, double match, float* out, int n) noexcept
{
    const __m128d share = _mm_set1_pd (w), dryShare = _mm_set1_pd (1.0 - w);
    const __m128d g = _mm_set1_pd (gain), e = _mm_set1_pd (match);
    int j = 0;
    for (; j + 2 <= n; j += 2)
    {
        const __m128d processed = _mm_mul_pd (_mm_mul_pd (_mm_mul_pd (_mm_loadu_pd (wet + j), g), e), share);
        const __m128d v = _mm_add_pd (_mm_mul_pd (_mm_loadu_pd (dry + j), dryShare), processed);
        _mm_storeu_pd (wet + j, v);
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (out + j), _mm_castps_si128 (_mm_cvtpd_ps (guarded (v))));
    }
    for (; j < n; ++j)
    {
        wet[j] = dry[j] * (1.0 - w) + wet[j] * gain * match * w;
        out[j] = (float) guarded (wet[j]);
    }
}
} // namespace orvektamlo::rows
