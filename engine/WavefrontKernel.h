#pragma once

// The wavefront cascade for one instruction set. Included once by each kernel file after it has
// defined its struct Ops (vector type, arithmetic, lane shift and masks); everything here has
// internal linkage, so each file keeps its own copy compiled for its own instruction set.
//
// Lane layout: with G registers, section s sits in register s % G, pair s / G. Section s takes
// section s - 1's output, which for s % G > 0 is the pair in the same place one register down,
// and only the first register takes the last one's pairs moved up by one, the new sample entering
// the lowest: one lane shift per step, not one per register. Lanes without a section hold a
// pass-through state of 1 that the quick test accepts, and output 0.
//
// A section's lane pair performs, in this order: d = x - ic2; bp = a1 ic1 + a2 d;
// lp = (ic2 + a2 ic1) + a3 d; n1 = 2 bp - ic1; n2 = 2 lp - ic2; y = (m0 x + m1 bp) + m2 lp;
// then the guards: either integrator beyond 1e12 or not finite clears both and the output,
// integrators below 1e-30 are stored as 0. That is the band filter's arithmetic, operation for
// operation, so every lane gives the same bits as the scalar code.

#include "Wavefront.h"

#include <cstddef>
#include <utility>

namespace orvektamlo::wavefront
{
namespace
{
template <class Ops, int S>
struct Cascade
{
    using V = typename Ops::V;
    using M = typename Ops::M;
    static constexpr int P = Ops::sectionsPerVector;
    static constexpr int G = (S + P - 1) / P;
    static constexpr int lastRegister = (S - 1) % G;
    static constexpr int lastPos = (S - 1) / G;
    static constexpr std::size_t lanes = 2 * (std::size_t) P;

    V coef[(std::size_t) G][6];
    // 2 x, which equals x + x exactly; Ops::twice picks the unit (see Job::two).
    V two;
    V ic1[(std::size_t) G], ic2[(std::size_t) G], y[(std::size_t) G];

    explicit Cascade (const Job& job) noexcept : two (Ops::set1 (job.two))
    {
        for (int g = 0; g < G; ++g)
        {
            // Lanes without a section: a1 1, the rest 0, integrators 1. They keep 1 exactly
            // (2 (1 + 0 d) - 1) and give +0, which the next lane without a section takes.
            double k[6][lanes] {}, s1[lanes], s2[lanes];
            for (std::size_t l = 0; l < lanes; ++l)
            {
                k[0][l] = 1.0;
                s1[l] = s2[l] = 1.0;
            }
            for (int p = 0; p < P; ++p)
            {
                const int sec = p * G + g;
                if (sec >= S)
                    break;
                const auto& c = job.initial[sec];
                const double values[6] { c.a1, c.a2, c.a3, c.m0, c.m1, c.m2 };
                for (int i = 0; i < 6; ++i)
                    k[i][2 * p] = k[i][2 * p + 1] = values[i];
                s1[2 * p] = job.left[sec][0];
                s1[2 * p + 1] = job.right[sec][0];
                s2[2 * p] = job.left[sec][1];
                s2[2 * p + 1] = job.right[sec][1];
            }
            for (int i = 0; i < 6; ++i)
                coef[g][i] = Ops::loadu (k[i]);
            ic1[g] = Ops::loadu (s1);
            ic2[g] = Ops::loadu (s2);
            y[g] = Ops::zero();
        }
    }

    void storeState (const Job& job) const noexcept
    {
        for (int g = 0; g < G; ++g)
        {
            double s1[lanes], s2[lanes];
            Ops::storeu (s1, ic1[g]);
            Ops::storeu (s2, ic2[g]);
            for (int p = 0; p < P && p * G + g < S; ++p)
            {
                const int sec = p * G + g;
                job.left[sec][0] = s1[2 * p];
                job.right[sec][0] = s1[2 * p + 1];
                job.left[sec][1] = s2[2 * p];
                job.right[sec][1] = s2[2 * p + 1];
            }
        }
    }

    // The register is picked by comparison, not by index, so the coefficients can stay in
    // registers instead of an array in memory.
    void apply (const Event& e) noexcept
    {
        const int p = e.section / G;
        const double values[6] { e.c.a1, e.c.a2, e.c.a3, e.c.m0, e.c.m1, e.c.m2 };
#pragma GCC unroll 16
        for (int g = 0; g < G; ++g)
            if (g == e.section % G)
                for (int i = 0; i < 6; ++i)
                    coef[g][i] = Ops::setSection (coef[g][i], p, values[i]);
    }

    // A section's arithmetic before the guards: the new integrators and the output.
    static void raw (V x, V s1, V s2, const V (&k)[6], V two, V& n1, V& n2, V& out) noexcept
    {
        const V d = Ops::sub (x, s2);
        const V bp = Ops::add (Ops::mul (k[0], s1), Ops::mul (k[1], d));
        const V lp = Ops::add (Ops::add (s2, Ops::mul (k[1], s1)), Ops::mul (k[2], d));
        n1 = Ops::sub (Ops::twice (bp, two), s1);
        n2 = Ops::sub (Ops::twice (lp, two), s2);
        out = Ops::add (Ops::add (Ops::mul (k[3], x), Ops::mul (k[4], bp)), Ops::mul (k[5], lp));
    }

    template <bool masked>
    static V section (V x, V& s1, V& s2, const V (&k)[6], V two, M active) noexcept
    {
        V n1, n2, out;
        raw (x, s1, s2, k, two, n1, n2, out);
        return Ops::template guard<masked> (n1, n2, out, s1, s2, active);
    }

    // What register g's sections take this step: the pairs one register down, or for the first
    // register the last one's pairs moved up with the new sample in the lowest. Called from the
    // last register to the first, with the last one's output of the step before kept aside.
    V inputOf (int g, V input, V lastBefore) const noexcept { return g == 0 ? Ops::shift (input, lastBefore) : y[g - 1]; }

    // One step: every section takes what its predecessor gave one step earlier; the first
    // takes the new sample. Evaluated last to first, so each reads its predecessor's old output.
    // Masked: only sections lo..hi hold a sample (filling or draining); the rest keep their state.
    template <bool masked>
    void step (V input, int lo, int hi) noexcept
    {
        const V lastBefore = y[G - 1];
#pragma GCC unroll 16
        for (int g = G - 1; g >= 0; --g)
        {
            const V x = inputOf (g, input, lastBefore);
            const M active = masked ? Ops::activeMask (g, G, lo, hi) : M {};
            y[g] = section<masked> (x, ic1[g], ic2[g], coef[g], two, active);
        }
    }

    // A step with every section holding a sample: the guards leave the step. The new values are
    // taken as they are, and a test beside the chain, cheaper than the guards, says whether the
    // guards could have changed any of them (an integrator beyond the limit, or below the floor
    // and not +0 already); only then are they applied, to the same values, so the result is the
    // same. The test may send values the guards leave alone that way too, never the reverse.
    void unguardedStep (V input) noexcept
    {
        auto check = Ops::checkStart();
        const V lastBefore = y[G - 1];
#pragma GCC unroll 16
        for (int g = G - 1; g >= 0; --g)
        {
            const V x = inputOf (g, input, lastBefore);
            raw (x, ic1[g], ic2[g], coef[g], two, ic1[g], ic2[g], y[g]);
            check = Ops::checkAdd (check, ic1[g], ic2[g]);
        }
        if (__builtin_expect (guardsIdle (check), 1))
            return;
#pragma GCC unroll 16
        for (int g = 0; g < G; ++g)
            y[g] = Ops::template guard<false> (ic1[g], ic2[g], y[g], ic1[g], ic2[g], M {});
    }

    // Whether any, or every, lane of register g holds a section among lo..hi.
    static constexpr bool anyActive (int g, int lo, int hi) noexcept
    {
        for (int p = 0; p < P; ++p)
            if (g + p * G >= lo && g + p * G <= hi)
                return true;
        return false;
    }
    static constexpr bool allActive (int g, int lo, int hi) noexcept
    {
        for (int p = 0; p < P; ++p)
            if (g + p * G < lo || g + p * G > hi)
                return false;
        return true;
    }

    // The same for a step in which only sections lo..hi hold a sample (filling or draining): the
    // lanes are computed unguarded, those without a sample get their integrators back. The test
    // takes in their values too, which can only send more steps to the exact guards; their
    // outputs reach only lanes that hold no sample in the next step either. With the bounds
    // known at compile time (fixed), a register without a sample is skipped and one full of
    // them needs no masks.
    template <bool fixed>
    [[gnu::always_inline]] void partialStep (V input, int lo, int hi) noexcept
    {
        V old1[(std::size_t) G], old2[(std::size_t) G];
        auto check = Ops::checkStart();
        const V lastBefore = y[G - 1];
#pragma GCC unroll 16
        for (int g = G - 1; g >= 0; --g)
        {
            if (fixed && ! anyActive (g, lo, hi))
                continue;
            const V x = inputOf (g, input, lastBefore);
            old1[g] = ic1[g];
            old2[g] = ic2[g];
            raw (x, old1[g], old2[g], coef[g], two, ic1[g], ic2[g], y[g]);
            check = Ops::checkAdd (check, ic1[g], ic2[g]);
        }
        const bool idle = guardsIdle (check);
#pragma GCC unroll 16
        for (int g = 0; g < G; ++g)
        {
            if (fixed && ! anyActive (g, lo, hi))
                continue;
            const M active = Ops::activeMask (g, G, lo, hi);
            if (__builtin_expect (idle, 1))
            {
                if (fixed && allActive (g, lo, hi))
                    continue;
                ic1[g] = Ops::choose (active, ic1[g], old1[g]);
                ic2[g] = Ops::choose (active, ic2[g], old2[g]);
            }
            else
            {
                y[g] = Ops::template guard<true> (ic1[g], ic2[g], y[g], old1[g], old2[g], active);
                ic1[g] = old1[g];
                ic2[g] = old2[g];
            }
        }
    }

    // A step at either end, inlined or called (Ops::inlineEnds): inlined, the registers stay
    // put, but the larger function can cost the full steps' register allocation more than
    // that saves (measured per path).
    template <bool fixed>
    [[gnu::always_inline]] void endStep (V input, int lo, int hi) noexcept
    {
        if constexpr (Ops::inlineEnds)
            partialStep<fixed> (input, lo, hi);
        else
            partialStepAtRunTime (input, lo, hi);
    }
    template <int lo, int hi>
    [[gnu::always_inline]] void fixedEndStep (V input) noexcept
    {
        if constexpr (Ops::inlineEnds)
            partialStep<true> (input, lo, hi);
        else
            partialStepApart<endPlan<lo, hi>.count, endPlan<lo, hi>.first> (input, endPlan<lo, hi>);
    }

    // Called, a step at either end runs over the registers that hold a sample, with the state
    // in memory, where the caller keeps it across the call anyway. Which registers and lanes
    // comes from a plan, a table per bound pair when the bounds are known at compile time; the
    // number of registers is a template argument, so no branch depends on it (unrolled per
    // bound pair instead, the code of the ends outgrew the caches).
    struct EndPlan
    {
        int count = 0; // registers after the first holding a sample, last to first
        int registers[(std::size_t) G] {};
        bool first = false; // whether the first register holds one
        alignas (V) double mask[(std::size_t) G][lanes] {}; // all bits set where the lane holds a sample
    };
    static constexpr EndPlan planFor (int lo, int hi) noexcept
    {
        constexpr double on = __builtin_bit_cast (double, ~0ULL);
        EndPlan plan;
        // Every lane of every mask written, first register first: built last register first
        // with only the lanes holding a sample written, reads of a plan that GCC 12 could see
        // at compile time were folded to 0.
        for (int g = 0; g < G; ++g)
            for (int l = 0; l < (int) lanes; ++l)
                plan.mask[g][l] = g + l / 2 * G >= lo && g + l / 2 * G <= hi ? on : 0.0;
        for (int g = G - 1; g >= 0; --g)
        {
            if (! anyActive (g, lo, hi))
                continue;
            if (g == 0)
                plan.first = true;
            else
                plan.registers[plan.count++] = g;
        }
        return plan;
    }
    template <int lo, int hi>
    static constexpr EndPlan endPlan = planFor (lo, hi);

    // Lanes without a sample take their integrators back before they are stored, so the exact
    // guards, when needed, find the old values in place.
    [[gnu::always_inline]] void partialRegister (V x, int g, const EndPlan& plan, typename Ops::Check& check) noexcept
    {
        const M active = Ops::loadMask (plan.mask[g]);
        V n1, n2;
        raw (x, ic1[g], ic2[g], coef[g], two, n1, n2, y[g]);
        ic1[g] = Ops::choose (active, n1, ic1[g]);
        ic2[g] = Ops::choose (active, n2, ic2[g]);
        check = Ops::checkAdd (check, ic1[g], ic2[g]);
    }
    [[gnu::always_inline]] void exactGuards (int g, const EndPlan& plan) noexcept
    {
        y[g] = Ops::template guard<true> (ic1[g], ic2[g], y[g], ic1[g], ic2[g], Ops::loadMask (plan.mask[g]));
    }

    template <int count, bool first>
    [[gnu::noinline]] void partialStepApart (V input, const EndPlan& plan) noexcept
    {
        auto check = Ops::checkStart();
        const V lastBefore = y[G - 1];
#pragma GCC unroll 16
        for (int i = 0; i < count; ++i)
        {
            const int g = plan.registers[i];
            partialRegister (y[g - 1], g, plan, check);
        }
        if constexpr (first)
            partialRegister (Ops::shift (input, lastBefore), 0, plan, check);
        if (__builtin_expect (guardsIdle (check), 1))
            return;
#pragma GCC unroll 16
        for (int i = 0; i < count; ++i)
            exactGuards (plan.registers[i], plan);
        if constexpr (first)
            exactGuards (0, plan);
    }
    // Bounds known only at run time: the same steps, picked by the plan.
    [[gnu::noinline]] void partialStepAtRunTime (V input, int lo, int hi) noexcept
    {
        partialStepApart (input, planFor (lo, hi), std::make_integer_sequence<int, G> {});
    }
    template <int... C>
    void partialStepApart (V input, const EndPlan& plan, std::integer_sequence<int, C...>) noexcept
    {
        const auto pick = [&] (auto c) {
            if (plan.first)
                partialStepApart<decltype (c)::value, true> (input, plan);
            else
                partialStepApart<decltype (c)::value, false> (input, plan);
        };
        ((plan.count == C ? pick (std::integral_constant<int, C> {}) : void()), ...);
    }

    // Whether the guards would leave every value of the step as it is (see unguardedStep).
    bool guardsIdle (typename Ops::Check check) const noexcept
    {
        if (Ops::checkPasses (check))
            return true;
        if constexpr (Ops::hasSecondCheck)
        {
            // The OR of the integrators' bits starts from checkStart's zero bits.
            auto again = Ops::checkStart();
#pragma GCC unroll 16
            for (int g = 0; g < G; ++g)
                again = Ops::secondCheckAdd (again, ic1[g], ic2[g]);
            return Ops::secondCheckPasses (check, again);
        }
        return false;
    }

    void emit (const Job& job, int t) const noexcept
    {
        const int j = t - (S - 1);
        Ops::template storePair<lastPos> (y[lastRegister], job.outL + j, job.outR + j);
    }

    void events (const Job& job, int& e, int t) noexcept
    {
        while (e < job.numEvents && job.events[e].step == t)
            apply (job.events[e++]);
    }

    // The events of a step at either end: with the ends called, out of line too, which keeps
    // the unrolled ends small; the test for one stays inline.
    [[gnu::noinline]] void eventsApart (const Job& job, int& e, int t) noexcept { events (job, e, t); }
    [[gnu::always_inline]] void endEvents (const Job& job, int& e, int t) noexcept
    {
        if constexpr (Ops::inlineEnds)
            events (job, e, t);
        else if (e < job.numEvents && job.events[e].step == t)
            eventsApart (job, e, t);
    }

    V inputAt (const Job& job, int t) const noexcept
    {
        return t < job.n ? Ops::samplePair (job.inL[t], job.inR[t]) : Ops::zero();
    }

    // A step with the bounds worked out at run time.
    [[gnu::always_inline]] void maskedStep (const Job& job, int& e, int t) noexcept
    {
        events (job, e, t);
        const int lo = t - job.n + 1 > 0 ? t - job.n + 1 : 0;
        const int hi = t < S - 1 ? t : S - 1;
        if constexpr (Ops::defersGuards)
            endStep<false> (inputAt (job, t), lo, hi);
        else
            step<true> (inputAt (job, t), lo, hi);
        if (t >= S - 1)
            emit (job, t);
    }

    // A run at least S long: it fills in steps 0..S-2 (sections 0..t hold a sample) and drains
    // in steps n..n+S-2 (sections t-n+1..S-1), both with the bounds known at compile time.
    template <int... T>
    [[gnu::always_inline]] void fill (const Job& job, int& e, std::integer_sequence<int, T...>) noexcept
    {
        ((endEvents (job, e, T), fixedEndStep<0, T> (inputAt (job, T))), ...);
    }

    template <int... T>
    [[gnu::always_inline]] void drain (const Job& job, int& e, std::integer_sequence<int, T...>) noexcept
    {
        ((endEvents (job, e, job.n + T), fixedEndStep<T + 1, S - 1> (Ops::zero()), emit (job, job.n + T)), ...);
    }

    void run (const Job& job) noexcept
    {
        const int n = job.n, total = n + S - 1;
        int e = 0;

        if (n < S)
        {
            for (int t = 0; t < total; ++t)
                maskedStep (job, e, t);
            return;
        }

        if constexpr (Ops::fixedEnds)
            fill (job, e, std::make_integer_sequence<int, S - 1> {});
        else
            for (int t = 0; t < S - 1; ++t)
                maskedStep (job, e, t);
        for (int t = S - 1; t < n; ++t)
        {
            events (job, e, t);
            const V in = Ops::samplePair (job.inL[t], job.inR[t]);
            if constexpr (Ops::defersGuards)
                unguardedStep (in);
            else
                step<false> (in, 0, S - 1);
            emit (job, t);
        }
        if constexpr (Ops::fixedEnds)
            drain (job, e, std::make_integer_sequence<int, S - 1> {});
        else
            for (int t = n; t < total; ++t)
                maskedStep (job, e, t);
    }
};

template <class Ops, int S>
void runCascade (const Job& job) noexcept
{
    Cascade<Ops, S> cascade (job);
    cascade.run (job);
    cascade.storeState (job);
}

template <class Ops, int... S>
void runWithCount (const Job& job, std::integer_sequence<int, S...>) noexcept
{
    using Kernel = void (*) (const Job&) noexcept;
    static constexpr Kernel kernels[] { &runCascade<Ops, S + 1>... };
    if (job.numSections >= 1 && job.numSections <= maxSections && job.n > 0)
        kernels[job.numSections - 1] (job);
}

template <class Ops>
void runAny (const Job& job) noexcept
{
    runWithCount<Ops> (job, std::make_integer_sequence<int, maxSections> {});
}
} // namespace
} // namespace orvektamlo::wavefront
