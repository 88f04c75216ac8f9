#include "SkinDescriptionParser.h"

#include "MemberName.h"

#include <ini.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <set>

namespace skin {
namespace {

using Keys = std::map<std::string, std::string>;
using Sections = std::map<std::string, Keys>;

// The sections a description may have and the keys each may hold.
const std::map<std::string, std::set<std::string>>& knownKeys()
{
    static const std::set<std::string> button{"Image", "Right", "Top"};
    static const std::map<std::string, std::set<std::string>> known{
        {"Skin", {"Name", "Author", "TransparentColor"}},
        {"Window", {"Color", "TextColor"}},
        {"Frame",
         {"Active", "Inactive", "Top", "Left", "Right", "Bottom", "TitleLeft", "TitleRight", "BottomLeft",
          "BottomRight", "Fill"}},
        {"Title",
         {"Color", "InactiveColor", "ShadowColor", "Font", "FontSize", "Bold", "Align", "TextLeft", "TextOffset",
          "IconLeft", "IconTop", "IconSize"}},
        {"CloseButton", button},
        {"MaximizeButton", button},
        {"RestoreButton", button},
        {"MinimizeButton", button},
        {"Panel", {"Color", "Light", "Shadow"}},
        {"Menu",
         {"Background", "Text", "HighlightBackground", "HighlightText", "DisabledText", "Border", "BorderWidth",
          "Separator", "ImageStrip", "ItemHeight", "Font", "FontSize"}},
        {"PushButton", {"Image", "Margin", "TextColor", "PressedTextColor", "DisabledTextColor", "FocusColor"}},
    };
    return known;
}

int channel(Rgb c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

Rgb rgb(int r, int g, int b)
{
    return 0xFF000000u | static_cast<Rgb>(r) << 16 | static_cast<Rgb>(g) << 8 | static_cast<Rgb>(b);
}

Rgb mix(Rgb a, Rgb b)
{
    return rgb((channel(a, 16) + channel(b, 16)) / 2, (channel(a, 8) + channel(b, 8)) / 2,
               (channel(a, 0) + channel(b, 0)) / 2);
}

Rgb lighter(Rgb c)
{
    auto up = [](int v) { return v + (255 - v) / 2; };
    return rgb(up(channel(c, 16)), up(channel(c, 8)), up(channel(c, 0)));
}

Rgb darker(Rgb c) { return rgb(channel(c, 16) * 2 / 3, channel(c, 8) * 2 / 3, channel(c, 0) * 2 / 3); }

// Typed access to the keys of one description; the first problem is kept in error.
class Reader {
public:
    explicit Reader(const Sections& sections) : sections_(sections) {}

    bool hasSection(const std::string& section) const { return sections_.count(section) != 0; }

    const std::string* raw(const std::string& section, const std::string& key) const
    {
        auto s = sections_.find(section);
        if (s == sections_.end()) return nullptr;
        auto k = s->second.find(key);
        return k == s->second.end() ? nullptr : &k->second;
    }

    // Each getter leaves out untouched when the key is absent and not required.
    void text(const std::string& section, const std::string& key, std::string& out, bool required = false)
    {
        const std::string* v = present(section, key, required);
        if (!v) return;
        if (required && v->empty()) return malformed(section, key, "must not be empty");
        out = *v;
    }

    void color(const std::string& section, const std::string& key, Rgb& out, bool required = false)
    {
        const std::string* v = present(section, key, required);
        if (!v) return;
        if (v->size() != 7 || (*v)[0] != '#' || !std::all_of(v->begin() + 1, v->end(), [](char c) {
                return std::isxdigit(static_cast<unsigned char>(c));
            }))
            return malformed(section, key, "is not a #RRGGBB colour");
        out = 0xFF000000u | static_cast<Rgb>(std::stoul(v->substr(1), nullptr, 16));
    }

    void optionalColor(const std::string& section, const std::string& key, std::optional<Rgb>& out)
    {
        if (!raw(section, key)) return;
        Rgb c = 0;
        color(section, key, c);
        out = c;
    }

    void integer(const std::string& section, const std::string& key, int& out, int min, int max, bool required = false)
    {
        const std::string* v = present(section, key, required);
        if (!v) return;
        std::size_t i = (!v->empty() && (*v)[0] == '-') ? 1 : 0;
        if (i == v->size() || v->size() - i > 6
            || !std::all_of(v->begin() + static_cast<std::ptrdiff_t>(i), v->end(),
                            [](char c) { return c >= '0' && c <= '9'; }))
            return malformed(section, key, "is not a whole number");
        const int n = std::stoi(*v);
        if (n < min || n > max)
            return malformed(section, key, "must lie between " + std::to_string(min) + " and " + std::to_string(max));
        out = n;
    }

    void optionalInteger(const std::string& section, const std::string& key, std::optional<int>& out, int min, int max)
    {
        if (!raw(section, key)) return;
        int n = 0;
        integer(section, key, n, min, max);
        out = n;
    }

    // One of the given words, compared without regard to case; out becomes its index.
    void choice(const std::string& section, const std::string& key, std::initializer_list<const char*> words, int& out)
    {
        const std::string* v = present(section, key, false);
        if (!v) return;
        const std::string lower = MemberName::lower(*v);
        int i = 0;
        for (const char* w : words) {
            if (lower == w) {
                out = i;
                return;
            }
            ++i;
        }
        std::string list;
        for (const char* w : words) list += (list.empty() ? "" : " or ") + std::string(w);
        malformed(section, key, "must be " + list);
    }

    void image(const std::string& section, const std::string& key, std::string& out, bool required = false)
    {
        const std::string* v = present(section, key, required);
        if (!v) return;
        const std::string lower = MemberName::lower(*v);
        if (!MemberName::endsWith(lower, ".bmp")) return malformed(section, key, "must name a .bmp member");
        out = lower;
    }

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

private:
    const std::string* present(const std::string& section, const std::string& key, bool required)
    {
        const std::string* v = raw(section, key);
        if (!v && required && error_.empty()) error_ = "[" + section + "] " + key + " is missing";
        return v;
    }

    void malformed(const std::string& section, const std::string& key, const std::string& why)
    {
        if (error_.empty()) error_ = "[" + section + "] " + key + " " + why;
    }

    const Sections& sections_;
    std::string error_;
};

CaptionButtonDesc readButton(Reader& r, const std::string& section)
{
    CaptionButtonDesc b;
    r.image(section, "Image", b.image, true);
    r.integer(section, "Right", b.right, 0, kMaxAlongRow);
    r.integer(section, "Top", b.top, 0, kMaxTitleBar);
    return b;
}

struct ParseState {
    Sections sections;
    std::vector<std::string>* warnings;
};

// Hands the text to inih one line at a time, as fgets would, and stops at a line that is
// longer than a description line may be or than the library's line buffer holds (a longer
// one would be cut and its rest read as a line of its own).
struct LineReader {
    std::string_view text;
    std::size_t at = 0;
    int line = 0;
    std::size_t longLength = 0; // of the line that was too long, and the limit it broke
    std::size_t limit = 0;
};

char* readLine(char* buffer, int size, void* stream)
{
    auto* r = static_cast<LineReader*>(stream);
    if (r->at >= r->text.size()) return nullptr;
    ++r->line;
    const std::size_t newline = r->text.find('\n', r->at);
    const std::size_t next = newline == std::string_view::npos ? r->text.size() : newline + 1;
    const std::string_view line = r->text.substr(r->at, next - r->at);
    std::size_t length = line.size();
    if (length > 0 && line[length - 1] == '\n') --length;
    if (length > 0 && line[length - 1] == '\r') --length;
    // Room for the line break ("\r\n" at most) and the terminating NUL.
    const std::size_t room = size > 3 ? static_cast<std::size_t>(size) - 3 : 0;
    const std::size_t limit = std::min(kMaxDescriptionLine, room);
    if (length > limit) {
        r->longLength = length;
        r->limit = limit;
        return nullptr;
    }
    std::memcpy(buffer, line.data(), line.size());
    buffer[line.size()] = '\0';
    r->at = next;
    return buffer;
}

// Debian's libinih takes its line buffer size from a variable (200 bytes unless raised); it
// is raised once, for every description, to hold the longest line one may have.
void makeRoomForLongLines()
{
#ifdef MAIDUO_INIH_MAX_LINE_VARIABLE
    static std::once_flag once;
    std::call_once(once, [] { ini_max_line = std::max(ini_max_line, static_cast<int>(kMaxDescriptionLine) + 3); });
#endif
}

int onKey(void* user, const char* section, const char* name, const char* value)
{
    auto* state = static_cast<ParseState*>(user);
    // A key given twice keeps its last value, as most ini readers do.
    state->sections[section][name] = value;
    return 1;
}

} // namespace

std::optional<SkinDescription> SkinDescriptionParser::parse(std::string_view text, std::string* error,
                                                            std::vector<std::string>* warnings)
{
    auto fail = [&](std::string why) -> std::optional<SkinDescription> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (text.find('\0') != std::string_view::npos) return fail("description holds a NUL byte");

    makeRoomForLongLines();
    ParseState state{{}, warnings};
    LineReader lines{text};
    const int line = ini_parse_stream(readLine, &lines, onKey, &state);
    if (lines.longLength != 0)
        return fail("description line " + std::to_string(lines.line) + " is too long ("
                    + std::to_string(lines.longLength) + " bytes; a line holds at most " + std::to_string(lines.limit)
                    + ")");
    if (line != 0) return fail("description line " + std::to_string(line) + " is not a [section] or key = value");

    if (warnings) {
        for (const auto& [section, keys] : state.sections) {
            auto known = knownKeys().find(section);
            if (known == knownKeys().end()) {
                warnings->push_back(section.empty() ? "keys outside any section are ignored"
                                                    : "unknown section [" + section + "] is ignored");
                continue;
            }
            for (const auto& kv : keys)
                if (!known->second.count(kv.first))
                    warnings->push_back("unknown key [" + section + "] " + kv.first + " is ignored");
        }
    }

    Reader r(state.sections);
    SkinDescription d;

    r.text("Skin", "Name", d.name, true);
    r.text("Skin", "Author", d.author);
    r.color("Skin", "TransparentColor", d.transparentColor);

    r.color("Window", "Color", d.windowColor, true);
    r.color("Window", "TextColor", d.windowTextColor, true);

    FrameDesc& f = d.frame;
    r.image("Frame", "Active", f.active, true);
    f.inactive = f.active;
    r.image("Frame", "Inactive", f.inactive);
    r.integer("Frame", "Top", f.top, 0, kMaxTitleBar, true);
    r.integer("Frame", "Left", f.left, 0, kMaxBorder, true);
    r.integer("Frame", "Right", f.right, 0, kMaxBorder, true);
    r.integer("Frame", "Bottom", f.bottom, 0, kMaxBorder, true);
    f.titleLeft = f.bottomLeft = f.left;
    f.titleRight = f.bottomRight = f.right;
    r.integer("Frame", "TitleLeft", f.titleLeft, 0, kMaxAlongRow);
    r.integer("Frame", "TitleRight", f.titleRight, 0, kMaxAlongRow);
    r.integer("Frame", "BottomLeft", f.bottomLeft, 0, kMaxAlongRow);
    r.integer("Frame", "BottomRight", f.bottomRight, 0, kMaxAlongRow);
    int fill = 0;
    r.choice("Frame", "Fill", {"stretch", "tile"}, fill);
    f.tile = fill == 1;

    TitleDesc& t = d.title;
    r.color("Title", "Color", t.color, true);
    t.inactiveColor = t.color;
    r.color("Title", "InactiveColor", t.inactiveColor);
    r.optionalColor("Title", "ShadowColor", t.shadowColor);
    r.text("Title", "Font", t.font);
    r.integer("Title", "FontSize", t.fontSize, 1, kMaxTitleBar);
    int bold = 0;
    r.choice("Title", "Bold", {"0", "1"}, bold);
    t.bold = bold == 1;
    int align = 0;
    r.choice("Title", "Align", {"left", "center"}, align);
    t.center = align == 1;
    r.integer("Title", "TextLeft", t.textLeft, 0, kMaxAlongRow);
    r.integer("Title", "TextOffset", t.textOffset, -kMaxTitleBar, kMaxTitleBar);
    r.integer("Title", "IconLeft", t.iconLeft, 0, kMaxAlongRow);
    r.optionalInteger("Title", "IconTop", t.iconTop, 0, kMaxTitleBar);
    r.integer("Title", "IconSize", t.iconSize, 0, kMaxTitleBar);

    d.closeButton = readButton(r, "CloseButton");
    if (r.hasSection("MaximizeButton")) d.maximizeButton = readButton(r, "MaximizeButton");
    if (r.hasSection("RestoreButton"))
        d.restoreButton = readButton(r, "RestoreButton");
    else
        d.restoreButton = d.maximizeButton;
    if (r.hasSection("MinimizeButton")) d.minimizeButton = readButton(r, "MinimizeButton");

    r.color("Panel", "Color", d.panel.color, true);
    d.panel.light = lighter(d.panel.color);
    d.panel.shadow = darker(d.panel.color);
    r.color("Panel", "Light", d.panel.light);
    r.color("Panel", "Shadow", d.panel.shadow);

    MenuDesc& m = d.menu;
    r.color("Menu", "Background", m.background, true);
    r.color("Menu", "Text", m.text, true);
    r.color("Menu", "HighlightBackground", m.highlightBackground, true);
    r.color("Menu", "HighlightText", m.highlightText, true);
    r.color("Menu", "Border", m.border, true);
    m.disabledText = mix(m.text, m.background);
    r.color("Menu", "DisabledText", m.disabledText);
    r.integer("Menu", "BorderWidth", m.borderWidth, 0, kMaxMenuBorder);
    m.separator = m.border;
    r.color("Menu", "Separator", m.separator);
    m.imageStrip = m.background;
    r.color("Menu", "ImageStrip", m.imageStrip);
    r.integer("Menu", "ItemHeight", m.itemHeight, 1, kMaxMenuItem);
    r.text("Menu", "Font", m.font);
    r.integer("Menu", "FontSize", m.fontSize, 1, kMaxMenuFont);

    PushButtonDesc& p = d.pushButton;
    r.image("PushButton", "Image", p.image, true);
    r.integer("PushButton", "Margin", p.margin, 0, kMaxButtonMargin);
    r.color("PushButton", "TextColor", p.textColor, true);
    p.pressedTextColor = p.textColor;
    p.disabledTextColor = mix(p.textColor, d.windowColor);
    p.focusColor = p.textColor;
    r.color("PushButton", "PressedTextColor", p.pressedTextColor);
    r.color("PushButton", "DisabledTextColor", p.disabledTextColor);
    r.color("PushButton", "FocusColor", p.focusColor);

    if (!r.ok()) return fail(r.error());
    // The icon opens the window's menu; below the title bar it would lie under the page.
    if (t.iconTop && *t.iconTop + t.iconSize > f.top)
        return fail("[Title] IconTop and IconSize run below the title bar ([Frame] Top)");
    return d;
}

std::vector<std::string> SkinDescriptionParser::bitmapNames(const SkinDescription& d)
{
    std::vector<std::string> names;
    auto add = [&](const std::string& n) {
        if (!n.empty() && std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
    };
    add(d.frame.active);
    add(d.frame.inactive);
    add(d.closeButton.image);
    for (const auto* b : {&d.maximizeButton, &d.restoreButton, &d.minimizeButton})
        if (*b) add((*b)->image);
    add(d.pushButton.image);
    return names;
}

bool SkinDescriptionParser::checkBitmaps(const SkinDescription& d, const std::map<std::string, Bitmap>& bitmaps,
                                         std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    for (const std::string& name : bitmapNames(d))
        if (!bitmaps.count(name)) return fail("bitmap \"" + name + "\" is missing");

    const FrameDesc& f = d.frame;
    const int minWidth = std::max({f.titleLeft + f.titleRight, f.left + f.right, f.bottomLeft + f.bottomRight}) + 1;
    const int minHeight = f.top + f.bottom + 1;
    for (const std::string* name : {&f.active, &f.inactive}) {
        const Bitmap& b = bitmaps.at(*name);
        if (b.width < minWidth || b.height < minHeight)
            return fail("frame bitmap \"" + *name + "\" is smaller than " + std::to_string(minWidth) + "x"
                        + std::to_string(minHeight));
    }

    auto strip = [&](const std::string& name, int states) {
        const Bitmap& b = bitmaps.at(name);
        return b.width % states == 0;
    };
    const char* const kButtons[] = {"CloseButton", "MaximizeButton", "RestoreButton", "MinimizeButton"};
    const std::optional<CaptionButtonDesc> buttons[] = {d.closeButton, d.maximizeButton, d.restoreButton,
                                                        d.minimizeButton};
    for (int i = 0; i < 4; ++i) {
        const std::optional<CaptionButtonDesc>& button = buttons[i];
        if (!button) continue;
        if (!strip(button->image, 3))
            return fail(std::string("[") + kButtons[i] + "] image width is not a multiple of 3 states");
        // Below the title bar a button lies under the page, where no one can see or press it.
        if (button->top + bitmaps.at(button->image).height > f.top)
            return fail(std::string("[") + kButtons[i] + "] runs below the title bar (Top and the image's height"
                        + " past [Frame] Top)");
    }
    if (!strip(d.pushButton.image, 4)) return fail("[PushButton] image width is not a multiple of 4 states");
    return true;
}

} // namespace skin
