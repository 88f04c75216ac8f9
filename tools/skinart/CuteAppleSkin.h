#pragma once

#include "SkinArtwork.h"

// 可爱苹果: cute and soft — a round-cornered apple-green title bar with polka dots and a little
// red apple, candy-like round caption buttons, pill-shaped push buttons.
class CuteAppleSkin : public SkinArtwork {
public:
    CuteAppleSkin();

protected:
    void paintFrame(QPainter& p, bool active) const override;
    void paintCaptionButton(QPainter& p, const QRectF& rect, art::Glyph glyph, State state) const override;
    void paintPushButton(QPainter& p, const QRectF& rect, State state) const override;
};
