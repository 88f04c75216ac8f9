#pragma once

#include <QColor>
#include <QSize>
#include <QString>

// Everything a skin's description says, as the artwork sets it; written out as skin.ini.
struct SkinSettings {
    QString folder; // the skin's folder in skins-src, also its display name
    QString name;
    QString author = QStringLiteral("麦朵网络电视");

    QColor windowColor, windowText;

    struct Frame {
        int width = 0, height = 0;
        int top = 0, left = 0, right = 0, bottom = 0;
        int titleLeft = 0, titleRight = 0, bottomLeft = 0, bottomRight = 0;
    } frame;

    struct Title {
        QColor color, inactiveColor, shadow; // shadow invalid: none
        QString font = QStringLiteral("WenQuanYi Micro Hei");
        int fontSize = 13;
        bool bold = false;
        bool center = false;
        int textLeft = 28;
        int textOffset = 0;
        int iconLeft = 8;
        int iconSize = 16;
    } title;

    struct CaptionButton {
        QSize size; // one state
        int right = 0, top = 0;
    };
    CaptionButton close, maximize, minimize; // restore shares the maximise button's place

    struct Panel {
        QColor color, light, shadow;
    } panel;

    struct Menu {
        QColor background, text, highlight, highlightText, disabledText, border, separator, imageStrip;
        int borderWidth = 1;
        int itemHeight = 24;
        QString font = QStringLiteral("WenQuanYi Micro Hei");
        int fontSize = 12;
    } menu;

    struct PushButton {
        QSize size; // one state
        int margin = 4;
        QColor text, pressedText, disabledText, focus;
    } push;

    QString iniText() const;
};
