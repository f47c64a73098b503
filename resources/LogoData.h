#pragma once

#include <cstddef>

namespace tamloresources
{
// The header logo as stored: one zlib stream of width, height and RGBA rows.
extern const unsigned char logoData[];
extern const size_t logoSize;
}
