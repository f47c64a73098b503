// The wavefront cascade on AVX2: two sections per register (left and right of each), the lane
// shift (first register only) one 128-bit insert. Built with AVX2 enabled and without contraction into FMA, so every
// lane rounds exactly like the SSE2 code.
#include <immintrin.h>

#include "Wavefront.h"

namespace orvektamlo::wavefront
{
namespace
{
struct Ops
{
    using V = __m256d;
    using M = __m256d;
    static constexpr int sectionsPerVector = 2;

    static V add (V a, V b) noexcept { return _mm256_add_pd (a, b); }
    static V sub (V a, V b) noexcept { return _mm256_sub_pd (a, b); }
    static V mul (V a, V b) noexcept { return _mm256_mul_pd (a, b); }
    // x + x: with the multiplication by Job::two the heavy set's kernel measured 7 % slower here.
    static V twice (V v, V) noexcept { return _mm256_add_pd (v, v); }
    static V set1 (double v) noexcept { return _mm256_set1_pd (v); }
    static V zero() noexcept { return _mm256_setzero_pd(); }
    static V loadu (const double* p) noexcept { return _mm256_loadu_pd (p); }
    static void storeu (double* p, V v) noexcept { _mm256_storeu_pd (p, v); }

    // The new sample's pair, in the lower half.
    static V samplePair (double l, double r) noexcept { return _mm256_zextpd128_pd256 (_mm_set_pd (r, l)); }

    // The first register's input: the sample's pair below, the last register's lower pair above.
    static V shift (V sample, V last) noexcept { return _mm256_insertf128_pd (sample, _mm256_castpd256_pd128 (last), 1); }

    static V setSection (V v, int pos, double value) noexcept
    {
        const V s = _mm256_set1_pd (value);
        return pos == 0 ? _mm256_blend_pd (v, s, 0x3) : _mm256_blend_pd (v, s, 0xc);
    }

    // The sections of the pairs are first and first + stride.
    static M activeMask (int first, int stride, int lo, int hi) noexcept
    {
        const long long a0 = first >= lo && first <= hi ? -1 : 0;
        const long long a1 = first + stride >= lo && first + stride <= hi ? -1 : 0;
        return _mm256_castsi256_pd (_mm256_set_epi64x (a1, a1, a0, a0));
    }

    static V choose (M m, V yes, V no) noexcept { return _mm256_blendv_pd (no, yes, m); }
    // A lane mask stored as doubles (all bits set or clear).
    static M loadMask (const double* bits) noexcept { return _mm256_loadu_pd (bits); }

    template <bool masked>
    static V guard (V n1, V n2, V y, V& s1, V& s2, M active) noexcept
    {
        const V absMask = _mm256_castsi256_pd (_mm256_set1_epi64x (0x7fffffffffffffffLL));
        const V limit = _mm256_set1_pd (1.0e12), tiny = _mm256_set1_pd (1.0e-30);
        const V abs1 = _mm256_and_pd (n1, absMask), abs2 = _mm256_and_pd (n2, absMask);
        const V ok = _mm256_and_pd (_mm256_cmp_pd (abs1, limit, _CMP_LE_OS), _mm256_cmp_pd (abs2, limit, _CMP_LE_OS));
        const V new1 = _mm256_and_pd (n1, _mm256_and_pd (ok, _mm256_cmp_pd (abs1, tiny, _CMP_NLT_US)));
        const V new2 = _mm256_and_pd (n2, _mm256_and_pd (ok, _mm256_cmp_pd (abs2, tiny, _CMP_NLT_US)));
        s1 = masked ? _mm256_blendv_pd (s1, new1, active) : new1;
        s2 = masked ? _mm256_blendv_pd (s2, new2, active) : new2;
        return _mm256_and_pd (y, ok);
    }

    // The guards' test beside the chain, on the high 32 bits of the integrators: one shuffle
    // gathers both registers' high halves (n1's two lanes, then n2's, in each 128-bit half),
    // w = high - highFloor (wrapping) has bits 27-30 clear exactly when |v| lies from just above
    // 1e-30 to about 3.4e8 (Wavefront.h), whatever the sign; for +-0, a value below the floor,
    // beyond 3.4e8, inf or NaN one of them is set. So the OR of every w with those bits clear
    // means the guards would change nothing: three operations a register. Failing it only
    // costs the exact guards.
    static constexpr bool defersGuards = true;
    // Filling and draining unrolled with their bounds known at compile time: registers without
    // a sample are skipped, full ones need no masks.
    static constexpr bool fixedEnds = true;
    static constexpr bool inlineEnds = false;
    using Check = __m256i;
    static Check checkStart() noexcept { return _mm256_setzero_si256(); }
    static Check checkAdd (Check c, V n1, V n2) noexcept
    {
        const __m256 highs = _mm256_shuffle_ps (_mm256_castpd_ps (n1), _mm256_castpd_ps (n2), _MM_SHUFFLE (3, 1, 3, 1));
        return _mm256_or_si256 (c, _mm256_sub_epi32 (_mm256_castps_si256 (highs), _mm256_set1_epi32 ((int) highFloor)));
    }
    static bool checkPasses (Check c) noexcept
    {
        return _mm256_testz_si256 (c, _mm256_set1_epi32 ((int) highWindowBits)) != 0;
    }
    // The second test, after a failed first one, per lane (one channel of every other
    // section): a lane passes when its integrators passed the first test or are all +0
    // (silence, one channel of a source panned hard to one side), so only values the guards may
    // change, or beyond 3.4e8, lead to the guards.
    static constexpr bool hasSecondCheck = true;
    static Check secondCheckAdd (Check c, V n1, V n2) noexcept
    {
        return _mm256_or_si256 (c, _mm256_castpd_si256 (_mm256_or_pd (n1, n2)));
    }
    static bool secondCheckPasses (Check first, Check bits) noexcept
    {
        // Each lane's two words of the first test (its n1 and n2 high halves), OR-ed, then
        // widened to the lane.
        const __m256i w = _mm256_and_si256 (first, _mm256_set1_epi32 ((int) highWindowBits));
        const __m256i folded = _mm256_or_si256 (w, _mm256_shuffle_epi32 (w, _MM_SHUFFLE (1, 0, 3, 2)));
        const __m256i perLane = _mm256_unpacklo_epi32 (folded, folded);
        const __m256i zero = _mm256_setzero_si256();
        const __m256i passes = _mm256_or_si256 (_mm256_cmpeq_epi64 (perLane, zero), _mm256_cmpeq_epi64 (bits, zero));
        return _mm256_movemask_pd (_mm256_castsi256_pd (passes)) == 0xf;
    }

    template <int pos>
    static void storePair (V v, double* l, double* r) noexcept
    {
        const __m128d h = pos == 0 ? _mm256_castpd256_pd128 (v) : _mm256_extractf128_pd (v, 1);
        _mm_storel_pd (l, h);
        _mm_storeh_pd (r, h);
    }
};
} // namespace
} // namespace orvektamlo::wavefront

#include "WavefrontKernel.h"

void orvektamlo::wavefront::runAvx2 (const Job& job) noexcept { runAny<Ops> (job); }
