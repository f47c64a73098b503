#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace tamlotest
{
// Sets an environment variable of this process, on either platform.
inline void setEnvironment (const char* name, const juce::String& value)
{
   #if JUCE_WINDOWS
    _putenv_s (name, value.toRawUTF8());
   #else
    setenv (name, value.toRawUTF8(), 1);
   #endif
}
} // namespace tamlotest
