#pragma once

#include <QAction>

#include <functional>
#include <memory>

class QMenu;

namespace platform {

class ImageList;

// An item of a popup menu. The caption "-" makes a separator. The item shows the image of its
// menu's image list at its image index; the index is also where items with an on/off state keep
// it (0 off, 1 on), so it reads and writes like any other property. Items may hold sub-items.
// The click handler runs queued, after whatever opened the menu has returned, and under the
// application's error handling.
class MenuItem : public QAction {
    Q_OBJECT
    Q_PROPERTY(int imageIndex READ imageIndex WRITE setImageIndex)
public:
    MenuItem(QObject* owner, const QString& caption, int imageIndex = -1);
    ~MenuItem() override;

    QString caption() const { return isSeparator() ? QStringLiteral("-") : text(); }
    int imageIndex() const { return imageIndex_; }
    void setImageIndex(int index);

    // Appends a sub-item; the first one turns this item into a submenu.
    void add(MenuItem* item);
    int count() const;
    MenuItem* item(int index) const;
    QMenu* subMenu() const { return subMenu_.get(); }

    // Items whose image index is their on/off state (0 off, 1 on). Such an item is checkable
    // and checked when its image shows the mark: a screen reader says so, and a menu that the
    // desktop draws itself shows its own check mark. The skin draws the image, never a mark
    // of its own beside it.
    bool imageIsState() const { return imageIsState_; }
    void setImageIsState(bool on);

    // Asked each time the menu opens: whether the item can be chosen now (greyed if not).
    std::function<bool()> EnabledWhen;
    void refreshEnabled();

    std::function<void(MenuItem* Sender)> OnClick;
    // Runs the click handler now (the menu queues this when the item is chosen).
    void click();

    // Shows the image at the image index from this list, and keeps the list for later changes
    // (called by the menu or item that holds this one, when it is added and when the list changes).
    void updateImage(const ImageList* list);

private:
    void showStateAsCheck();

    const ImageList* images_ = nullptr; // the holding menu's list, as last handed down
    int imageIndex_;
    bool imageIsState_ = false;
    std::unique_ptr<QMenu> subMenu_;
};

} // namespace platform
