#include "BmpDecoder.h"

#include "ByteOrder.h"

namespace skin {
namespace {

using bytes::readLe16;
using bytes::readLe32;

std::nullopt_t fail(std::string* error, const char* why)
{
    if (error) *error = why;
    return std::nullopt;
}

void put32(std::vector<std::uint8_t>& b, std::uint32_t v) { bytes::appendLe32(b, v); }

void put16(std::vector<std::uint8_t>& b, std::uint16_t v) { bytes::appendLe16(b, v); }

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::size_t kFileHeader = 14;

} // namespace

std::optional<Bitmap> BmpDecoder::decode(const std::uint8_t* data, std::size_t size, std::string* error)
{
    if (size < kFileHeader + 40 || data[0] != 'B' || data[1] != 'M') return fail(error, "not a BMP file");
    const std::uint64_t pixelOffset = readLe32(data + 10);
    const std::uint32_t infoSize = readLe32(data + 14);
    if (infoSize != 40 && infoSize != 108 && infoSize != 124) return fail(error, "unsupported BMP header");
    if (kFileHeader + infoSize > size) return fail(error, "BMP header runs past the end");
    const std::uint8_t* info = data + kFileHeader;
    const auto width = static_cast<std::int32_t>(readLe32(info + 4));
    const auto rawHeight = static_cast<std::int32_t>(readLe32(info + 8));
    const std::uint16_t planes = readLe16(info + 12);
    const std::uint16_t bpp = readLe16(info + 14);
    const std::uint32_t compression = readLe32(info + 16);
    std::uint32_t colorsUsed = readLe32(info + 32);

    if (planes != 1) return fail(error, "BMP with more than one plane");
    if (bpp != 8 && bpp != 24 && bpp != 32) return fail(error, "BMP bit depth other than 8, 24 or 32");
    if (compression == kBiBitfields && bpp == 32) {
        // Masks follow a 40-byte header, or sit inside the larger ones at the same place.
        if (kFileHeader + 40 + 12 > size) return fail(error, "BMP bit fields run past the end");
        const std::uint8_t* masks = info + 40;
        if (readLe32(masks) != 0x00FF0000 || readLe32(masks + 4) != 0x0000FF00 || readLe32(masks + 8) != 0x000000FF)
            return fail(error, "BMP bit fields other than 8-bit BGR");
    } else if (compression != kBiRgb) {
        return fail(error, "compressed BMP");
    }
    if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) return fail(error, "BMP without pixels");
    const bool topDown = rawHeight < 0;
    const std::int32_t height = topDown ? -rawHeight : rawHeight;
    if (width > kMaxSide || height > kMaxSide
        || static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kMaxPixels)
        return fail(error, "BMP too large");

    std::uint32_t palette[256] = {};
    if (bpp == 8) {
        if (colorsUsed == 0) colorsUsed = 256;
        if (colorsUsed > 256) return fail(error, "BMP palette too large");
        const std::uint64_t paletteAt = kFileHeader + infoSize;
        if (paletteAt + 4ull * colorsUsed > size) return fail(error, "BMP palette runs past the end");
        for (std::uint32_t i = 0; i < colorsUsed; ++i) {
            const std::uint8_t* e = data + paletteAt + std::size_t{4} * i;
            palette[i] =
                0xFF000000u | static_cast<std::uint32_t>(e[2]) << 16 | static_cast<std::uint32_t>(e[1]) << 8 | e[0];
        }
    }

    const std::uint64_t stride = ((static_cast<std::uint64_t>(width) * bpp + 31) / 32) * 4;
    if (pixelOffset > size || stride * static_cast<std::uint64_t>(height) > size - pixelOffset)
        return fail(error, "BMP pixels run past the end");

    Bitmap bmp;
    bmp.width = width;
    bmp.height = height;
    bmp.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (std::int32_t y = 0; y < height; ++y) {
        const std::int32_t srcRow = topDown ? y : height - 1 - y;
        const std::uint8_t* row = data + pixelOffset + stride * static_cast<std::uint64_t>(srcRow);
        std::uint32_t* out = bmp.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        switch (bpp) {
        case 8:
            for (std::int32_t x = 0; x < width; ++x) {
                if (row[x] >= colorsUsed) return fail(error, "BMP pixel outside its palette");
                out[x] = palette[row[x]];
            }
            break;
        case 24:
        case 32: {
            const int step = bpp / 8;
            for (std::int32_t x = 0; x < width; ++x) {
                const std::uint8_t* p = row + static_cast<std::size_t>(x) * step;
                out[x] =
                    0xFF000000u | static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
            }
            break;
        }
        default: // refused above
            return fail(error, "BMP bit depth other than 8, 24 or 32");
        }
    }
    return bmp;
}

std::vector<std::uint8_t> BmpDecoder::encode24(const Bitmap& bitmap)
{
    const std::uint32_t stride = ((static_cast<std::uint32_t>(bitmap.width) * 24 + 31) / 32) * 4;
    const std::uint32_t imageSize = stride * static_cast<std::uint32_t>(bitmap.height);
    std::vector<std::uint8_t> b;
    b.reserve(54 + imageSize);
    b.push_back('B');
    b.push_back('M');
    put32(b, 54 + imageSize);
    put32(b, 0);
    put32(b, 54);
    put32(b, 40);
    put32(b, static_cast<std::uint32_t>(bitmap.width));
    put32(b, static_cast<std::uint32_t>(bitmap.height));
    put16(b, 1);
    put16(b, 24);
    put32(b, kBiRgb);
    put32(b, imageSize);
    put32(b, 2835);
    put32(b, 2835);
    put32(b, 0);
    put32(b, 0);
    for (int y = bitmap.height - 1; y >= 0; --y) {
        for (int x = 0; x < bitmap.width; ++x) {
            const std::uint32_t p = bitmap.at(x, y);
            b.push_back(static_cast<std::uint8_t>(p));
            b.push_back(static_cast<std::uint8_t>(p >> 8));
            b.push_back(static_cast<std::uint8_t>(p >> 16));
        }
        for (std::uint32_t pad = static_cast<std::uint32_t>(bitmap.width) * 3; pad < stride; ++pad) b.push_back(0);
    }
    return b;
}

} // namespace skin
