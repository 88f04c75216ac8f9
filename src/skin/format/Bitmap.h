#pragma once

#include <cstdint>
#include <vector>

namespace skin {

// A decoded image: top-down rows of 0xAARRGGBB pixels. Pixels of the skin's transparent colour
// have alpha 0 once the skin has loaded.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

} // namespace skin
