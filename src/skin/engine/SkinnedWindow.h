#pragma once

#include "SkinColours.h"
#include "SkinFrameHost.h"
#include "SkinTheme.h"

#include <QMargins>
#include <QPoint>

#include <array>

class QShortcut;
class SkinCaptionButton;
class SkinFramePart;

// What makes a top-level window skinned: its frame strips, caption buttons and system menu,
// its outline, colours and contents margins. Lives as a child of the window; unskin() gives
// the window back its own frame and deletes this.
// The window's state and commands are SkinFrameHost's, this controller's base: the frame's
// parts (SkinFramePart, the title bar's screen reader view, SkinSystemMenu) ask them of it
// there, and know nothing of the controller that makes them.
class SkinnedWindow : public SkinFrameHost {
    Q_OBJECT
public:
    explicit SkinnedWindow(QWidget* window);
    ~SkinnedWindow() override;

    // the controller of a skinned window, nullptr when it is not skinned
    static SkinnedWindow* of(const QWidget* window);

    // Skins the window, or re-skins it with another skin. Its client area keeps its size and
    // the window's top-left corner stays where it is.
    void applyTheme(const SkinThemePtr& skin);
    void unskin();

    // Opens the system menu at a point of the screen.
    void showSystemMenu(const QPoint& globalPos);
    // The system menu under the title icon (or at the title bar's corner without one), as
    // Alt+Space opens it.
    void showSystemMenuAtIcon();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutFrame();
    void updateMask();
    void updateCaptionButtons();
    void setFrameless(bool frameless);
    void setClientMargins(const QMargins& margins);

    QMargins originalMargins_;
    SkinColours colours_;
    std::array<SkinFramePart*, 4> parts_{};
    SkinCaptionButton* closeButton_ = nullptr;
    SkinCaptionButton* maximizeButton_ = nullptr; // shows the restore picture when maximised
    bool offersMaximize_ = false;                 // what the caption buttons were made for: sizes fixed later change it
    SkinCaptionButton* minimizeButton_ = nullptr;
    QShortcut* systemMenuKey_ = nullptr;
    bool raisePending_ = false;
    bool holdGeometryEvents_ = false;
};
