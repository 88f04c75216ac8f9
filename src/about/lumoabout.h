#pragma once

#include "Form.h"

namespace platform {
class TButton;
class TImage;
class TLabel;
} // namespace platform

// The about window: the program's picture, name and build, the copyright line, the portal's
// address and the credits, with one button that closes it.
class Tfrm_about : public platform::Form {
    Q_OBJECT
public:
    // The client area the window was designed with; the frame around it is the desktop's.
    static constexpr int kClientWidth = 497;
    static constexpr int kClientHeight = 258;

    explicit Tfrm_about(platform::Form* AOwner);

    platform::TImage* Image1;
    platform::TLabel* Label1;
    platform::TLabel* Label2;
    platform::TLabel* Label3;
    platform::TLabel* Label4;
    platform::TLabel* Label5;
    platform::TLabel* Label6;
    platform::TLabel* Label7;
    platform::TLabel* Label8;
    platform::TButton* btn_enter;

    void btn_enterClick(QObject* Sender);

    // Form::showModal(), and then, closed, the window gives back its native window and the
    // backing store drawn for it, the most of what it held. Each about command makes a fresh
    // window, so a closed one is never shown again; it lives on, hidden, for a later skin
    // change to re-skin (which needs neither), and Qt would make both anew were it shown.
    int showModal();

private:
    // Builds the components from the window's form description, in its order.
    void loadForm();
};

// The about window the tray menu's about command opened last.
extern Tfrm_about* frm_about;
