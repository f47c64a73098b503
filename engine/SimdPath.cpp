/*
 * Picks the vector instruction path at load time and keeps it in one atomic that any thread can
 * read. Detection fills a fixed support table and the starting choice, which an environment
 * variable can lower; forceSimdPath can switch later, but only to a path the table allows.
 */
#include "SimdPath.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace orvektamlo
{
namespace
{
bool detect (SimdPath path) noexcept
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    // The support queries below rely on the processor data this call fills in, and they run during
    // static initialisation.
    __builtin_cpu_init();
    switch (path)
    {
        case SimdPath::sse2: return true;
        case SimdPath::avx2: return __builtin_cpu_supports ("avx2") != 0;
        case SimdPath::avx512: return __builtin_cpu_supports ("avx512f") != 0;
    }
    return false;
#else
    // Other compilers and processors report the baseline path alone.
    return path == SimdPath::sse2;
#endif
}

SimdPath widestSupported() noexcept
{
    // Relies on the enum running from narrowest to widest; index 0 is the fallback and needs no
    // test.
    for (int p = numSimdPaths - 1; p > 0; --p)
        if (detect ((SimdPath) p))
            return (SimdPath) p;
    return SimdPath::sse2;
}

// A request names a path; one the CPU lacks falls back to the widest it has.
SimdPath initialPath() noexcept
{
    const auto widest = widestSupported();
    // On a CPU that stops at AVX2, "avx512" gives avx2 and "sse2" gives sse2; an unknown name is
    // ignored.
    if (const char* wanted = std::getenv ("TAMLO_SIMD_PATH"))
        for (int p = 0; p < numSimdPaths; ++p)
            if (std::strcmp (wanted, simdPathName ((SimdPath) p)) == 0)
                return (int) p <= (int) widest ? (SimdPath) p : widest;
    return widest;
}

// Chosen when the library loads, so the audio thread never meets a first-use guard.
const bool supported[numSimdPaths] { true, detect (SimdPath::avx2), detect (SimdPath::avx512) };
std::atomic<int> active { (int) initialPath() };
} // namespace

bool cpuSupports (SimdPath path) noexcept
{
    const int p = (int) path;
    // The range test comes first because a cast can put any integer in the enum.
    return p >= 0 && p < numSimdPaths && supported[p];
}

SimdPath activeSimdPath() noexcept
{
    return (SimdPath) active.load (std::memory_order_relaxed);
}

bool forceSimdPath (SimdPath path) noexcept
{
    // A refused request leaves the active path as it was.
    if (! cpuSupports (path))
        return false;
    active.store ((int) path, std::memory_order_relaxed);
    return true;
}

// TAMLO_SIMD_PATH is compared with these exact names, so renaming one changes what it accepts.
const char* simdPathName (SimdPath path) noexcept
{
    switch (path)
    {
        case SimdPath::sse2: return "sse2";
        case SimdPath::avx2: return "avx2";
        case SimdPath::avx512: return "avx512";
    }
    return "?";
}

} // namespace orvektamlo
