#pragma once

#include <QObject>

#include <memory>

class QMenu;

namespace platform {

class ImageList;
class MenuItem;

// A popup menu whose items draw their images from an image list. The menu window has no
// parent: a disabled main window must not disable it.
class PopupMenu : public QObject {
    Q_OBJECT
public:
    explicit PopupMenu(QObject* owner);
    ~PopupMenu() override;

    void add(MenuItem* item);
    int count() const;
    MenuItem* item(int index) const;

    const ImageList* images() const { return images_; }
    void setImages(const ImageList* images);

    // Opens the menu with its top-left corner at the point (screen coordinates; kept on screen)
    // and returns when it has closed. The chosen item's handler runs afterwards, queued.
    void popup(int x, int y);

    QMenu* menu() const { return menu_.get(); }
    // Asks every item whether it can be chosen now (done each time the menu opens).
    void refreshEnabled();

private:
    std::unique_ptr<QMenu> menu_;
    const ImageList* images_ = nullptr;
};

} // namespace platform
