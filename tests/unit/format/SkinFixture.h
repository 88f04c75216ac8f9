#pragma once

#include "LzhufCodec.h"
#include "Package.h"
#include "TestFiles.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace skintest {

// The tiny committed skin (fixtures/tiny), held as members that a test can change before
// packing it.
struct SkinFixture {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> members;

    static SkinFixture tiny()
    {
        SkinFixture f;
        for (const char* name : {"skin.ini", "frame.bmp", "Frame_Inactive.BMP", "close.bmp", "max.bmp", "button.bmp"})
            f.members.emplace_back(name, readFile(fixture(std::string("tiny/") + name)));
        return f;
    }

    std::vector<std::uint8_t>* find(const std::string& name)
    {
        for (auto& m : members)
            if (m.first == name) return &m.second;
        return nullptr;
    }

    std::string ini() { return std::string(find("skin.ini")->begin(), find("skin.ini")->end()); }
    void setIni(const std::string& text) { *find("skin.ini") = bytesOf(text); }
    // Replaces the first occurrence of from in the description.
    void editIni(const std::string& from, const std::string& to)
    {
        std::string text = ini();
        const auto at = text.find(from);
        if (at != std::string::npos) text.replace(at, from.size(), to);
        setIni(text);
    }
    void remove(const std::string& name)
    {
        members.erase(std::remove_if(members.begin(), members.end(), [&](const auto& m) { return m.first == name; }),
                      members.end());
    }

    std::vector<std::uint8_t> package() const { return skin::Package::build(members); }
    static std::vector<std::uint8_t> packed(const std::vector<std::uint8_t>& package)
    {
        return skin::LzhufCodec::encode(package.data(), package.size());
    }
    std::vector<std::uint8_t> file() const { return packed(package()); }
};

} // namespace skintest
