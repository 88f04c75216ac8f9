#pragma once

#include "Form.h"
#include "NotifyIcon.h"
#include "WindowMessage.h"

#include <QString>

#include <map>

class TSkinEngine;

namespace platform {
class ImageList;
class KeyCommand;
class MenuItem;
class Panel;
class PopupMenu;
class WebBrowser;
} // namespace platform

// The tray icon's private message to the main window.
constexpr unsigned WM_TRAYICON = platform::WM_USER + 1;

// The main window: a frame around the embedded browser, with the tray icon and its menu.
class Tfrm_main : public platform::Form {
    Q_OBJECT
public:
    explicit Tfrm_main(platform::Form* AOwner = nullptr);

    TSkinEngine* SkinData;
    platform::Panel* Panel1;
    platform::WebBrowser* WebBrowser1;
    platform::PopupMenu* PopupMenu1;
    platform::ImageList* ImageList1;
    platform::MenuItem* N1;
    platform::MenuItem* N2;
    platform::MenuItem* N3;
    platform::MenuItem* N4;
    platform::MenuItem* N5;
    platform::MenuItem* N6;
    platform::MenuItem* N7;
    platform::MenuItem* N8;
    platform::MenuItem* N9;
    platform::MenuItem* N10;
    platform::MenuItem* N11;
    platform::MenuItem* N12;
    platform::MenuItem* N13;
    platform::MenuItem* N14;
    platform::MenuItem* N15;
    platform::MenuItem* N16;
    platform::KeyCommand* MenuKey;
    platform::KeyCommand* ExitKey;

    void FormCreate(QObject* Sender);
    void FormClose(QObject* Sender, platform::CloseAction& Action);
    void N1Click(platform::MenuItem* Sender);
    void N4Click(platform::MenuItem* Sender);
    void N5Click(platform::MenuItem* Sender);
    void N6Click(platform::MenuItem* Sender);
    void N7Click(platform::MenuItem* Sender);
    void N8Click(platform::MenuItem* Sender);
    void N10Click(platform::MenuItem* Sender);
    void N11Click(platform::MenuItem* Sender);
    void N12Click(platform::MenuItem* Sender);
    void N13Click(platform::MenuItem* Sender);
    void N14Click(platform::MenuItem* Sender);
    void N15Click(platform::MenuItem* Sender);
    void N16Click(platform::MenuItem* Sender);
    void WMTrayIcon(platform::WindowMessage& Message);
    // The viewer asked for the window from outside the tray icon (a later start, the media
    // controls' Raise): it comes forward as a left click on the icon brings it.
    void bringToFront();
    void MenuKeyPress();
    void ExitKeyPress();
    void ClearSkinMarks();

private:
    // Builds the components from the window's form description, in its order.
    void loadForm();
    void offerMediaControls();
    // The skin command of one item of 更换皮肤: marks it and loads its file.
    void applySkin(platform::MenuItem* Item);
    void hideSequence();
    void showSequence();

    // Each skin item's file, set where the item is made.
    std::map<const platform::MenuItem*, QString> skinFiles_;
};

extern Tfrm_main* frm_main;
// The tray icon's record, for the whole run.
extern platform::NotifyIconData TrayIconData;
