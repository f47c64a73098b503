#pragma once

namespace orvektamlo::rows
{
// The sample guards of the block routine over a row of samples: a value that is not finite
// becomes 0, the rest is limited to plus or minus 1e6. SSE2, two samples at a time, with
// exactly the per-sample result.
inline constexpr double sampleLimit = 1.0e6;

// dry[j] = wet[j] = the guarded in[j], widened to double.
void widenGuarded (const float* in, double* dry, double* wet, int n) noexcept;

// The bypass mix with output gain and gain match, wet[j] = dry[j] (1 - w[j]) + wet[j] gain[j] match[j] w[j],
// and out[j] = the guarded wet[j] converted to float.
void mixOutput (const double* dry, double* wet, const double* w, const double* gain, const double* match, float* out, int n) noexcept;

// The same with w, gain and match the same for every sample (nothing is ramping).
void mixOutput (const double* dry, double* wet, double w, double gain, double match, float* out, int n) noexcept;
// The same rows four samples at a time, for CPUs with AVX2 (same bits).
void widenGuardedAvx2 (const float* in, double* dry, double* wet, int n) noexcept;
void mixOutputAvx2 (const double* dry, double* wet, const double* w, const double* gain, const double* match, float* out, int n) noexcept;
void mixOutputAvx2 (const double* dry, double* wet, double w, double gain, double match, float* out, int n) noexcept;
// And eight at a time, for CPUs with AVX-512F (same bits).
void widenGuardedAvx512 (const float* in, double* dry, double* wet, int n) noexcept;
void mixOutputAvx512 (const double* dry, double* wet, const double* w, const double* gain, const double* match, float* out, int n) noexcept;
void mixOutputAvx512 (const double* dry, double* wet, double w, double gain, double match, float* out, int n) noexcept;
} // namespace orvektamlo::rows
