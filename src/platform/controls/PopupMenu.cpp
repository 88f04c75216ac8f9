#include "PopupMenu.h"

#include "FocusSettling.h"
#include "MenuItem.h"

#include <QMenu>

namespace platform {

PopupMenu::PopupMenu(QObject* owner) : QObject(owner), menu_(std::make_unique<QMenu>())
{
    menu_->setObjectName(QStringLiteral("popupMenu"));
    connect(menu_.get(), &QMenu::aboutToShow, this, &PopupMenu::refreshEnabled);
}

void PopupMenu::refreshEnabled()
{
    for (int i = 0; i < count(); ++i)
        item(i)->refreshEnabled();
}

PopupMenu::~PopupMenu()
{
    // The items belong to this object; take them out of the menu window before it goes.
    menu_->clear();
}

void PopupMenu::add(MenuItem* item)
{
    item->setParent(this);
    menu_->addAction(item);
    item->updateImage(images_);
}

int PopupMenu::count() const
{
    return static_cast<int>(menu_->actions().size());
}

MenuItem* PopupMenu::item(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return qobject_cast<MenuItem*>(menu_->actions().at(index));
}

void PopupMenu::setImages(const ImageList* images)
{
    images_ = images;
    for (int i = 0; i < count(); ++i)
        item(i)->updateImage(images_);
}

void PopupMenu::popup(int x, int y)
{
    settlePendingDeactivation();
    menu_->exec(QPoint(x, y));
}

} // namespace platform
