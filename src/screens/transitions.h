// Showing a saved full screen with one of its transitions.
#pragma once

#include <cstdint>
#include <span>

namespace scrndisp {

// Shows the screen image that begins at image[start] (little-endian words: the image's
// bytes in order; a ScreenBuffer starts at 0, a library screen at its directory entry)
// with the given transition. attributeMap applies to the image's cells only.
// Codes 0-11 pick a transition; any other code clears the screen first, like 1.
// An image whose header or cell stream does not fit the screen or the array is ignored:
// the result tells whether the image was shown.
bool showScreen(std::span<const uint16_t> image, int32_t start, int16_t attributeMap,
                int16_t transitionCode);

}  // namespace scrndisp
