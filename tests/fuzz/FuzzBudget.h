#pragma once

// Bounds on what the toolkit does with outside input. A reader's guards exist so that whatever
// they let through is parsed in bounded time and stack; where a guard and the toolkit read the
// same bytes differently (overlong UTF-8, quadratic lists), the parse is not bounded any more.
// So each reader runs here on a thread with a 1 MiB stack (a Windows host's main thread has no
// more) under a time budget, and the stack it used is measured: running out of either, or using
// more stack than any input within the guards needs, aborts as a finding. Where a reader took the
// input, the toolkit's own parse of those bytes is checked the same way, and its tree must be no
// deeper than the guards' nesting limit allows.

#include "FuzzChecks.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>
#include <vector>

#if defined(__has_feature)
 #if __has_feature(address_sanitizer)
  #include <sanitizer/asan_interface.h>
  #define TAMLO_FUZZ_UNPOISON(p, n) __asan_unpoison_memory_region ((p), (n))
 #endif
#endif
#ifndef TAMLO_FUZZ_UNPOISON
 #define TAMLO_FUZZ_UNPOISON(p, n) ((void) (p), (void) (n))
#endif

namespace tamlofuzz
{
// The deepest element or value nesting any guard lets through (the XML guard's 32), plus the root.
constexpr int maxAcceptedDepth = 33;

constexpr size_t budgetStackBytes = size_t { 1 } << 20;
// Within the guards the toolkit recurses at most maxAcceptedDepth levels: under the sanitizers
// (frames there are a few times a release build's) the XML parser takes about 1.6 KiB a level, a
// reader 20 KiB besides, so this is about 110 levels.
constexpr size_t stackUseBudget = 192 * 1024;

// Linear work on the largest input a guard lets through, under the sanitizers, with room.
inline std::chrono::milliseconds timeBudget (size_t inputBytes)
{
    return std::chrono::milliseconds (2000 + (long long) (inputBytes >> 10));
}

namespace detail
{
constexpr unsigned char stackFill = 0xa5;

// Not instrumented: the scan would cost a coverage callback a byte and feed the fuzzer's
// comparison tables with the fill pattern.
#define TAMLO_FUZZ_UNINSTRUMENTED __attribute__ ((no_sanitize ("address", "coverage")))

// One worker thread on a stack of our own, filled with a pattern: the lowest word that lost
// the pattern is as deep as a job went. Between jobs the worker waits near the top of its stack;
// everything below that is filled again by the caller.
class BudgetThread
{
public:
    BudgetThread()
    {
        const auto page = (size_t) sysconf (_SC_PAGESIZE);
        auto* mem = static_cast<unsigned char*> (mmap (nullptr, budgetStackBytes + page, PROT_READ | PROT_WRITE,
                                                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0));
        require (mem != MAP_FAILED, "a stack for the budgeted thread");
        require (mprotect (mem, page, PROT_NONE) == 0, "a guard page below it");
        base = mem + page;
        std::memset (base, stackFill, budgetStackBytes);

        pthread_attr_t attributes;
        pthread_attr_init (&attributes);
        pthread_attr_setstack (&attributes, base, budgetStackBytes);
        pthread_attr_setdetachstate (&attributes, PTHREAD_CREATE_DETACHED);
        pthread_t thread;
        require (pthread_create (&thread, &attributes, &BudgetThread::main, this) == 0, "the budgeted thread starts");
        pthread_attr_destroy (&attributes);

        std::unique_lock<std::mutex> hold (lock);
        changed.wait (hold, [this] { return idleFloor != nullptr; });
        takeUsed();
    }

    // False when the work did not finish within the budget (it is then still running).
    bool run (const std::function<void()>& work, std::chrono::milliseconds budget)
    {
        std::unique_lock<std::mutex> hold (lock);
        job = &work;
        changed.notify_all();
        return changed.wait_for (hold, budget, [this] { return job == nullptr; });
    }

    // How deep the last job went, measured from the top of the stack.
    TAMLO_FUZZ_UNINSTRUMENTED size_t takeUsed()
    {
        uint64_t fill;
        std::memset (&fill, stackFill, sizeof (fill));
        const auto* words = reinterpret_cast<const uint64_t*> (base);
        const auto floorWords = (size_t) (idleFloor - base) / 8;
        size_t low = 0;
        while (low < floorWords && words[low] == fill)
            ++low;
        auto* touched = base + low * 8;
        TAMLO_FUZZ_UNPOISON (touched, (size_t) (idleFloor - touched));
        std::memset (touched, stackFill, (size_t) (idleFloor - touched));
        return (size_t) (base + budgetStackBytes - touched);
    }

private:
    // Room for the worker's own frames while it waits for a job, below the loop's.
    static constexpr size_t idleReserve = 32 * 1024;

    static void* main (void* self)
    {
        static_cast<BudgetThread*> (self)->loop();
        return nullptr;
    }

    void loop()
    {
        unsigned char marker = 0;
        std::unique_lock<std::mutex> hold (lock);
        idleFloor = &marker - idleReserve;
        changed.notify_all();
        for (;;)
        {
            changed.wait (hold, [this] { return job != nullptr; });
            hold.unlock();
            (*job)();
            hold.lock();
            job = nullptr;
            changed.notify_all();
        }
    }

    unsigned char* base = nullptr;
    unsigned char* idleFloor = nullptr;
    std::mutex lock;
    std::condition_variable changed;
    const std::function<void()>* job = nullptr;
};
} // namespace detail

// Runs work on the budgeted thread; what names the reader in the report.
inline void runWithinBudget (const char* what, size_t inputBytes, const std::function<void()>& work)
{
    static auto& worker = *new detail::BudgetThread();   // never stopped: it may hold a stuck job
    static size_t deepest = 0;

    const auto budget = timeBudget (inputBytes);
    if (! worker.run (work, budget))
    {
        std::fprintf (stderr, "budget exceeded: %s took over %lld ms on %zu bytes\n", what,
                      (long long) budget.count(), inputBytes);
        std::abort();
    }

    const auto used = worker.takeUsed();
    if (used > deepest && std::getenv ("TAMLO_FUZZ_REPORT_STACK") != nullptr)
        std::fprintf (stderr, "stack: %s used %zu bytes on %zu bytes of input\n", what, used, inputBytes);
    deepest = std::max (deepest, used);
    if (used > stackUseBudget)
    {
        std::fprintf (stderr, "budget exceeded: %s used %zu bytes of stack (budget %zu) on %zu bytes\n", what,
                      used, stackUseBudget, inputBytes);
        std::abort();
    }
}

// The nesting of a tree, counted without recursion (the tree may be far deeper than a stack).
// eachChild (node, add) calls add (child) for every child of node.
template <typename Node, typename EachChild>
int depthOf (const Node& root, EachChild eachChild)
{
    int deepest = 0;
    std::vector<std::pair<const Node*, int>> pending { { &root, 1 } };
    while (! pending.empty())
    {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        deepest = std::max (deepest, depth);
        eachChild (*node, [&pending, below = depth + 1] (const Node& child) { pending.emplace_back (&child, below); });
    }
    return deepest;
}

inline int depthOf (const juce::XmlElement& root)
{
    return depthOf (root, [] (const juce::XmlElement& element, auto add) {
        for (auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement())
            add (*child);
    });
}

inline int depthOf (const juce::var& root)
{
    return depthOf (root, [] (const juce::var& value, auto add) {
        if (auto* array = value.getArray())
            for (auto& item : *array)
                add (item);
        else if (auto* object = value.getDynamicObject())
            for (auto& property : object->getProperties())
                add (property.value);
    });
}

// Text as a reader hands it to the toolkit: UTF-8 with a leading byte-order mark skipped.
inline juce::String outsideText (const void* data, size_t size)
{
    auto* text = static_cast<const char*> (data);
    if (size >= 3 && std::memcmp (text, "\xef\xbb\xbf", 3) == 0)
        text += 3, size -= 3;
    return juce::String::fromUTF8 (text, (int) size);
}

// Input a reader took: the toolkit's parser reads it in budget, into a tree the guards allow.
// parseDepth parses and returns the tree's depth; the tree is destroyed there too, on the
// budgeted thread, since destroying it recurses as well.
inline void requireBoundedParse (const char* what, size_t size, const std::function<int()>& parseDepth)
{
    int depth = 0;
    runWithinBudget (what, size, [&] { depth = parseDepth(); });
    if (depth > maxAcceptedDepth)
        std::fprintf (stderr, "%s: a tree %d deep\n", what, depth);
    require (depth <= maxAcceptedDepth, "the toolkit's tree of a taken input is no deeper than the guards allow");
}

inline void requireBoundedXmlParse (const char* what, const void* data, size_t size)
{
    requireBoundedParse (what, size, [&] {
        const auto xml = juce::XmlDocument::parse (outsideText (data, size));
        return xml != nullptr ? depthOf (*xml) : 0;
    });
}

inline void requireBoundedJsonParse (const char* what, const void* data, size_t size)
{
    requireBoundedParse (what, size, [&] { return depthOf (juce::JSON::parse (outsideText (data, size))); });
}
} // namespace tamlofuzz
