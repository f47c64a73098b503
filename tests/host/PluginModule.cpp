/*
 * Takes a plug-in binary through loading, entry function and factory lookup, stopping at the first
 * step that fails and leaving a message in `failure`. `handle`, `entered` and `pluginFactory`
 * record how far the constructor got, and the destructor undoes just those steps in reverse order.
 * Function lookups go through symbol(), which hides the platform difference.
 */
#include "PluginModule.h"

#include <pluginterfaces/base/ipluginbase.h>

#ifdef _WIN32
 #include <windows.h>
#else
 #include <dlfcn.h>
#endif

namespace tamlohost
{
namespace
{
using GetFactoryFunction = Steinberg::IPluginFactory* (PLUGIN_API*) ();

#ifdef _WIN32
using EntryFunction = bool (PLUGIN_API*) ();
const char* const entryName = "InitDll";
const char* const exitName = "ExitDll";

std::wstring widened (const std::string& s)
{
    // The length -1 makes the count include the terminating null: "abc" gives n = 4 and a string
    // of 3. A failed conversion gives 0 and an empty string.
    const int n = MultiByteToWideChar (CP_UTF8, 0, s.c_str(), -1, nullptr, 0);
    std::wstring w ((size_t) (n > 0 ? n - 1 : 0), L'\0');
    if (n > 1)
        MultiByteToWideChar (CP_UTF8, 0, s.c_str(), -1, w.data(), n);
    return w;
}
#else
using EntryFunction = bool (PLUGIN_API*) (void*);
const char* const entryName = "ModuleEntry";
const char* const exitName = "ModuleExit";
#endif
} // namespace

PluginModule::PluginModule (const std::string& binaryPath)
{
#ifdef _WIN32
    handle = (void*) LoadLibraryW (widened (binaryPath).c_str());
    if (handle == nullptr)
    {
        failure = "LoadLibraryW failed for " + binaryPath + " (error " + std::to_string (GetLastError()) + ")";
        return;
    }
    auto entry = (EntryFunction) symbol (entryName);
    entered = entry != nullptr && entry();
#else
    // RTLD_NOW makes unresolved functions fail here rather than at a later call; RTLD_LOCAL keeps
    // the module's symbols from resolving those of libraries loaded afterwards.
    handle = dlopen (binaryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        const char* why = dlerror();
        failure = "dlopen failed: " + std::string (why != nullptr ? why : binaryPath);
        return;
    }
    auto entry = (EntryFunction) symbol (entryName);
    entered = entry != nullptr && entry (handle);
#endif
    if (! entered)
    {
        // The handle stays set, so the destructor still unloads the binary but skips the exit
        // function.
        failure = std::string (entryName) + " missing or failed";
        return;
    }

    auto getFactory = (GetFactoryFunction) symbol ("GetPluginFactory");
    pluginFactory = getFactory != nullptr ? getFactory() : nullptr;
    if (pluginFactory == nullptr)
        failure = "GetPluginFactory missing or returned nothing";
}

PluginModule::~PluginModule()
{
    // The factory's code lives in the binary, so it must be released before the exit function runs
    // and the binary goes.
    if (pluginFactory != nullptr)
        pluginFactory->release();

    if (entered)
        if (auto exitFunction = (bool (PLUGIN_API*) ()) symbol (exitName))
            exitFunction();

    if (handle != nullptr)
    {
#ifdef _WIN32
        FreeLibrary ((HMODULE) handle);
#else
        dlclose (handle);
#endif
    }
}

bool PluginModule::exports (const char* name) const
{
    return symbol (name) != nullptr;
}

void* PluginModule::symbol (const char* name) const
{
    // On Linux a null handle would make dlsym search the whole process and perhaps find a function
    // that is not the module's.
    if (handle == nullptr)
        return nullptr;
#ifdef _WIN32
    return (void*) GetProcAddress ((HMODULE) handle, name);
#else
    return dlsym (handle, name);
#endif
}

} // namespace tamlohost
