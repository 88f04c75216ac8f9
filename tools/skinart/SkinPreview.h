#pragma once

#include "SkinArtwork.h"

#include <QImage>
#include <QVector>

// A picture of a skin in use, for the artist's eye: an active window in the about window's
// layout, an inactive window, the tray menu with one item selected, and every button state.
// It follows the description's rules for the nine slices; the program's engine has the last word.
class SkinPreview {
public:
    SkinPreview(const SkinSettings& settings, const SkinBitmaps& bitmaps, const QVector<QImage>& menuImages,
                const QImage& icon, const QImage& aboutPicture);
    QImage render() const;

private:
    void drawWindow(QPainter& p, const QRect& outer, bool active, const QString& caption) const;
    void drawPushButton(QPainter& p, const QRect& r, int state, const QString& text) const;
    void drawMenu(QPainter& p, const QPoint& at) const;

    const SkinSettings& s_;
    SkinBitmaps b_;
    QVector<QImage> menuImages_;
    QImage icon_;
    QImage about_;
};
