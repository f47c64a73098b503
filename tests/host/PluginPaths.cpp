#include "PluginModule.h"

#include "HostPaths.h"

#include <cstdlib>

namespace tamlohost
{

std::string moduleBinaryPath()
{
    // A test run may point at another build of the module.
    if (const char* overridden = std::getenv ("TAMLO_VST3_BINARY"); overridden != nullptr && *overridden != 0)
        return overridden;

    std::string path = TAMLO_VST3_BINARY;
#ifdef _WIN32
    // Built on the Unix side of a cross build and run under Wine, which maps the Unix root to Z:.
    if (! path.empty() && path.front() == '/')
    {
        for (auto& c : path)
            if (c == '/')
                c = '\\';
        path = "Z:" + path;
    }
#endif
    return path;
}

} // namespace tamlohost
