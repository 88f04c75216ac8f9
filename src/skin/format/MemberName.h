#pragma once

#include <string>
#include <string_view>

namespace skin {

// Member names of a skin package: compared in lower case (ASCII letters only, so multi-byte
// names keep their bytes) and only plain names are accepted, never a path.
class MemberName {
public:
    static std::string lower(std::string_view name);
    // Not empty, not "." or containing "..", no '/' or '\\', no control characters (NUL, CR, ...).
    static bool isPlain(std::string_view name);
    static bool endsWith(std::string_view lowerName, std::string_view lowerSuffix);
};

} // namespace skin
