#pragma once

#include <QObject>

#include <memory>

class QAction;
class QMenu;

namespace platform {

class MenuItem;
class PopupMenu;

// A popup menu as a tray that draws menus itself gets it (the desktop draws it from what the
// program exports over D-Bus). It mirrors the popup menu: the same captions in the same order,
// separators, images and submenus; items whose image is their state carry it as the desktop's
// own check mark. Every change of an item shows at once, and choosing an entry runs the item
// exactly as choosing it in the popup menu does.
class ExportedMenu : public QObject {
    Q_OBJECT
public:
    ExportedMenu(PopupMenu* source, QObject* owner);
    ~ExportedMenu() override;

    QMenu* menu() const { return menu_.get(); }

private:
    void mirror(QMenu* into, const QList<QAction*>& items);
    QAction* mirrorItem(QMenu* into, MenuItem* item);
    static void sync(QAction* entry, const MenuItem* item);
    void refreshEnabled();

    PopupMenu* source_;
    std::unique_ptr<QMenu> menu_;
    std::vector<std::unique_ptr<QMenu>> subMenus_;
};

} // namespace platform
