#pragma once

#include "SkinArtwork.h"

// The program's own look: a night-blue title bar like the about picture's sky, the brand's
// orange as accent, faint broadcast waves beside the caption buttons.
class BuiltinSkin : public SkinArtwork {
public:
    BuiltinSkin();

protected:
    void paintFrame(QPainter& p, bool active) const override;
    void paintCaptionButton(QPainter& p, const QRectF& rect, art::Glyph glyph, State state) const override;
    void paintPushButton(QPainter& p, const QRectF& rect, State state) const override;
};
