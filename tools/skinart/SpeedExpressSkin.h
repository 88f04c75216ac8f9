#pragma once

#include "SkinArtwork.h"

// 极速快车: a dark racing look — charcoal title bar with a cut corner, a red accent line,
// red and silver speed lines streaking towards slanted caption buttons.
class SpeedExpressSkin : public SkinArtwork {
public:
    SpeedExpressSkin();

protected:
    void paintFrame(QPainter& p, bool active) const override;
    void paintCaptionButton(QPainter& p, const QRectF& rect, art::Glyph glyph, State state) const override;
    void paintPushButton(QPainter& p, const QRectF& rect, State state) const override;
};
