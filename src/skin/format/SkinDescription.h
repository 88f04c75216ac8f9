#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace skin {

// 0xAARRGGBB; description colours are opaque.
using Rgb = std::uint32_t;

// The largest sizes a description may give, in device-independent pixels (a high-density
// screen scales them, so it needs no larger numbers); a larger one makes a damaged skin. Each
// is several times what a real skin uses, and together they keep the program usable on the
// smallest screen it is made for, 1024x768.
//
// The title bar ([Frame] Top) and what sits in it: a caption button's Top, the icon's top
// and size, the caption's font size and vertical offset.
inline constexpr int kMaxTitleBar = 128;
// The borders ([Frame] Left, Right, Bottom): with the title bar, the main window (a 760x543
// page in its frame) is at most 888x735.
inline constexpr int kMaxBorder = 64;
// Along the title and bottom rows: their fixed ends (TitleLeft, TitleRight, BottomLeft,
// BottomRight), a caption button's Right, the caption's and the icon's left. Both ends of a
// row fit the width of the screen.
inline constexpr int kMaxAlongRow = 512;
// A menu item ([Menu] ItemHeight): the tray menu, 9 items and 2 separators a third of an item
// high, is then at most 618 pixels high, 682 with its border.
inline constexpr int kMaxMenuItem = 64;
// The menu's font ([Menu] FontSize): an item is at least one line of text high, and a line
// is about 1.3 times the font size.
inline constexpr int kMaxMenuFont = 48;
// The menu's border ([Menu] BorderWidth), on every side.
inline constexpr int kMaxMenuBorder = 32;
// The push button's unscaled edges ([PushButton] Margin): the caption sits between them, and
// wider ones would leave it no room in the dialogs' buttons, about 80 pixels wide.
inline constexpr int kMaxButtonMargin = 32;

struct FrameDesc {
    std::string active;   // lower-cased member names
    std::string inactive; // = active when not given
    int top = 0, left = 0, right = 0, bottom = 0;
    int titleLeft = 0, titleRight = 0, bottomLeft = 0, bottomRight = 0;
    bool tile = false;
};

struct TitleDesc {
    Rgb color = 0;
    Rgb inactiveColor = 0;
    std::optional<Rgb> shadowColor;
    std::string font; // empty: the desktop's sans-serif
    int fontSize = 12;
    bool bold = false;
    bool center = false;
    int textLeft = 28;
    int textOffset = 0;
    int iconLeft = 8;
    std::optional<int> iconTop; // empty: centred in the title row
    int iconSize = 16;
};

struct CaptionButtonDesc {
    std::string image; // lower-cased member name; three states side by side
    int right = 0;
    int top = 0;
};

struct PanelDesc {
    Rgb color = 0, light = 0, shadow = 0;
};

struct MenuDesc {
    Rgb background = 0, text = 0, highlightBackground = 0, highlightText = 0, disabledText = 0;
    Rgb border = 0, separator = 0, imageStrip = 0;
    int borderWidth = 1;
    int itemHeight = 24;
    std::string font;
    int fontSize = 12;
};

struct PushButtonDesc {
    std::string image; // four states side by side: normal, hover, pressed, disabled
    int margin = 4;
    Rgb textColor = 0, pressedTextColor = 0, disabledTextColor = 0, focusColor = 0;
};

// What a skin's description says, with every default filled in.
struct SkinDescription {
    std::string name;
    std::string author;
    Rgb transparentColor = 0xFFFF00FF;
    Rgb windowColor = 0, windowTextColor = 0;
    FrameDesc frame;
    TitleDesc title;
    CaptionButtonDesc closeButton;
    std::optional<CaptionButtonDesc> maximizeButton;
    std::optional<CaptionButtonDesc> restoreButton; // = maximizeButton when not given
    std::optional<CaptionButtonDesc> minimizeButton;
    PanelDesc panel;
    MenuDesc menu;
    PushButtonDesc pushButton;
};

} // namespace skin
