#pragma once

#include "SkinTheme.h"

#include <QPalette>
#include <QPointer>

#include <optional>
#include <vector>

class QWidget;

// The colours a skin gives a window and its panels (widgets whose dynamic property skinRole is
// "panel"), and what they had before, to give back when the window is unskinned.
class SkinColours {
public:
    explicit SkinColours(QWidget* window) : window_(window) {}

    void apply(const SkinTheme& theme);
    void restore();

private:
    struct Saved {
        QPointer<QWidget> widget;
        std::optional<QPalette> palette; // empty: the widget had none of its own
        bool autoFill = false;
    };
    Saved& saved(QWidget* widget);

    QWidget* window_;
    std::vector<Saved> saved_;
};
