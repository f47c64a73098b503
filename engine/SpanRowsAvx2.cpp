// The span rows four samples at a time, for the AVX2 and AVX-512 paths: the same operations per
// sample as the SSE2 rows, which also take the few samples left over.
#include <immintrin.h>

#include "SpanRows.h"

namespace orvektamlo::rows
{
namespace
{
__m256d guarded (__m256d v) noexcept
{
    const __m256d absMask = _mm256_castsi256_pd (_mm256_set1_epi64x (0x7fffffffffffffffLL));
    // The literal is the largest finite double, so infinity and NaN fail the compare and leave an
    // all-zero mask.
    const __m256d finite = _mm256_cmp_pd (_mm256_and_pd (v, absMask), _mm256_set1_pd (1.7976931348623157e308), _CMP_LE_OS);
    // A NaN lane leaves the max as -1e6, its second operand, so the mask has to come last to clear
    // it.
    const __m256d limited = _mm256_min_pd (_mm256_max_pd (v, _mm256_set1_pd (-sampleLimit)), _mm256_set1_pd (sampleLimit));
    return _mm256_and_pd (limited, finite);
}

// Guards only the value on its way to float, so the double the caller puts in wet stays unlimited.
void store (float* out, __m256d v) noexcept { _mm_storeu_ps (out, _mm256_cvtpd_ps (guarded (v))); }
} // namespace

void widenGuardedAvx2 (const float* in, double* dry, double* wet, int n) noexcept
{
    int j = 0;
    for (; j + 4 <= n; j += 4)
    {
        const __m256d v = guarded (_mm256_cvtps_pd (_mm_loadu_ps (in + j)));
        _mm256_storeu_pd (dry + j, v);
        _mm256_storeu_pd (wet + j, v);
    }
    // Between 0 and 3 samples are left: for n = 7 the loop takes 4 and the SSE2 row gets a pair
    // and a single one.
    widenGuarded (in + j, dry + j, wet + j, n - j);
}

void mixOutputAvx2 (const double* dry, double* wet, const double* w, const double* gain, const double* match, float* out, int n) noexcept
{
    const __m256d one = _mm256_set1_pd (1.0);
    int j = 0;
    for (; j + 4 <= n; j += 4)
    {
        const __m256d share = _mm256_loadu_pd (w + j);
        const __m256d processed = _mm256_mul_pd (_mm256_mul_pd (_mm256_mul_pd (_mm256_loadu_pd (wet + j), _mm256_loadu_pd (gain + j)),
                                                                _mm256_loadu_pd (match + j)),
                                                 share);
        // Multiply and add stay separate: fusing them would round once instead of twice and could
        // change the last bit against the SSE2 row.
        const __m256d v = _mm256_add_pd (_mm256_mul_pd (_mm256_loadu_pd (dry + j), _mm256_sub_pd (one, share)), processed);
        _mm256_storeu_pd (wet + j, v);
        store (out + j, v);
    }
    // These samples of wet are still unmixed, since the loop wrote only below j, so each is mixed
    // once.
    mixOutput (dry + j, wet + j, w + j, gain + j, match + j, out + j, n - j);
}

void mixOutputAvx2 (const double* dry, double* wet, double w, double gain, double match, float* out, int n) noexcept
{
    const __m256d share = _mm256_set1_pd (w), dryShare = _mm256_set1_pd (1.0 - w);
    const __m256d g = _mm256_set1_pd (gain), e = _mm256_set1_pd (match);
    int j = 0;
    for (; j + 4 <= n; j += 4)
    {
        const __m256d processed = _mm256_mul_pd (_mm256_mul_pd (_mm256_mul_pd (_mm256_loadu_pd (wet + j), g), e), share);
        const __m256d v = _mm256_add_pd (_mm256_mul_pd (_mm256_loadu_pd (dry + j), dryShare), processed);
        _mm256_storeu_pd (wet + j, v);
        store (out + j, v);
    }
    // Passing scalars picks the overload with constant w, gain and match, which computes the same
    // 1 - w.
    mixOutput (dry + j, wet + j, w, gain, match, out + j, n - j);
}
} // namespace orvektamlo::rows
