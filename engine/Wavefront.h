#pragma once

// A cascade of SVF sections run as a wavefront: section k processes the sample that section
// k - 1 produced one step earlier, so the sections of one step are independent and fill the
// vector lanes (both channels of a section side by side; one, two or four sections per vector).
// The pipeline fills and drains within each call: no latency, and each lane performs exactly the
// band filter's per-sample arithmetic in the same order, so the output is bit-identical to
// running the sections one after another.
//
// Plain data only: the kernels are compiled once per instruction set, and nothing here may be
// code that another file could pick up compiled for the wrong one.
namespace orvektamlo::wavefront
{
inline constexpr int maxSections = 16;

// The guards' quick test on the high 32 bits of each integrator (see the kernels): the high half
// of bits(1e-30) rounded up, so that no borrow from the low half can matter. |v| passes when
// its high half minus this, wrapping, has bits 27-30 clear: from just above 1e-30 to about
// 3.4e8, inside the guards' limit. The few values just above 1e-30 that fail only cost the
// exact guards.
inline constexpr unsigned long long floorBits = 0x39b4484bfeebc2a0ULL; // bits of 1e-30
static_assert (floorBits == __builtin_bit_cast (unsigned long long, 1.0e-30));
inline constexpr unsigned highFloor = (unsigned) (floorBits >> 32) + ((floorBits & 0xffffffffULL) != 0 ? 1u : 0u);
inline constexpr unsigned highWindowBits = 0x78000000u;

struct Coefficients
{
    double a1, a2, a3, m0, m1, m2;
};

// From this step on, the section uses these coefficients (a redesign reaching it).
struct Event
{
    int step;
    int section;
    Coefficients c;
};

struct Job
{
    int numSections = 0; // 1 to maxSections
    // Each section's integrators, ic1 then ic2, for the left and the right channel.
    double* left[maxSections] {};
    double* right[maxSections] {};
    Coefficients initial[maxSections] {};
    // Sorted by step; step = chunk start + section index.
    const Event* events = nullptr;
    int numEvents = 0;
    // n samples in, n out; out may be in.
    const double* inL = nullptr;
    const double* inR = nullptr;
    double* outL = nullptr;
    double* outR = nullptr;
    int n = 0;
    // Always 2. 2 x equals x + x exactly; where the adders carry most of a section (SSE2,
    // throughput-bound) a multiplication by this factor moves the work to the multipliers,
    // which have room; the compiler keeps the multiplication only when it cannot see the factor.
    // Each path's Ops::twice picks (AVX2 measured faster with the addition).
    double two = 2.0;
};

void runSse2 (const Job& job) noexcept;
void runAvx2 (const Job& job) noexcept;
void runAvx512 (const Job& job) noexcept;
} // namespace orvektamlo::wavefront
