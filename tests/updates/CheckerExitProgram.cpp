// A process that ends while the update checker's worker has not started yet, as happens under
// load when the editor of a short-lived host (or test) opens and the process exits soon after.
// Every thread the checker's pool creates is held at its start until the process has begun to
// exit; the order of JUCE's statics and the checker must still let it start, run and stop.
//
//   CheckerExitProgram exit   the worker is let go as soon as the exit handlers reach it
//   CheckerExitProgram late   the worker is let go 700 ms later, longer than the pool waits for
//                             its thread before killing it
//
// Exit code 0 and nothing on stderr is a pass; a fault shows as a crash or as JUCE's
// "killing thread by force" line.

#include "updates/Checker.h"

#include <pthread.h>
#include <semaphore.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

extern "C" int __real_pthread_create (pthread_t*, const pthread_attr_t*, void* (*) (void*), void*);

namespace
{
std::atomic<bool> holdNewThreads { false };
sem_t gate;
bool openLate = false;

struct HeldStart
{
    void* (*function) (void*);
    void* argument;
};

void* startWhenLetGo (void* held)
{
    const auto start = *static_cast<HeldStart*> (held);
    delete static_cast<HeldStart*> (held);

    while (sem_wait (&gate) != 0)
    {
    }
    return start.function (start.argument);
}

// An exit handler registered after the checker was built: it runs before the checker's
// destructor, and after every static that was first built later than this point.
void letWorkerGo()
{
    if (! openLate)
    {
        sem_post (&gate);
        return;
    }

    std::thread ([] {
        std::this_thread::sleep_for (std::chrono::milliseconds (700));
        sem_post (&gate);
    }).detach();
}

// Like the editor's timer thread: some other JUCE thread that starts after the checker and has
// ended before the process exits.
struct ShortThread final : juce::Thread
{
    ShortThread() : juce::Thread ("short") {}
    void run() override {}
};
} // namespace

extern "C" int __wrap_pthread_create (pthread_t* thread, const pthread_attr_t* attributes, void* (*function) (void*), void* argument)
{
    if (holdNewThreads.load())
        return __real_pthread_create (thread, attributes, startWhenLetGo, new HeldStart { function, argument });

    return __real_pthread_create (thread, attributes, function, argument);
}

int main (int argc, char** argv)
{
    if (argc != 2 || (std::strcmp (argv[1], "exit") != 0 && std::strcmp (argv[1], "late") != 0))
    {
        std::fprintf (stderr, "usage: CheckerExitProgram exit|late\n");
        return 2;
    }

    openLate = std::strcmp (argv[1], "late") == 0;
    sem_init (&gate, 0, 0);

    holdNewThreads = true;
    orvektamloupdates::Checker::instance();
    holdNewThreads = false;

    std::atexit (letWorkerGo);

    ShortThread other;
    other.startThread();
    other.stopThread (-1);
    return 0;
}
