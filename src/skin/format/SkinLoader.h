#pragma once

#include "Skin.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace skin {

// The skin file side of the engine: no Qt. Link maiduo_skinformat and #include "SkinLoader.h".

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
    // Why a file is damaged, in a few English words ("member sizes run past the package's
    // end"), for the packer and for tests; never shown by the program. Empty when loaded or
    // missing; equal to message for CannotOpen.
    std::string detail;
};

// "This is Older Skin File" and "Please update to new version !" joined by one carriage return.
extern const char* const kOlderSkinFileMessage;

// Largest unpacked size a skin file may announce; larger ones are damaged files.
inline constexpr std::uint32_t kMaxUnpackedSize = 32u * 1024u * 1024u;

// Reads a skin file. The path is used as given, so a relative one is resolved against the
// current directory. Missing: no such file, a path through a non-folder, or a folder.
// CannotOpen: the file exists but open or read fails (permission denied, a symbolic-link loop,
// too many open files, ...); the message names the absolute path. Damaged: everything else
// that is not a whole, valid skin, including an empty file and anything that is not a regular
// file (a FIFO, a device).
SkinLoadResult loadSkinFile(const std::string& path);
// A whole skin file held in memory (length prefix and LZHUF stream), e.g. the built-in skin.
// Only Loaded or Damaged; size 0 (no length field at all) is Damaged, so a caller that treats
// an empty built-in skin as "stay unskinned, say nothing" must check for that first.
SkinLoadResult loadSkinData(const std::uint8_t* data, std::size_t size);
// An already unpacked package (what the LZHUF stream holds): Loaded or Damaged.
SkinLoadResult loadSkinPackage(std::vector<std::uint8_t> package);

} // namespace skin
