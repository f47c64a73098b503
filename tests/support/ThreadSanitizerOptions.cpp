// Run-time settings of ThreadSanitizer, built into every test program of the race build so that
// they hold however the program is started. TSAN_OPTIONS still overrides them.

extern "C" const char* __tsan_default_options()
{
    // The first race ends the program with a failing status, with both stacks of a lock-order
    // inversion shown.
    return "halt_on_error=1:second_deadlock_stack=1:history_size=4";
}
