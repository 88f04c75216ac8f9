#include "BadSkinCorpus.h"

#include "BmpDecoder.h"
#include "LzhufCodec.h"
#include "Package.h"
#include "SkinDescriptionParser.h"

#include <algorithm>
#include <array>
#include <set>
#include <stdexcept>
#include <utility>

namespace badskins {

namespace {

using Bytes = std::vector<std::uint8_t>;
using Members = std::vector<std::pair<std::string, Bytes>>;

void putLe32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t le32(const Bytes& bytes, std::size_t at)
{
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(bytes.at(at + i)) << (8 * i);
    return v;
}

Bytes packFile(const Bytes& package) { return skin::LzhufCodec::encode(package.data(), package.size()); }

Bytes packMembers(const Members& members) { return packFile(skin::Package::build(members)); }

// Where the sizes table of a package starts.
std::size_t sizesAt(const Bytes& package) { return 16 + le32(package, 4); }

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The first .bmp member whose name the description mentions (so removing it matters).
std::size_t namedBitmap(const Members& members)
{
    std::string description;
    for (const auto& [name, bytes] : members)
        if (lower(name).find(".ini") != std::string::npos) {
            description = lower(std::string(bytes.begin(), bytes.end()));
            break;
        }
    for (std::size_t i = 0; i < members.size(); ++i) {
        const std::string name = lower(members[i].first);
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".bmp") == 0
            && description.find(name) != std::string::npos)
            return i;
    }
    throw std::runtime_error("the good skin names no bitmap in its description");
}

// Replaces every value in the description that names the member (in any case) by newName.
void renameInDescription(Bytes& description, const std::string& name, const std::string& newName)
{
    std::string text(description.begin(), description.end());
    const std::string wanted = lower(name);
    std::size_t at = 0;
    while ((at = lower(text).find(wanted, at)) != std::string::npos) {
        std::size_t before = at;
        while (before > 0 && text[before - 1] == ' ') --before;
        const std::size_t end = at + wanted.size();
        const bool wholeValue = before > 0 && text[before - 1] == '='
                                && (end == text.size() || text[end] == '\r' || text[end] == '\n' || text[end] == ' ');
        if (wholeValue) {
            text.replace(at, wanted.size(), newName);
            at += newName.size();
        } else {
            at = end;
        }
    }
    description.assign(text.begin(), text.end());
}

std::size_t descriptionIndex(const Members& members)
{
    for (std::size_t i = 0; i < members.size(); ++i)
        if (lower(members[i].first).find(".ini") != std::string::npos) return i;
    throw std::runtime_error("the good skin has no description");
}

std::string trimmed(const std::string& s)
{
    const std::size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// The description with [section] key set to value: the key's line replaced, or one added at
// the end of the section (or of a new one) when it has none.
void setKey(Bytes& description, const std::string& section, const std::string& key, const std::string& value)
{
    const std::string text(description.begin(), description.end());
    const std::string line = key + "=" + value + "\n";
    std::string out;
    std::string current;
    bool seen = false, done = false;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
        const std::string raw = text.substr(at, end - at);
        const std::string t = trimmed(raw);
        at = end;
        if (!t.empty() && t.front() == '[' && t.find(']') != std::string::npos) {
            if (current == section && !done) {
                out += line;
                done = true;
            }
            current = t.substr(1, t.find(']') - 1);
            seen = seen || current == section;
        } else if (current == section && !done && trimmed(t.substr(0, t.find('='))) == key
                   && t.find('=') != std::string::npos) {
            out += line;
            done = true;
            continue;
        }
        out += raw;
    }
    if (!done) {
        if (!out.empty() && out.back() != '\n') out += '\n';
        out += (seen && current == section ? "" : "[" + section + "]\n") + line;
    }
    description.assign(out.begin(), out.end());
}

// The bitmap member drawn anew at another size (nearest pixel), for sizes that need larger
// pictures.
Bytes stretched(const Bytes& bmp, int width, int height)
{
    std::string why;
    const auto from = skin::BmpDecoder::decode(bmp.data(), bmp.size(), &why);
    if (!from) throw std::runtime_error("a bitmap of the good skin does not decode: " + why);
    skin::Bitmap to;
    to.width = width;
    to.height = height;
    to.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            to.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                from->at(x * from->width / width, y * from->height / height);
    return skin::BmpDecoder::encode24(to);
}

std::size_t memberIndex(const Members& members, const std::string& lowerName)
{
    for (std::size_t i = 0; i < members.size(); ++i)
        if (lower(members[i].first) == lowerName) return i;
    throw std::runtime_error("the good skin has no member " + lowerName);
}

// Cut points through the length field, the first bytes of the stream, evenly over the file
// and the last bytes before its end.
std::set<std::size_t> cutPoints(std::size_t size)
{
    std::set<std::size_t> points;
    for (std::size_t n = 1; n <= 40 && n < size; ++n) points.insert(n);
    for (std::size_t n = 1; n < 32; ++n) points.insert(size * n / 32);
    for (std::size_t n = 1; n <= 16 && n < size; ++n) points.insert(size - n);
    points.erase(0);
    points.erase(size);
    return points;
}

} // namespace

const char* statusName(Status status)
{
    switch (status) {
    case Status::Loaded:
        return "Loaded";
    case Status::Missing:
        return "Missing";
    case Status::CannotOpen:
        return "CannotOpen";
    case Status::Damaged:
        return "Damaged";
    }
    return "?";
}

std::vector<BadSkin> makeCorpus(const Bytes& good)
{
    Bytes package;
    if (skin::LzhufCodec::decode(good.data(), good.size(), package, skin::kMaxUnpackedSize)
        != skin::LzhufCodec::Status::Ok)
        throw std::runtime_error("the good skin does not unpack");
    std::string why;
    const auto parsed = skin::Package::parse(package, &why);
    if (!parsed) throw std::runtime_error("the good skin's package is damaged: " + why);
    Members members;
    for (const auto& m : parsed->members()) {
        const auto view = parsed->bytes(m);
        members.emplace_back(m.name, Bytes(view.begin(), view.end()));
    }
    const std::size_t ini = descriptionIndex(members);
    const std::size_t bmp = namedBitmap(members);

    std::vector<BadSkin> corpus;
    auto add = [&corpus](std::string name, Bytes bytes, Status expected, std::string why = {}) {
        corpus.push_back({std::move(name), std::move(bytes), expected, std::move(why)});
    };
    auto edited = [&members](auto change) {
        Members copy = members;
        change(copy);
        return packMembers(copy);
    };
    auto editedPackage = [&package](auto change) {
        Bytes copy = package;
        change(copy);
        return packFile(copy);
    };

    // Positive controls: the good file, rebuilt and as it came; and the member bound itself.
    add("good-as-shipped", good, Status::Loaded);
    add("good-rebuilt", packMembers(members), Status::Loaded);
    add("members-1001", edited([](Members& m) {
            while (m.size() < skin::Package::kMaxMembers)
                m.emplace_back("pad" + std::to_string(m.size()) + ".txt", Bytes{});
        }),
        Status::Loaded);

    add("empty", {}, Status::Damaged);
    for (std::size_t n : cutPoints(good.size()))
        add("truncated-" + std::to_string(n), Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)),
            Status::Damaged);

    // The length field.
    auto announced = [&good](std::uint32_t value) {
        Bytes copy = good;
        putLe32(copy, 0, value);
        return copy;
    };
    const std::uint32_t real = le32(good, 0);
    add("announced-huge", announced(0x7FFFFFFFu), Status::Damaged);
    add("announced-over-limit", announced(skin::kMaxUnpackedSize + 1), Status::Damaged);
    add("announced-negative", announced(0x80000000u), Status::Damaged);
    add("announced-minus-one", announced(0xFFFFFFFFu), Status::Damaged);
    add("announced-zero", announced(0), Status::Damaged);
    add("announced-more-than-stream", announced(real + 4096), Status::Damaged);
    add("announced-one-short", announced(real - 1), Status::Damaged);

    // The package header.
    for (std::uint32_t tag : {0u, 19999u, 20001u, 0xFFFFFFFFu})
        add("version-" + std::to_string(tag), editedPackage([tag](Bytes& p) { putLe32(p, 0, tag); }), Status::Damaged);
    add("name-list-overruns", editedPackage([](Bytes& p) { putLe32(p, 4, 0x7FFFFFFFu); }), Status::Damaged);
    add("name-list-one-over", editedPackage([](Bytes& p) { putLe32(p, 4, static_cast<std::uint32_t>(p.size() - 15)); }),
        Status::Damaged);

    // Member counts and sizes.
    add("members-1002", edited([](Members& m) {
            while (m.size() < skin::Package::kMaxMembers + 1)
                m.emplace_back("pad" + std::to_string(m.size()) + ".txt", Bytes{});
        }),
        Status::Damaged);
    add("members-100000", editedPackage([](Bytes& p) {
            // A name list of 100000 one-letter names whose sizes are not there.
            std::string names;
            for (int i = 0; i < 100000; ++i) names += "a\n";
            Bytes q(16, 0);
            putLe32(q, 0, skin::Package::kVersion);
            putLe32(q, 4, static_cast<std::uint32_t>(names.size()));
            q.insert(q.end(), names.begin(), names.end());
            p = std::move(q);
        }),
        Status::Damaged);
    const std::size_t count = members.size();
    add("size-last-overruns", editedPackage([count](Bytes& p) {
            const std::size_t at = sizesAt(p) + 4 * (count - 1);
            putLe32(p, at, le32(p, at) + 1);
        }),
        Status::Damaged);
    add("size-first-huge", editedPackage([](Bytes& p) { putLe32(p, sizesAt(p), 0xFFFFFFFFu); }), Status::Damaged);
    add("sizes-sum-wraps", editedPackage([](Bytes& p) {
            // Two sizes whose 32-bit sum wraps around to the real total.
            putLe32(p, sizesAt(p), le32(p, sizesAt(p)) + 0x80000000u);
            putLe32(p, sizesAt(p) + 4, le32(p, sizesAt(p) + 4) + 0x80000000u);
        }),
        Status::Damaged);
    add("sizes-table-cut", editedPackage([](Bytes& p) { p.resize(sizesAt(p) + 2); }), Status::Damaged);

    // Names: a skin never turns a member name into a path, so whatever a name line holds is a
    // name like any other. Such skins load; only a bitmap the description names and the
    // package lacks makes one damaged.
    const std::vector<std::string> oddNames = {
        "../up.bmp", "sub/x.bmp", "sub\\x.bmp", "/etc/x.bmp", "..", "", std::string("nul\0.bmp", 8), "\x1b[2J\x7f"};
    int index = 0;
    for (const std::string& odd : oddNames)
        add("name-odd-" + std::to_string(index++), edited([&](Members& m) { m.emplace_back(odd, Bytes{'x'}); }),
            Status::Loaded);
    const std::string bitmapName = members[bmp].first;
    add("bitmap-under-a-folder-name", edited([&](Members& m) {
            m[bmp].first = "images\\" + bitmapName;
            renameInDescription(m[ini].second, bitmapName, "images\\" + bitmapName);
        }),
        Status::Loaded);
    add("description-with-a-path-name", edited([ini](Members& m) { m[ini].first = "../skin.ini"; }), Status::Loaded);
    add("bitmap-renamed-away", edited([&](Members& m) { m[bmp].first = "../" + bitmapName; }), Status::Damaged);

    // The description and what it names.
    add("no-description", edited([ini](Members& m) { m.erase(m.begin() + static_cast<std::ptrdiff_t>(ini)); }),
        Status::Damaged);
    add("description-empty", edited([ini](Members& m) { m[ini].second.clear(); }), Status::Damaged);
    add("description-binary", edited([ini](Members& m) { m[ini].second.assign(300, 0xFF); }), Status::Damaged);
    add("bitmap-missing", edited([bmp](Members& m) { m.erase(m.begin() + static_cast<std::ptrdiff_t>(bmp)); }),
        Status::Damaged);
    add("bitmap-undecodable", edited([bmp](Members& m) {
            const std::string junk = "BM this is no bitmap, only text that starts like one";
            m[bmp].second.assign(junk.begin(), junk.end());
        }),
        Status::Damaged);
    add("bitmap-cut-in-half", edited([bmp](Members& m) { m[bmp].second.resize(m[bmp].second.size() / 2); }),
        Status::Damaged);
    add("bitmap-empty", edited([bmp](Members& m) { m[bmp].second.clear(); }), Status::Damaged);
    add("bitmap-huge-dimensions", edited([bmp](Members& m) {
            // Width and height announced as 2^30 each over the same few pixels.
            Bytes& b = m[bmp].second;
            if (b.size() >= 26) {
                putLe32(b, 18, 0x40000000u);
                putLe32(b, 22, 0x40000000u);
            }
        }),
        Status::Damaged);

    // Sizes and lines of the description. A size no screen can show (a menu item or a title
    // bar taller than the screen, a caption button beyond its edge) makes a damaged skin, even
    // with pictures large enough for it; every size at its bound loads. So does a long line,
    // up to its bound.
    const Bytes& goodIni = members[ini].second;
    const auto description = skin::SkinDescriptionParser::parse(std::string(goodIni.begin(), goodIni.end()), &why);
    if (!description) throw std::runtime_error("the good skin's description is refused: " + why);
    const skin::FrameDesc& frame = description->frame;
    auto described = [&](std::initializer_list<std::array<std::string, 3>> keys, auto change) {
        return edited([&](Members& m) {
            for (const auto& [section, key, value] : keys) setKey(m[ini].second, section, key, value);
            change(m);
        });
    };
    auto frameOf = [&](int width, int height) {
        return [&frame, width, height](Members& m) {
            for (const std::string* name : {&frame.active, &frame.inactive}) {
                Bytes& bitmap = m[memberIndex(m, *name)].second;
                bitmap = stretched(bitmap, width, height);
            }
        };
    };
    const auto keep = [](Members&) {};
    const int frameWidth = frame.titleLeft + frame.titleRight + 1;
    add("menu-item-height-4096", described({{"Menu", "ItemHeight", "4096"}}, keep), Status::Damaged,
        "[Menu] ItemHeight must lie between");
    add("menu-item-height-past-its-bound",
        described({{"Menu", "ItemHeight", std::to_string(skin::kMaxMenuItem + 1)}}, keep), Status::Damaged,
        "[Menu] ItemHeight must lie between");
    add("menu-font-size-256", described({{"Menu", "FontSize", "256"}}, keep), Status::Damaged,
        "[Menu] FontSize must lie between");
    add("frame-top-4096",
        described({{"Frame", "Top", "4096"}}, frameOf(std::max(frameWidth, 300), 4096 + frame.bottom + 1)),
        Status::Damaged, "[Frame] Top must lie between");
    add("frame-title-right-4096",
        described({{"Frame", "TitleRight", "4096"}}, frameOf(frame.titleLeft + 4096 + 1, frame.top + frame.bottom + 1)),
        Status::Damaged, "[Frame] TitleRight must lie between");
    add("close-button-right-4096", described({{"CloseButton", "Right", "4096"}}, keep), Status::Damaged,
        "[CloseButton] Right must lie between");
    add("close-button-below-the-title-bar", described({{"CloseButton", "Top", std::to_string(frame.top)}}, keep),
        Status::Damaged, "[CloseButton] runs below the title bar");
    const std::string row = std::to_string(skin::kMaxAlongRow), bar = std::to_string(skin::kMaxTitleBar),
                      border = std::to_string(skin::kMaxBorder);
    // The close button as low as the tallest title bar lets it lie.
    const Bytes& close = members[memberIndex(members, description->closeButton.image)].second;
    const auto closeImage = skin::BmpDecoder::decode(close.data(), close.size());
    if (!closeImage) throw std::runtime_error("the good skin's close button does not decode");
    const std::string closeTop = std::to_string(skin::kMaxTitleBar - closeImage->height);
    add("sizes-at-their-bounds",
        described({{"Frame", "Top", bar},
                   {"Frame", "Left", border},
                   {"Frame", "Right", border},
                   {"Frame", "Bottom", border},
                   {"Frame", "TitleLeft", row},
                   {"Frame", "TitleRight", row},
                   {"Frame", "BottomLeft", row},
                   {"Frame", "BottomRight", row},
                   {"Title", "FontSize", bar},
                   {"Title", "TextLeft", row},
                   {"Title", "TextOffset", "-" + bar},
                   {"Title", "IconLeft", row},
                   {"Title", "IconTop", "0"},
                   {"Title", "IconSize", bar},
                   {"CloseButton", "Right", row},
                   {"CloseButton", "Top", closeTop},
                   {"Menu", "BorderWidth", std::to_string(skin::kMaxMenuBorder)},
                   {"Menu", "ItemHeight", std::to_string(skin::kMaxMenuItem)},
                   {"Menu", "FontSize", std::to_string(skin::kMaxMenuFont)},
                   {"PushButton", "Margin", std::to_string(skin::kMaxButtonMargin)}},
                  [&](Members& m) {
                      frameOf(2 * skin::kMaxAlongRow + 1, skin::kMaxTitleBar + skin::kMaxBorder + 1)(m);
                      // Four states, each wider and higher than both margins.
                      const int cell = 2 * skin::kMaxButtonMargin + 2;
                      Bytes& button = m[memberIndex(m, description->pushButton.image)].second;
                      button = stretched(button, 4 * cell, cell);
                  }),
        Status::Loaded);

    std::string author;
    for (int i = 0; i < 65; ++i) author += "\xE9\xBA\xA6"; // a Chinese character, 3 bytes in UTF-8
    const std::size_t keyLength = std::string("Author=").size();
    const std::size_t longest = skin::kMaxDescriptionLine - keyLength;
    add("description-author-of-65-chinese-characters", described({{"Skin", "Author", author}}, keep), Status::Loaded);
    add("description-line-at-its-bound", described({{"Skin", "Author", std::string(longest, 'a')}}, keep),
        Status::Loaded);
    add("description-line-past-its-bound", described({{"Skin", "Author", std::string(longest + 1, 'a')}}, keep),
        Status::Damaged, "is too long (4097 bytes; a line holds at most 4096)");
    add("description-line-of-a-megabyte", described({{"Skin", "Author", std::string(1 << 20, 'a')}}, keep),
        Status::Damaged, "is too long");

    // Other kinds of files under the skin's name.
    const char pngStart[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR";
    const std::string png(pngStart, sizeof pngStart - 1);
    add("foreign-png", Bytes(png.begin(), png.end()), Status::Damaged);
    Bytes noise(8192);
    std::uint32_t state = 12345;
    for (auto& b : noise) {
        state = state * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(state >> 16);
    }
    noise[3] = 0; // a plausible, positive length field
    add("noise-8k", noise, Status::Damaged);
    add("package-unpacked", package, Status::Damaged);
    return corpus;
}

} // namespace badskins
