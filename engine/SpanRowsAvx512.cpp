// The span rows eight samples at a time, for the AVX-512 path: the same operations per sample as
// the SSE2 rows; the AVX2 rows take the few samples left over.
#include <immintrin.h>

#include "SpanRows.h"

namespace orvektamlo::rows
{
namespace
{
// Every sample stored to the float output, and every widened input, passes through here before it
// is used. The ordered compare of the magnitude with the largest finite double fails for NaN as
// well as for both infinities, so the mask bit alone decides which lanes become 0.
__m512d guarded (__m512d v) noexcept
{
    const __mmask8 finite = _mm512_cmp_pd_mask (_mm512_abs_pd (v), _mm512_set1_pd (1.7976931348623157e308), _CMP_LE_OS);
    const __m512d limited = _mm512_min_pd (_mm512_max_pd (v, _mm512_set1_pd (-sampleLimit)), _mm512_set1_pd (sampleLimit));
    // Zeroing comes last because the clamp alone would turn an infinity into plus or minus 1e6 and
    // a NaN into a limit value.
    return _mm512_maskz_mov_pd (finite, limited);
}

void store (float* out, __m512d v) noexcept { _mm256_storeu_ps (out, _mm512_cvtpd_ps (guarded (v))); }
} // namespace

void widenGuardedAvx512 (const float* in, double* dry, double* wet, int n) noexcept
{
    int j = 0;
    // With n = 20, two passes take 16 samples and the AVX2 call gets the last 4; below 8 it gets
    // them all.
    for (; j + 8 <= n; j += 8)
    {
        const __m512d v = guarded (_mm512_cvtps_pd (_mm256_loadu_ps (in + j)));
        _mm512_storeu_pd (dry + j, v);
        _mm512_storeu_pd (wet + j, v);
    }
    widenGuardedAvx2 (in + j, dry + j, wet + j, n - j);
}

void mixOutputAvx512 (const double* dry, double* wet, const double* w, const double* gain, const double* match, float* out, int n) noexcept
{
    const __m512d one = _mm512_set1_pd (1.0);
    int j = 0;
    for (; j + 8 <= n; j += 8)
    {
        const __m512d share = _mm512_loadu_pd (w + j);
        // Keep this grouping and the separate multiply and add: a fused multiply-add rounds once
        // and could break bit equality with the other paths.
        const __m512d processed = _mm512_mul_pd (_mm512_mul_pd (_mm512_mul_pd (_mm512_loadu_pd (wet + j), _mm512_loadu_pd (gain + j)),
                                                                _mm512_loadu_pd (match + j)),
                                                 share);
        const __m512d v = _mm512_add_pd (_mm512_mul_pd (_mm512_loadu_pd (dry + j), _mm512_sub_pd (one, share)), processed);
        // wet keeps the unguarded mix; only the float output is limited.
        _mm512_storeu_pd (wet + j, v);
        store (out + j, v);
    }
    mixOutputAvx2 (dry + j, wet + j, w + j, gain + j, match + j, out + j, n - j);
}

void mixOutputAvx512 (const double* dry, double* wet, double w, double gain, double match, float* out, int n) noexcept
{
    // For w = 0.25, dry 1 and a processed wet of 2, the mix is 0.75 + 0.5 = 1.25.
    const __m512d share = _mm512_set1_pd (w), dryShare = _mm512_set1_pd (1.0 - w);
    const __m512d g = _mm512_set1_pd (gain), e = _mm512_set1_pd (match);
    int j = 0;
    for (; j + 8 <= n; j += 8)
    {
        const __m512d processed = _mm512_mul_pd (_mm512_mul_pd (_mm512_mul_pd (_mm512_loadu_pd (wet + j), g), e), share);
        const __m512d v = _mm512_add_pd (_mm512_mul_pd (_mm512_loadu_pd (dry + j), dryShare), processed);
        _mm512_storeu_pd (wet + j, v);
        store (out + j, v);
    }
    mixOutputAvx2 (dry + j, wet + j, w, gain, match, out + j, n - j);
}
} // namespace orvektamlo::rows
