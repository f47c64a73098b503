// The wavefront cascade on SSE2, the x86-64 baseline: one section per register, left and right
// side by side, so a step needs no shuffles.
#include <emmintrin.h>

#include "Wavefront.h"

namespace orvektamlo::wavefront
{
namespace
{
struct Ops
{
    using V = __m128d;
    using M = __m128d;
    static constexpr int sectionsPerVector = 1;

    static V add (V a, V b) noexcept { return _mm_add_pd (a, b); }
    static V sub (V a, V b) noexcept { return _mm_sub_pd (a, b); }
    static V mul (V a, V b) noexcept { return _mm_mul_pd (a, b); }
    static V twice (V v, V two) noexcept { return _mm_mul_pd (two, v); }
    static V set1 (double v) noexcept { return _mm_set1_pd (v); }
    static V zero() noexcept { return _mm_setzero_pd(); }
    static V loadu (const double* p) noexcept { return _mm_loadu_pd (p); }
    static void storeu (double* p, V v) noexcept { _mm_storeu_pd (p, v); }

    static V samplePair (double l, double r) noexcept { return _mm_set_pd (r, l); }
    // One section a register: the first takes the sample itself.
    static V shift (V sample, V) noexcept { return sample; }
    static V setSection (V, int, double v) noexcept { return _mm_set1_pd (v); }

    static M activeMask (int first, int, int lo, int hi) noexcept
    {
        return _mm_castsi128_pd (_mm_set1_epi64x (first >= lo && first <= hi ? -1 : 0));
    }

    static V choose (M m, V yes, V no) noexcept { return _mm_or_pd (_mm_and_pd (m, yes), _mm_andnot_pd (m, no)); }

    template <bool masked>
    static V guard (V n1, V n2, V y, V& s1, V& s2, M active) noexcept
    {
        const V absMask = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffLL));
        const V limit = _mm_set1_pd (1.0e12), tiny = _mm_set1_pd (1.0e-30);
        const V abs1 = _mm_and_pd (n1, absMask), abs2 = _mm_and_pd (n2, absMask);
        const V ok = _mm_and_pd (_mm_cmple_pd (abs1, limit), _mm_cmple_pd (abs2, limit));
        const V new1 = _mm_and_pd (n1, _mm_and_pd (ok, _mm_cmpnlt_pd (abs1, tiny)));
        const V new2 = _mm_and_pd (n2, _mm_and_pd (ok, _mm_cmpnlt_pd (abs2, tiny)));
        s1 = masked ? choose (active, new1, s1) : new1;
        s2 = masked ? choose (active, new2, s2) : new2;
        return _mm_and_pd (y, ok);
    }

    // The guards' test beside the chain, as on AVX2 (see there): the high halves of both
    // integrators gathered by one shuffle (left n1, right n1, left n2, right n2), minus
    // highFloor, OR-ed over every section; bits 27-30 clear mean each lies from just above
    // 1e-30 to about 3.4e8 in magnitude, so the guards would change nothing. Failing it only
    // costs the exact guards.
    static constexpr bool defersGuards = true;
    // Filling and draining unrolled with their bounds known at compile time: one section a
    // register, so a step skips the sections without a sample.
    static constexpr bool fixedEnds = true;
    static constexpr bool inlineEnds = true;
    using Check = __m128i;
    static Check checkStart() noexcept { return _mm_setzero_si128(); }
    static Check checkAdd (Check c, V n1, V n2) noexcept
    {
        const __m128 highs = _mm_shuffle_ps (_mm_castpd_ps (n1), _mm_castpd_ps (n2), _MM_SHUFFLE (3, 1, 3, 1));
        return _mm_or_si128 (c, _mm_sub_epi32 (_mm_castps_si128 (highs), _mm_set1_epi32 ((int) highFloor)));
    }
    // The left channel's two words OR-ed in the low word, the right's in the next.
    static unsigned long long perChannel (Check c) noexcept
    {
        return (unsigned long long) _mm_cvtsi128_si64 (_mm_or_si128 (c, _mm_shuffle_epi32 (c, _MM_SHUFFLE (1, 0, 3, 2))));
    }
    static constexpr unsigned long long windowBits = (unsigned long long) highWindowBits << 32 | highWindowBits;
    static bool checkPasses (Check c) noexcept { return (perChannel (c) & windowBits) == 0; }
    // The second test, after a failed first one, per channel (the low lane gathers the left
    // integrators, the high lane the right): a channel passes when its integrators passed the
    // first test or are all +0 (silence, one channel of a source panned hard to one side), so
    // only values the guards may change, or beyond 3.4e8, lead to the guards.
    static constexpr bool hasSecondCheck = true;
    static Check secondCheckAdd (Check c, V n1, V n2) noexcept
    {
        return _mm_or_si128 (c, _mm_castpd_si128 (_mm_or_pd (n1, n2)));
    }
    static bool secondCheckPasses (Check first, Check bits) noexcept
    {
        const unsigned long long words = perChannel (first);
        const bool left = (words & highWindowBits) == 0 || _mm_cvtsi128_si64 (bits) == 0;
        const bool right = ((words >> 32) & highWindowBits) == 0 || _mm_cvtsi128_si64 (_mm_unpackhi_epi64 (bits, bits)) == 0;
        return left && right;
    }

    template <int pos>
    static void storePair (V v, double* l, double* r) noexcept
    {
        _mm_storel_pd (l, v);
        _mm_storeh_pd (r, v);
    }
};
} // namespace
} // namespace orvektamlo::wavefront

#include "WavefrontKernel.h"

void orvektamlo::wavefront::runSse2 (const Job& job) noexcept { runAny<Ops> (job); }
