#include "SkinDescriptionParser.h"

#include <gtest/gtest.h>

#include <cctype>

using skin::SkinDescription;
using skin::SkinDescriptionParser;

namespace {

// Only the required keys.
const std::string kMinimal = "\xEF\xBB\xBF# comment\n"
                             "[Skin]\nName = Plain\n"
                             "[Window]\nColor = #102030\nTextColor = #FFFFFF\n"
                             "[Frame]\nActive = Frame.bmp\nTop = 20\nLeft = 3\nRight = 4\nBottom = 5\n"
                             "[Title]\nColor = #FFFF00\n"
                             "[CloseButton]\nImage = close.bmp\n"
                             "[Panel]\nColor = #808080\n"
                             "[Menu]\nBackground = #FFFFFF\nText = #000000\nHighlightBackground = #0000FF\n"
                             "HighlightText = #FFFFFF\nBorder = #404040\n"
                             "[PushButton]\nImage = button.bmp\nTextColor = #202020\n";

std::string with(const std::string& from, const std::string& to)
{
    std::string s = kMinimal;
    s.replace(s.find(from), from.size(), to);
    return s;
}

TEST(SkinDescriptionParser, FillsTheDocumentedDefaults)
{
    std::string error;
    std::vector<std::string> warnings;
    const auto d = SkinDescriptionParser::parse(kMinimal, &error, &warnings);
    ASSERT_TRUE(d) << error;
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(d->name, "Plain");
    EXPECT_EQ(d->transparentColor, 0xFFFF00FFu);
    EXPECT_EQ(d->windowColor, 0xFF102030u);
    EXPECT_EQ(d->frame.active, "frame.bmp");
    EXPECT_EQ(d->frame.inactive, "frame.bmp");
    EXPECT_EQ(d->frame.titleLeft, 3);
    EXPECT_EQ(d->frame.bottomRight, 4);
    EXPECT_FALSE(d->frame.tile);
    EXPECT_EQ(d->title.inactiveColor, 0xFFFFFF00u);
    EXPECT_FALSE(d->title.shadowColor);
    EXPECT_EQ(d->title.fontSize, 12);
    EXPECT_EQ(d->title.textLeft, 28);
    EXPECT_EQ(d->title.iconLeft, 8);
    EXPECT_FALSE(d->title.iconTop);
    EXPECT_EQ(d->title.iconSize, 16);
    EXPECT_FALSE(d->maximizeButton);
    EXPECT_FALSE(d->restoreButton);
    EXPECT_FALSE(d->minimizeButton);
    EXPECT_EQ(d->panel.light, 0xFFBFBFBFu);       // halfway to white
    EXPECT_EQ(d->panel.shadow, 0xFF555555u);      // two thirds
    EXPECT_EQ(d->menu.disabledText, 0xFF7F7F7Fu); // halfway between text and background
    EXPECT_EQ(d->menu.separator, 0xFF404040u);
    EXPECT_EQ(d->menu.imageStrip, 0xFFFFFFFFu);
    EXPECT_EQ(d->menu.borderWidth, 1);
    EXPECT_EQ(d->menu.itemHeight, 24);
    EXPECT_EQ(d->pushButton.margin, 4);
    EXPECT_EQ(d->pushButton.pressedTextColor, 0xFF202020u);
    EXPECT_EQ(d->pushButton.disabledTextColor, 0xFF182028u); // halfway to the window colour
    EXPECT_EQ(d->pushButton.focusColor, 0xFF202020u);
    EXPECT_EQ(SkinDescriptionParser::bitmapNames(*d),
              (std::vector<std::string>{"frame.bmp", "close.bmp", "button.bmp"}));
}

TEST(SkinDescriptionParser, ReadsOptionalKeys)
{
    const std::string text = with("[CloseButton]", "[MaximizeButton]\nImage = MAX.bmp\nRight = 30\n"
                                                   "[MinimizeButton]\nImage = min.bmp ; inline comment\n"
                                                   "[CloseButton]")
                             + "[Title]\nAlign = Center\nBold = 1\nIconTop = 2\nTextOffset = -3\n";
    const auto d = SkinDescriptionParser::parse(text);
    ASSERT_TRUE(d);
    ASSERT_TRUE(d->maximizeButton && d->restoreButton && d->minimizeButton);
    EXPECT_EQ(d->restoreButton->image, "max.bmp");
    EXPECT_EQ(d->restoreButton->right, 30);
    EXPECT_EQ(d->minimizeButton->image, "min.bmp");
    EXPECT_TRUE(d->title.center);
    EXPECT_TRUE(d->title.bold);
    EXPECT_EQ(d->title.iconTop, 2);
    EXPECT_EQ(d->title.textOffset, -3);
    EXPECT_EQ(d->title.color, 0xFFFFFF00u); // sections may come back
}

// A bitmap is named by its member name, which may look like a path: it is only looked up in
// the package, lower-cased.
TEST(SkinDescriptionParser, BitmapNamesAreMemberNamesOfAnyShape)
{
    for (const std::string name : {"Images\\Frame.BMP", "../frame.bmp", "a/b/frame.bmp"}) {
        std::string error;
        const auto d = SkinDescriptionParser::parse(with("Active = Frame.bmp", "Active = " + name), &error);
        ASSERT_TRUE(d) << name << ": " << error;
        std::string lower = name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(d->frame.active, lower);
    }
}

TEST(SkinDescriptionParser, RefusesMalformedValues)
{
    const std::pair<std::string, std::string> cases[] = {
        {with("Name = Plain", "Name ="), "[Skin] Name must not be empty"},
        {with("Color = #102030", "Color = #10203"), "[Window] Color"},
        {with("Color = #102030", "Color = 102030"), "[Window] Color"},
        {with("Color = #102030", "Color = #10203G"), "[Window] Color"},
        {with("Top = 20", "Top = -1"), "[Frame] Top must lie between"},
        {with("Top = 20", "Top = 99999999"), "[Frame] Top"},
        {with("Top = 20", "Top = 2.5"), "[Frame] Top"},
        {with("Active = Frame.bmp", "Active = frame.png"), "[Frame] Active"},
        {with("[Title]\n", "[Title]\nAlign = right\n"), "[Title] Align must be left or center"},
        {with("[Title]\n", "[Title]\nBold = yes\n"), "[Title] Bold"},
        {with("[Title]\n", "[Title]\nFontSize = 0\n"), "[Title] FontSize"},
        {with("[Menu]\n", "[Menu]\nItemHeight = 0\n"), "[Menu] ItemHeight"},
        {with("[Title]\n", "[Title]\nIconTop = 5\n"), "[Title] IconTop and IconSize run below the title bar"},
        {with("[Panel]\n", "[MinimizeButton]\nRight = 3\n[Panel]\n"), "[MinimizeButton] Image is missing"},
        {with("[Panel]\n", "[Panel\n"), "line"},
        {with("[Panel]\n", "Panel\n"), "line"},
        {kMinimal + std::string("\0", 1), "NUL"},
    };
    for (const auto& [text, reason] : cases) {
        std::string error;
        EXPECT_FALSE(SkinDescriptionParser::parse(text, &error)) << reason;
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }
}

// Every size a description gives, with the range a screen can hold: the ends of the range
// load, one past either end is refused with the key's name, and so is 4096, which once made a
// tray menu or a title bar larger than any screen.
TEST(SkinDescriptionParser, SizesLieWithinWhatAScreenCanHold)
{
    struct Size {
        const char* section;
        const char* key;
        int min, max;
        int (*read)(const SkinDescription&);
        const char* context = ""; // keys that let the value stand
    };
    const Size sizes[] = {
        {"Frame", "Top", 0, skin::kMaxTitleBar, [](const SkinDescription& d) { return d.frame.top; }},
        {"Frame", "Left", 0, skin::kMaxBorder, [](const SkinDescription& d) { return d.frame.left; }},
        {"Frame", "Right", 0, skin::kMaxBorder, [](const SkinDescription& d) { return d.frame.right; }},
        {"Frame", "Bottom", 0, skin::kMaxBorder, [](const SkinDescription& d) { return d.frame.bottom; }},
        {"Frame", "TitleLeft", 0, skin::kMaxAlongRow, [](const SkinDescription& d) { return d.frame.titleLeft; }},
        {"Frame", "TitleRight", 0, skin::kMaxAlongRow, [](const SkinDescription& d) { return d.frame.titleRight; }},
        {"Frame", "BottomLeft", 0, skin::kMaxAlongRow, [](const SkinDescription& d) { return d.frame.bottomLeft; }},
        {"Frame", "BottomRight", 0, skin::kMaxAlongRow, [](const SkinDescription& d) { return d.frame.bottomRight; }},
        {"Title", "FontSize", 1, skin::kMaxTitleBar, [](const SkinDescription& d) { return d.title.fontSize; }},
        {"Title", "TextLeft", 0, skin::kMaxAlongRow, [](const SkinDescription& d) { return d.title.textLeft; }},
        {"Title", "TextOffset", -skin::kMaxTitleBar, skin::kMaxTitleBar,
         [](const SkinDescription& d) { return d.title.textOffset; }},
        {"Title", "IconLeft", 0, skin::kMaxAlongRow, [](const SkinDescription& d) { return d.title.iconLeft; }},
        {"Title", "IconTop", 0, skin::kMaxTitleBar, [](const SkinDescription& d) { return d.title.iconTop.value(); },
         "[Frame]\nTop = 128\n[Title]\nIconSize = 0\n"},
        {"Title", "IconSize", 0, skin::kMaxTitleBar, [](const SkinDescription& d) { return d.title.iconSize; }},
        {"CloseButton", "Right", 0, skin::kMaxAlongRow, [](const SkinDescription& d) { return d.closeButton.right; }},
        {"CloseButton", "Top", 0, skin::kMaxTitleBar, [](const SkinDescription& d) { return d.closeButton.top; }},
        {"MaximizeButton", "Right", 0, skin::kMaxAlongRow,
         [](const SkinDescription& d) { return d.maximizeButton->right; }},
        {"MinimizeButton", "Top", 0, skin::kMaxTitleBar,
         [](const SkinDescription& d) { return d.minimizeButton->top; }},
        {"Menu", "BorderWidth", 0, skin::kMaxMenuBorder, [](const SkinDescription& d) { return d.menu.borderWidth; }},
        {"Menu", "ItemHeight", 1, skin::kMaxMenuItem, [](const SkinDescription& d) { return d.menu.itemHeight; }},
        {"Menu", "FontSize", 1, skin::kMaxMenuFont, [](const SkinDescription& d) { return d.menu.fontSize; }},
        {"PushButton", "Margin", 0, skin::kMaxButtonMargin,
         [](const SkinDescription& d) { return d.pushButton.margin; }},
    };
    for (const Size& size : sizes) {
        const std::string name = std::string("[") + size.section + "] " + size.key;
        // A section given again adds its keys; a key given again keeps its last value.
        auto text = [&](int value) {
            const std::string section = std::string("[") + size.section + "]\n";
            const bool optionalButton = section == "[MaximizeButton]\n" || section == "[MinimizeButton]\n";
            std::string text = kMinimal + size.context;
            text += section;
            text += optionalButton ? "Image = b.bmp\n" : "";
            text += std::string(size.key) + " = " + std::to_string(value) + "\n";
            return text;
        };
        for (int value : {size.min, size.max}) {
            std::string error;
            const auto d = SkinDescriptionParser::parse(text(value), &error);
            ASSERT_TRUE(d) << name << " = " << value << ": " << error;
            EXPECT_EQ(size.read(*d), value) << name;
        }
        for (int value : {size.min - 1, size.max + 1, 4096}) {
            std::string error;
            EXPECT_FALSE(SkinDescriptionParser::parse(text(value), &error)) << name << " = " << value;
            EXPECT_EQ(error,
                      name + " must lie between " + std::to_string(size.min) + " and " + std::to_string(size.max))
                << name << " = " << value;
        }
    }
}

// Lines of any length up to the bound are read whole, whatever their line break; a longer
// one is refused as too long, naming its line.
TEST(SkinDescriptionParser, LongLinesAreReadWholeOrRefusedAsTooLong)
{
    std::string author;
    for (int i = 0; i < 65; ++i) author += "\xE9\xBA\xA6"; // 65 Chinese characters: 195 bytes
    const std::string key = "Author = ";
    auto line = [&](std::size_t length) { return key + std::string(length - key.size(), 'a'); };
    const std::string longest = line(skin::kMaxDescriptionLine);
    struct Case {
        const char* what;
        std::string text;
        std::string author; // the Author read; empty: the text is refused
        std::string error;
    };
    const Case cases[] = {
        {"an author of 65 Chinese characters", kMinimal + "[Skin]\n" + key + author + "\n", author, ""},
        {"the longest line", kMinimal + "[Skin]\n" + longest + "\n", longest.substr(key.size()), ""},
        {"the longest line, with CR LF", kMinimal + "[Skin]\r\n" + longest + "\r\n[Menu]\r\n",
         longest.substr(key.size()), ""},
        {"the longest line, last and without a line break", kMinimal + "[Skin]\n" + longest, longest.substr(key.size()),
         ""},
        {"a byte too long", "[Skin]\n" + line(skin::kMaxDescriptionLine + 1) + "\n" + kMinimal, "",
         "description line 2 is too long (4097 bytes; a line holds at most 4096)"},
        {"a comment a byte too long", "[Skin]\n;" + std::string(skin::kMaxDescriptionLine, 'c') + "\r\n" + kMinimal, "",
         "description line 2 is too long (4097 bytes; a line holds at most 4096)"},
        {"a megabyte on the last line", kMinimal + "[Skin]\n" + line(1 << 20), "",
         "description line 29 is too long (1048576 bytes; a line holds at most 4096)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const auto d = SkinDescriptionParser::parse(c.text, &error);
        if (c.author.empty()) {
            EXPECT_FALSE(d);
            EXPECT_EQ(error, c.error);
        } else {
            ASSERT_TRUE(d) << error;
            EXPECT_EQ(d->author, c.author);
            EXPECT_EQ(d->name, "Plain");
            EXPECT_EQ(d->menu.itemHeight, 24);
        }
    }
}

TEST(SkinDescriptionParser, WarnsOfKeysItIgnores)
{
    std::vector<std::string> warnings;
    const auto d =
        SkinDescriptionParser::parse(kMinimal + "[Extra]\nA = 1\n[Panel]\nColour = #000000\n", nullptr, &warnings);
    ASSERT_TRUE(d);
    EXPECT_EQ(warnings, (std::vector<std::string>{"unknown section [Extra] is ignored",
                                                  "unknown key [Panel] Colour is ignored"}));
}

} // namespace
