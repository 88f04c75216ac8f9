#pragma once

#include "SkinArtwork.h"

// 默认皮肤: the classic default — a calm blue-grey title bar with a soft sheen, bevelled square
// caption buttons, a blue-grey window face.
class ClassicDefaultSkin : public SkinArtwork {
public:
    ClassicDefaultSkin();

protected:
    void paintFrame(QPainter& p, bool active) const override;
    void paintCaptionButton(QPainter& p, const QRectF& rect, art::Glyph glyph, State state) const override;
    void paintPushButton(QPainter& p, const QRectF& rect, State state) const override;
};
