#pragma once

// Tells the software renderer's own allocations (edge tables, clip regions, saved states) from
// the ones the painting code causes by its calls (paths, strings, fonts, glyph layouts), by the
// functions on the call stack. Linux only; without the program's symbols nothing is told apart.
namespace allocationorigins
{
// Reads this program's symbol table once; false when it could not be read.
bool load();

// For audiothreadhooks::setClassifier: the current allocation comes from inside the renderer.
bool insideRenderer() noexcept;
} // namespace allocationorigins
