#pragma once

#include "ArtKit.h"
#include "SkinSettings.h"

#include <QDir>
#include <QImage>

class QPainter;

// The bitmaps of a skin, as the program reads them: opaque, outside parts in the colour key.
struct SkinBitmaps {
    QImage frameActive, frameInactive;
    QImage close, maximize, restore, minimize; // strips: normal, hover, pressed
    QImage pushButton;                         // strip: normal, hover, pressed, disabled
};

// One skin: its settings and the drawing of its bitmaps. Each skin paints on transparent ground
// with antialiasing; this class turns the drawings into key-coloured bitmaps and writes them.
class SkinArtwork {
public:
    enum class State { Normal, Hover, Pressed, Disabled };
    static constexpr QRgb kKey = 0xFFFF00FF;

    virtual ~SkinArtwork() = default;

    const SkinSettings& settings() const { return settings_; }
    SkinBitmaps render() const;
    bool write(const QDir& skinsSource) const;

protected:
    // The whole frame bitmap (settings().frame size); leave the outside transparent.
    virtual void paintFrame(QPainter& p, bool active) const = 0;
    // One state of a caption button filling rect.
    virtual void paintCaptionButton(QPainter& p, const QRectF& rect, art::Glyph glyph, State state) const = 0;
    // One state of the push button filling rect.
    virtual void paintPushButton(QPainter& p, const QRectF& rect, State state) const = 0;

    SkinSettings settings_;

private:
    QImage captionStrip(const QImage& frame, const SkinSettings::CaptionButton& place, art::Glyph glyph) const;
};
