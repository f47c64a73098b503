// The wavefront cascade on AVX-512F: four sections per register (left and right of each), the
// lane shift (first register only) one two-source permute, the guards in mask registers. Built
// with AVX-512F enabled and without contraction into FMA, so every lane rounds exactly like the
// SSE2 code.
#include <immintrin.h>

#include "Wavefront.h"

namespace orvektamlo::wavefront
{
namespace
{
struct Ops
{
    using V = __m512d;
    using M = __mmask8;
    static constexpr int sectionsPerVector = 4;

    static V add (V a, V b) noexcept { return _mm512_add_pd (a, b); }
    static V sub (V a, V b) noexcept { return _mm512_sub_pd (a, b); }
    static V mul (V a, V b) noexcept { return _mm512_mul_pd (a, b); }
    // Latency-bound with four sections a register: the addition is the shorter way.
    static V twice (V v, V) noexcept { return _mm512_add_pd (v, v); }
    static V set1 (double v) noexcept { return _mm512_set1_pd (v); }
    static V zero() noexcept { return _mm512_setzero_pd(); }
    static V loadu (const double* p) noexcept { return _mm512_loadu_pd (p); }
    static void storeu (double* p, V v) noexcept { _mm512_storeu_pd (p, v); }

    // The new sample's pair, in the lowest pair.
    static V samplePair (double l, double r) noexcept { return _mm512_zextpd128_pd512 (_mm_set_pd (r, l)); }

    // The first register's input: the sample's pair lowest, the last register's pairs moved up
    // by one above it (one two-source permute).
    static V shift (V sample, V last) noexcept
    {
        return _mm512_permutex2var_pd (sample, _mm512_set_epi64 (13, 12, 11, 10, 9, 8, 1, 0), last);
    }

    static V setSection (V v, int pos, double value) noexcept
    {
        return _mm512_mask_mov_pd (v, (__mmask8) (3u << (2 * pos)), _mm512_set1_pd (value));
    }

    // The sections of the pairs are first, first + stride, ...
    static M activeMask (int first, int stride, int lo, int hi) noexcept
    {
        unsigned bits = 0;
        for (int p = 0; p < sectionsPerVector; ++p)
            if (first + p * stride >= lo && first + p * stride <= hi)
                bits |= 3u << (2 * p);
        return (M) bits;
    }

    static V choose (M m, V yes, V no) noexcept { return _mm512_mask_mov_pd (no, m, yes); }

    template <bool masked>
    static V guard (V n1, V n2, V y, V& s1, V& s2, M active) noexcept
    {
        const V limit = _mm512_set1_pd (1.0e12), tiny = _mm512_set1_pd (1.0e-30);
        const V abs1 = _mm512_abs_pd (n1), abs2 = _mm512_abs_pd (n2);
        const M ok = (M) (_mm512_cmp_pd_mask (abs1, limit, _CMP_LE_OS) & _mm512_cmp_pd_mask (abs2, limit, _CMP_LE_OS));
        const V new1 = _mm512_maskz_mov_pd ((M) (ok & _mm512_cmp_pd_mask (abs1, tiny, _CMP_NLT_US)), n1);
        const V new2 = _mm512_maskz_mov_pd ((M) (ok & _mm512_cmp_pd_mask (abs2, tiny, _CMP_NLT_US)), n2);
        s1 = masked ? _mm512_mask_mov_pd (s1, active, new1) : new1;
        s2 = masked ? _mm512_mask_mov_pd (s2, active, new2) : new2;
        return _mm512_maskz_mov_pd (ok, y);
    }

    // The guards' test beside the chain, as on AVX2 (see there): the OR of bits - bits(1e-30)
    // over every integrator, with bits 59-62 clear, means each lies between 1e-30 and about 3.4e8
    // in magnitude, so the guards would change nothing. One ternary-logic OR takes in both
    // integrators of a register: three operations a register.
    static constexpr bool defersGuards = true;
    // Filling and draining with their bounds worked out at run time: three registers for twelve
    // sections leave little to skip, and unrolled steps of long instructions cost more to decode
    // than they save (measured).
    static constexpr bool fixedEnds = false;
    static constexpr bool inlineEnds = true;
    using Check = __m512i;
    static __m512i offsetBits (V v) noexcept
    {
        return _mm512_sub_epi64 (_mm512_castpd_si512 (v), _mm512_set1_epi64 ((long long) bitsOf (1.0e-30)));
    }
    static __m512i windowBits() noexcept { return _mm512_set1_epi64 (0x7800000000000000LL); }
    static Check checkStart() noexcept { return _mm512_setzero_si512(); }
    static Check checkAdd (Check c, V n1, V n2) noexcept { return _mm512_ternarylogic_epi64 (c, offsetBits (n1), offsetBits (n2), 0xfe); }
    static bool checkPasses (Check c) noexcept { return _mm512_test_epi64_mask (c, windowBits()) == 0; }
    // The second test, after a failed first one, per lane: a lane passes when its integrators
    // passed the first test or are all +0 (silence, one channel of a source panned hard to one
    // side).
    static constexpr bool hasSecondCheck = true;
    static Check secondCheckAdd (Check c, V n1, V n2) noexcept
    {
        return _mm512_ternarylogic_epi64 (c, _mm512_castpd_si512 (n1), _mm512_castpd_si512 (n2), 0xfe);
    }
    static bool secondCheckPasses (Check first, Check bits) noexcept
    {
        return (unsigned) (_mm512_testn_epi64_mask (first, windowBits()) | _mm512_testn_epi64_mask (bits, bits)) == 0xffu;
    }
    static constexpr unsigned long long bitsOf (double v) noexcept { return __builtin_bit_cast (unsigned long long, v); }

    template <int pos>
    static void storePair (V v, double* l, double* r) noexcept
    {
        const __m256d q = pos < 2 ? _mm512_castpd512_pd256 (v) : _mm512_extractf64x4_pd (v, 1);
        const __m128d h = (pos & 1) == 0 ? _mm256_castpd256_pd128 (q) : _mm256_extractf128_pd (q, 1);
        _mm_storel_pd (l, h);
        _mm_storeh_pd (r, h);
    }
};
} // namespace
} // namespace orvektamlo::wavefront

#include "WavefrontKernel.h"

void orvektamlo::wavefront::runAvx512 (const Job& job) noexcept { runAny<Ops> (job); }
