#pragma once

#include "SkinArtwork.h"

// 简约生活: flat and quiet — an off-white title bar with a hairline edge, a centred caption,
// thin caption symbols, and a soft sage accent for selection.
class SimpleLifeSkin : public SkinArtwork {
public:
    SimpleLifeSkin();

protected:
    void paintFrame(QPainter& p, bool active) const override;
    void paintCaptionButton(QPainter& p, const QRectF& rect, art::Glyph glyph, State state) const override;
    void paintPushButton(QPainter& p, const QRectF& rect, State state) const override;
};
