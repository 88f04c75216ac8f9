#pragma once

#include <QWidget>

class TButton;
class TImage;
class TLabel;

// The about window: the program's picture, name and build, copyright line, the portal's
// address and the credits, with one button that closes it.
class Tfrm_about : public QWidget {
public:
    // The client area the window was designed with; the frame around it is the desktop's.
    static constexpr int kClientWidth = 497;
    static constexpr int kClientHeight = 258;

    explicit Tfrm_about(QWidget* owner);

    TImage* Image1;
    TLabel* Label1;
    TLabel* Label2;
    TLabel* Label3;
    TLabel* Label4;
    TLabel* Label5;
    TLabel* Label6;
    TLabel* Label7;
    TLabel* Label8;
    TButton* btn_enter;

    void btn_enterClick();
};

// The about window the tray menu's about command opened last.
extern Tfrm_about* frm_about;
