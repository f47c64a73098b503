// Run-time settings of the sanitizers, built into every test program of the sanitizer build so
// that they hold however the program is started (ctest, test discovery, the display wrappers).
// Settings in ASAN_OPTIONS / UBSAN_OPTIONS / LSAN_OPTIONS still override them.

extern "C" const char* __asan_default_options()
{
    // The first fault ends the program with a failing status; stack memory of returned frames
    // is kept poisoned so that a posted callback holding a reference to it is caught too.
    return "halt_on_error=1:abort_on_error=0:detect_leaks=1:detect_stack_use_after_return=1"
           ":check_initialization_order=1:strict_init_order=1:strict_string_checks=1";
}

extern "C" const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}
