// The one check of a compressed screen image that lies in memory read from outside (a
// library file, a caller's array): rectangle and cell stream inside their bounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace scrndisp {

// The bytes the image's header and cell stream take, or nothing when the rectangle is
// not inside rows 1..maxRows, columns 1..80, or the stream runs past `available` bytes.
std::optional<size_t> checkedImageLength(const uint8_t* bytes, size_t available, int maxRows);

}  // namespace scrndisp
