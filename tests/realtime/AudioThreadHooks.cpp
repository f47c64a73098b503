/*
 * Replaces the process's C allocator functions, C++ new and delete, and four pthread lock
 * functions with versions that count the call and then forward it. Allocations go on to glibc's
 * internal entry points, locks to the next definition the dynamic linker finds. Counting happens
 * only between startWatching() and stopWatching(), and only for the thread that called them, so
 * both must run on the same thread.
 */
#include "AudioThreadHooks.h"

#include <dlfcn.h>
#include <pthread.h>

#include <cstdlib>
#include <new>

// The replacements below need these names: calling malloc from inside the replaced malloc would
// recurse without end.
extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);
extern "C" void* __libc_memalign (std::size_t, std::size_t);
extern "C" void __libc_free (void*);

namespace
{
// One flag and one set of counts per thread, so work done by other threads during a watched
// section does not show up.
thread_local bool watching = false;
thread_local audiothreadhooks::Counts counts;
// Shared by all threads, unlike the two above.
audiothreadhooks::Classifier classifier = nullptr;

void noteAllocation() noexcept
{
    if (! watching)
        return;
    ++counts.allocations;
    if (classifier != nullptr)
    {
        // Switched off while the classifier runs. Otherwise an allocation made by the classifier
        // would be counted and would call the classifier again.
        watching = false;
        if (classifier())
            ++counts.classified;
        watching = true;
    }
}
// Freeing null does nothing, so it is not counted.
void noteFree (void* p) noexcept { if (watching && p != nullptr) ++counts.frees; }
void noteLock() noexcept { if (watching) ++counts.locks; }

template <typename Fn>
Fn realFunction (const char* name) noexcept
{
    // RTLD_NEXT starts the search after this object, which skips the replacement itself.
    return reinterpret_cast<Fn> (dlsym (RTLD_NEXT, name));
}
} // namespace

namespace audiothreadhooks
{
void setClassifier (Classifier c) noexcept
{
    classifier = c;
}

void startWatching() noexcept
{
    // Each watch starts from zero, so a caller who wants a sum over several watches must add them
    // up.
    counts = {};
    watching = true;
}

Counts stopWatching() noexcept
{
    watching = false;
    return counts;
}
} // namespace audiothreadhooks

// C allocator: every library in the process resolves to these.
extern "C" void* malloc (std::size_t n) { noteAllocation(); return __libc_malloc (n); }
extern "C" void* calloc (std::size_t a, std::size_t b) { noteAllocation(); return __libc_calloc (a, b); }
// Counts as one allocation and no free, whether or not the block moves.
extern "C" void* realloc (void* p, std::size_t n) { noteAllocation(); return __libc_realloc (p, n); }
extern "C" void free (void* p) { noteFree (p); __libc_free (p); }
extern "C" void* aligned_alloc (std::size_t a, std::size_t n) { noteAllocation(); return __libc_memalign (a, n); }
extern "C" int posix_memalign (void** out, std::size_t a, std::size_t n)
{
    noteAllocation();
    *out = __libc_memalign (a, n);
    return *out != nullptr ? 0 : 12;
}

// C++ allocator.
void* operator new (std::size_t n) { noteAllocation(); if (auto* p = __libc_malloc (n ? n : 1)) return p; throw std::bad_alloc(); }
// Forwards to the scalar form, which does the counting, so an array is counted once.
void* operator new[] (std::size_t n) { return operator new (n); }
void* operator new (std::size_t n, std::align_val_t a)
{
    noteAllocation();
    // A request for zero bytes becomes one byte, because operator new has to return a non-null
    // pointer.
    if (auto* p = __libc_memalign ((std::size_t) a, n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t n, std::align_val_t a) { return operator new (n, a); }
void* operator new (std::size_t n, const std::nothrow_t&) noexcept { noteAllocation(); return __libc_malloc (n ? n : 1); }
void* operator new[] (std::size_t n, const std::nothrow_t&) noexcept { noteAllocation(); return __libc_malloc (n ? n : 1); }
void operator delete (void* p) noexcept { noteFree (p); __libc_free (p); }
void operator delete[] (void* p) noexcept { noteFree (p); __libc_free (p); }
void operator delete (void* p, std::size_t) noexcept { noteFree (p); __libc_free (p); }
void operator delete[] (void* p, std::size_t) noexcept { noteFree (p); __libc_free (p); }
void operator delete (void* p, std::align_val_t) noexcept { noteFree (p); __libc_free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { noteFree (p); __libc_free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { noteFree (p); __libc_free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { noteFree (p); __libc_free (p); }

// Locks: counted, then passed on to the real functions.
extern "C" int pthread_mutex_lock (pthread_mutex_t* m)
{
    // Looked up on the first call and kept for the later ones.
    static auto real = realFunction<int (*) (pthread_mutex_t*)> ("pthread_mutex_lock");
    noteLock();
    return real (m);
}

extern "C" int pthread_mutex_trylock (pthread_mutex_t* m)
{
    static auto real = realFunction<int (*) (pthread_mutex_t*)> ("pthread_mutex_trylock");
    // Counted before the attempt, so a trylock that fails to get the mutex counts too.
    noteLock();
    return real (m);
}

extern "C" int pthread_rwlock_rdlock (pthread_rwlock_t* l)
{
    static auto real = realFunction<int (*) (pthread_rwlock_t*)> ("pthread_rwlock_rdlock");
    noteLock();
    return real (l);
}

extern "C" int pthread_rwlock_wrlock (pthread_rwlock_t* l)
{
    static auto real = realFunction<int (*) (pthread_rwlock_t*)> ("pthread_rwlock_wrlock");
    noteLock();
    return real (l);
}
