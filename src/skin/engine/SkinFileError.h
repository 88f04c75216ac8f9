#pragma once

#include <stdexcept>
#include <string>

// A skin file that exists but cannot be opened. Raised out of the handler that assigned the
// file, so the application's error box shows its message.
class SkinFileError : public std::runtime_error {
public:
    explicit SkinFileError(const std::string& message) : std::runtime_error(message) {}
};
