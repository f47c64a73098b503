// A host that loads CheckerModule.cpp's DLL, starts a check and then lets the module go or exits.
//
//   CheckerModuleHost <module> idle-exit     the check has failed at once (a closed port); the
//                                            host exits with the module loaded
//   CheckerModuleHost <module> stall-exit    the host exits while the check waits on a handshake
//                                            that never comes
//   CheckerModuleHost <module> stall-unload  the host lets the module go while the check waits
//                                            on that handshake, then exits
//   CheckerModuleHost <module> brief-unload  the host lets the module go while the check waits on
//                                            a handshake that fails after 2 s; the module goes
//                                            once the check has ended
//
// Exit code 0 and no "killing thread" line is a pass; a host that hangs shows as the test's
// timeout. Letting the module go must return at once: a host waits for it on its own thread.

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
constexpr DWORD unloadLimitMs = 2000;
constexpr DWORD briefGoneLimitMs = 10000;

bool waitUntil (bool (*done)(), DWORD limitMs)
{
    for (const auto start = GetTickCount(); GetTickCount() - start < limitMs; Sleep (20))
        if (done())
            return true;

    return done();
}

int fail (const char* what)
{
    std::fprintf (stderr, "CheckerModuleHost: %s\n", what);
    return 1;
}

std::wstring moduleName;

bool moduleGone()
{
    return GetModuleHandleW (moduleName.c_str()) == nullptr;
}
} // namespace

int main (int argc, char** argv)
{
    std::printf ("[==========] CheckerModuleHost %s\n", argc > 2 ? argv[2] : "");
    std::fflush (stdout);

    if (argc != 3)
        return fail ("usage: CheckerModuleHost <module> idle-exit|stall-exit|stall-unload|brief-unload");

    const std::string mode = argv[2];
    const auto where = mode == "idle-exit" ? "closed" : mode == "brief-unload" ? "tlsbrief" : "tlssilent";
    moduleName.assign (argv[1], argv[1] + std::strlen (argv[1]));

    const auto module = LoadLibraryW (moduleName.c_str());

    if (module == nullptr)
        return fail ("the module did not load");

    const auto start = reinterpret_cast<bool (*) (const char*)> (reinterpret_cast<void*> (GetProcAddress (module, "tamloStartCheck")));
    const auto checking = reinterpret_cast<bool (*)()> (reinterpret_cast<void*> (GetProcAddress (module, "tamloIsChecking")));

    if (start == nullptr || checking == nullptr || ! start (where))
        return fail ("no check started (is the feed server fixture running?)");

    static bool (*isChecking)() = checking;

    if (mode == "idle-exit")
        return waitUntil ([] { return ! isChecking(); }, 10000) ? 0 : fail ("the check did not fail");

    Sleep (1000);

    if (! checking())
        return fail ("the check ended before the host went on");

    if (mode == "stall-exit")
        return 0;

    const auto before = GetTickCount();
    FreeLibrary (module);
    const auto unloadMs = GetTickCount() - before;
    std::printf ("letting the module go took %lu ms\n", (unsigned long) unloadMs);

    if (unloadMs > unloadLimitMs)
        return fail ("letting the module go waited for the check");

    if (mode == "brief-unload")
    {
        if (! waitUntil (moduleGone, briefGoneLimitMs))
            return fail ("the module stayed loaded after its check had ended");

        std::printf ("the module went %lu ms after it was let go\n", (unsigned long) (GetTickCount() - before));
    }

    return 0;
}
