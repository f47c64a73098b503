/* Holds the prefix's desktop open on the test run's X display until the run ends.
   Wine gives every program the desktop that the first one running began, and a desktop begun
   by a program without a display has no display devices, so DXGI, which JUCE's windows use,
   fails in every program after it. Started by wineprefix.sh, ended by its stop. */
#include <windows.h>
#include <stdio.h>

int main (void)
{
    HWND desktop = GetDesktopWindow();
    int monitors = GetSystemMetrics (SM_CMONITORS);

    printf ("%s, %d monitor(s)\n", desktop != NULL && monitors > 0 ? "ready" : "no display", monitors);
    fflush (stdout);

    if (desktop == NULL || monitors <= 0)
        return 1;

    Sleep (INFINITE);
    return 0;
}
