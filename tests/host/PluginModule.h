#pragma once

#include <string>

namespace Steinberg
{
class IPluginFactory;
}

namespace tamlohost
{

// The module binary inside the built bundle (what dlopen or LoadLibraryW is given).
std::string moduleBinaryPath();

// The built module opened without JUCE, the way a bare VST3 host does: load the binary,
// run its entry function (ModuleEntry on Linux, InitDll on Windows), ask GetPluginFactory.
// The destructor releases the factory, runs the exit function and unloads the binary.
class PluginModule
{
public:
    explicit PluginModule (const std::string& binaryPath);
    ~PluginModule();

    PluginModule (const PluginModule&) = delete;
    PluginModule& operator= (const PluginModule&) = delete;

    // Null when any step failed; error() says which.
    Steinberg::IPluginFactory* factory() const noexcept { return pluginFactory; }
    const std::string& error() const noexcept { return failure; }

    // Whether the binary exports the named function.
    bool exports (const char* name) const;

private:
    void* handle = nullptr;
    bool entered = false;
    Steinberg::IPluginFactory* pluginFactory = nullptr;
    std::string failure;

    void* symbol (const char* name) const;
};

} // namespace tamlohost
