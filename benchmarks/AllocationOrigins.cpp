#include "AllocationOrigins.h"

#include <execinfo.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace allocationorigins
{
namespace
{
std::vector<std::pair<std::uintptr_t, std::uintptr_t>> rendererCode; // [begin, end), sorted
std::uintptr_t loadBias = 0;

int findMainProgram (dl_phdr_info* info, size_t, void*)
{
    loadBias = (std::uintptr_t) info->dlpi_addr; // the first entry is the program itself
    return 1;
}

bool isRendererFunction (const std::string& name)
{
    return name.find ("juce::EdgeTable") != std::string::npos
        || name.find ("juce::RenderingHelpers::") != std::string::npos;
}
} // namespace

bool load()
{
    dl_iterate_phdr (findMainProgram, nullptr);

    // In nm's own process /proc/self is nm: name this program by its real path.
    char self[4096] {};
    if (readlink ("/proc/self/exe", self, sizeof (self) - 1) <= 0)
        return false;

    // nm prints "address size type name" for each defined function with a size.
    const std::string command = std::string ("nm -C -S --defined-only '") + self + "' 2>/dev/null";
    auto* nm = popen (command.c_str(), "r");
    if (nm == nullptr)
        return false;

    char line[8192];
    while (std::fgets (line, sizeof (line), nm) != nullptr)
    {
        unsigned long long address = 0, size = 0;
        char type = 0;
        int consumed = 0;
        if (std::sscanf (line, "%llx %llx %c %n", &address, &size, &type, &consumed) < 3 || consumed == 0)
            continue;
        if (type != 't' && type != 'T' && type != 'w' && type != 'W')
            continue;
        std::string name (line + consumed);
        if (isRendererFunction (name))
            rendererCode.emplace_back (loadBias + address, loadBias + address + size);
    }
    pclose (nm);
    std::sort (rendererCode.begin(), rendererCode.end());

    // The unwinder loads itself on first use; that must not happen inside an allocation.
    void* frames[4];
    backtrace (frames, 4);
    return ! rendererCode.empty();
}

bool insideRenderer() noexcept
{
    void* frames[24];
    const int count = backtrace (frames, 24);
    for (int i = 1; i < count; ++i)
    {
        const auto pc = (std::uintptr_t) frames[i];
        auto it = std::upper_bound (rendererCode.begin(), rendererCode.end(), std::make_pair (pc, UINTPTR_MAX));
        if (it != rendererCode.begin() && pc < std::prev (it)->second)
            return true;
    }
    return false;
}
} // namespace allocationorigins
