#pragma once

#include "Skin.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace skin {

// The outcome of reading a skin file. Never throws.
struct SkinLoadResult {
    enum class Status {
        Loaded,     // skin is set
        Missing,    // no such file (a folder of that name counts as missing); say nothing
        CannotOpen, // message: Cannot open file "<full path>". <system error text>
        Damaged,    // wrong version tag or any damage; message: the older-skin-file text
    };
    Status status = Status::Missing;
    SkinPtr skin;
    std::string message;
};

// "This is Older Skin File" and "Please update to new version !" joined by one carriage return.
extern const char* const kOlderSkinFileMessage;

// Largest unpacked size a skin file may announce; larger ones are damaged files.
inline constexpr std::uint32_t kMaxUnpackedSize = 32u * 1024u * 1024u;

SkinLoadResult loadSkinFile(const std::string& path);
// A whole skin file held in memory (length prefix and LZHUF stream), e.g. the built-in skin.
SkinLoadResult loadSkinData(const std::uint8_t* data, std::size_t size);

} // namespace skin
