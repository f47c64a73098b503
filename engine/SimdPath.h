#pragma once

namespace orvektamlo
{

// The vector instruction sets the audio path has kernels for. SSE2 is part of every x86-64
// CPU; the wider ones are used when the CPU and the operating system support them.
enum class SimdPath : int
{
    sse2 = 0,
    avx2 = 1,
    avx512 = 2
};

inline constexpr int numSimdPaths = 3;

// Whether this machine can run the path's kernels.
bool cpuSupports (SimdPath path) noexcept;

// The path the audio path uses: the widest one the CPU supports, chosen when the library loads,
// unless the environment variable TAMLO_SIMD_PATH ("sse2", "avx2" or "avx512") asks for a
// narrower one. Every path gives the same output bits; this only selects the speed.
SimdPath activeSimdPath() noexcept;

// Makes the audio path use another path (tests and benchmarks). A path the CPU lacks is refused
// and changes nothing. Returns whether the path is now active.
bool forceSimdPath (SimdPath path) noexcept;

const char* simdPathName (SimdPath path) noexcept;

} // namespace orvektamlo
