#pragma once

#include "SkinTheme.h"

#include <QAbstractButton>

// A caption button of a skinned title bar: the skin's normal, hover and pressed pictures.
// Press shows the pressed picture, moving off reverts it, a release inside clicks. Hover is
// followed through enter and leave events, so nothing runs while the mouse is elsewhere. A
// screen reader knows it by its command (最小化, 最大化 or 还原, 关闭).
class SkinCaptionButton : public QAbstractButton {
    Q_OBJECT
public:
    SkinCaptionButton(SkinTheme::CaptionButtonKind kind, QWidget* parent);

    SkinTheme::CaptionButtonKind kind() const { return kind_; }
    // the maximise button turns into the restore button and back
    void setLook(SkinTheme::CaptionButtonKind kind, const SkinTheme::CaptionButton& look);
    // what the button shows now: normal, hover or pressed
    SkinTheme::ButtonState state() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    SkinTheme::CaptionButtonKind kind_;
    SkinTheme::CaptionButton look_;
};
