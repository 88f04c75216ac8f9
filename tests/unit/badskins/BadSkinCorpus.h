#pragma once

// Bad skin files made from a good one: every kind of damage a file dropped into skins/ may
// carry, each with the outcome the program must give. Used by the loader's test and, through
// maiduo-badskins, by the desktop tests that feed the same files to the running program.

#include "SkinLoader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace badskins {

using Status = skin::SkinLoadResult::Status;

struct BadSkin {
    std::string name;                // file-name friendly, unique
    std::vector<std::uint8_t> bytes; // the whole file
    Status expected;
    std::string why; // when not empty: words the damaged file's detail holds
};

// The corpus made from a good skin file (length field and LZHUF stream). Throws
// std::runtime_error when the good file does not load itself.
std::vector<BadSkin> makeCorpus(const std::vector<std::uint8_t>& goodFile);

const char* statusName(Status status);

} // namespace badskins
