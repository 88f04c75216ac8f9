#pragma once

#include "Bitmap.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace skin {

// Reads the bitmaps of a skin: BMP files with a 40-, 108- or 124-byte info header,
// uncompressed, 8 bits per pixel (with a palette), 24 or 32 bits per pixel, rows bottom-up
// or top-down. 32-bit pixels may also be stored as bit fields with the usual byte masks.
// Their fourth byte is not used: every decoded pixel is opaque, transparency comes from
// the skin's transparent colour. Anything else, or any size that does not fit the data, is
// undecodable: nullopt, with the reason in *error when given.
class BmpDecoder {
public:
    static constexpr int kMaxSide = 16384;
    static constexpr std::uint64_t kMaxPixels = std::uint64_t{16} * 1024 * 1024;

    static std::optional<Bitmap> decode(const std::uint8_t* data, std::size_t size, std::string* error = nullptr);

    // Writes a 24-bit bottom-up BMP (alpha dropped); for fixtures and tools.
    static std::vector<std::uint8_t> encode24(const Bitmap& bitmap);
};

} // namespace skin
