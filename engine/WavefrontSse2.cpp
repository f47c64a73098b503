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
    // Throughput-bound: the guards stay in the step.
    static constexpr bool defersGuards = false;

    static V add (V a, V b) noexcept { return _mm_add_pd (a, b); }
    static V sub (V a, V b) noexcept { return _mm_sub_pd (a, b); }
    static V mul (V a, V b) noexcept { return _mm_mul_pd (a, b); }
    static V twice (V v, V two) noexcept { return _mm_mul_pd (two, v); }
    static V set1 (double v) noexcept { return _mm_set1_pd (v); }
    static V zero() noexcept { return _mm_setzero_pd(); }
    static V loadu (const double* p) noexcept { return _mm_loadu_pd (p); }
    static void storeu (double* p, V v) noexcept { _mm_storeu_pd (p, v); }

    static V pairAsPrev (double l, double r) noexcept { return _mm_set_pd (r, l); }
    static V shift (V prev, V) noexcept { return prev; }
    static V setSection (V, int, double v) noexcept { return _mm_set1_pd (v); }

    static M activeMask (int first, int lo, int hi) noexcept
    {
        return _mm_castsi128_pd (_mm_set1_epi64x (first >= lo && first <= hi ? -1 : 0));
    }

    static V select (M m, V yes, V no) noexcept { return _mm_or_pd (_mm_and_pd (m, yes), _mm_andnot_pd (m, no)); }

    template <bool masked>
    static V guard (V n1, V n2, V y, V& s1, V& s2, M active) noexcept
    {
        const V absMask = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffLL));
        const V limit = _mm_set1_pd (1.0e12), tiny = _mm_set1_pd (1.0e-30);
        const V abs1 = _mm_and_pd (n1, absMask), abs2 = _mm_and_pd (n2, absMask);
        const V ok = _mm_and_pd (_mm_cmple_pd (abs1, limit), _mm_cmple_pd (abs2, limit));
        const V new1 = _mm_and_pd (n1, _mm_and_pd (ok, _mm_cmpnlt_pd (abs1, tiny)));
        const V new2 = _mm_and_pd (n2, _mm_and_pd (ok, _mm_cmpnlt_pd (abs2, tiny)));
        s1 = masked ? select (active, new1, s1) : new1;
        s2 = masked ? select (active, new2, s2) : new2;
        return _mm_and_pd (y, ok);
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
