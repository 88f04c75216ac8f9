#pragma once

#include "Bitmap.h"
#include "SkinDescription.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skin {

// The longest line a description may hold, its line break not counted. A longer one makes a
// damaged skin, with a reason that says so; so does one longer than the ini library's line
// buffer, where that buffer cannot be made larger.
inline constexpr std::size_t kMaxDescriptionLine = 4096;

// Reads a skin description (the ini text documented in skins-src/README.md) into a
// SkinDescription with every default filled in, and checks the bitmaps it names.
class SkinDescriptionParser {
public:
    // nullopt when the text is not a valid description: a line too long, a required key
    // missing, a value malformed or out of range (sizes as SkinDescription.h bounds them), a
    // bitmap name that is not a plain ".bmp" member name.
    // *error says which; *warnings lists keys and sections that mean nothing to the engine.
    static std::optional<SkinDescription> parse(std::string_view text, std::string* error = nullptr,
                                                std::vector<std::string>* warnings = nullptr);

    // Every bitmap the description names (lower-cased, each once, in a fixed order).
    static std::vector<std::string> bitmapNames(const SkinDescription& description);

    // Checks the decoded bitmaps against what the description asks of them: the frame
    // pictures big enough for their fixed parts, state strips divisible into equal states.
    static bool checkBitmaps(const SkinDescription& description, const std::map<std::string, Bitmap>& bitmaps,
                             std::string* error = nullptr);
};

} // namespace skin
