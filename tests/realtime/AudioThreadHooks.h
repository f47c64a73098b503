#pragma once

#include <cstddef>

// Counts what the current thread asks of the heap and of mutexes while watching is on.
namespace audiothreadhooks
{
struct Counts
{
    std::size_t allocations = 0;
    std::size_t frees = 0;
    std::size_t locks = 0;
};

void startWatching() noexcept;
Counts stopWatching() noexcept;
} // namespace audiothreadhooks
