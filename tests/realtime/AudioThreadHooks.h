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
    std::size_t classified = 0; // allocations the classifier claimed
};

// Asked about every allocation counted while watching, outside the count itself (what it
// allocates is not counted); true puts the allocation into Counts::classified as well.
using Classifier = bool (*)() noexcept;
void setClassifier (Classifier) noexcept;

void startWatching() noexcept;
Counts stopWatching() noexcept;
} // namespace audiothreadhooks
