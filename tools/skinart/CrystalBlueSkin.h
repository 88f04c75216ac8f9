#pragma once

#include "SkinArtwork.h"

// 水晶眩蓝: glossy crystal blue — a deep blue glass title bar with a bright sheen on its upper
// half, a cyan glow at its foot, sparkles, and gem-like caption buttons.
class CrystalBlueSkin : public SkinArtwork {
public:
    CrystalBlueSkin();

protected:
    void paintFrame(QPainter& p, bool active) const override;
    void paintCaptionButton(QPainter& p, const QRectF& rect, art::Glyph glyph, State state) const override;
    void paintPushButton(QPainter& p, const QRectF& rect, State state) const override;
};
