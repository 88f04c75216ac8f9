#include "MenuItem.h"

#include "EventDispatch.h"
#include "ImageList.h"

#include <QMenu>

namespace platform {

MenuItem::MenuItem(QObject* owner, const QString& caption, int imageIndex)
    : QAction(caption, owner), imageIndex_(imageIndex)
{
    if (caption == QLatin1String("-")) {
        setSeparator(true);
        setText(QString()); // a styled menu would print the caption beside the line
    }
    setCheckable(false);
    setMenuRole(QAction::NoRole);
    setShortcutVisibleInContextMenu(false);
    // A checkable item flips its check when chosen; the handler decides its state, as the
    // image index it sets, so the check goes back to what the image shows until then.
    connect(this, &QAction::triggered, this, &MenuItem::showStateAsCheck);
    // Queued: the handler runs after the menu's popup call (and whatever made it) returned.
    connect(this, &QAction::triggered, this, &MenuItem::click, Qt::QueuedConnection);
}

MenuItem::~MenuItem() = default;

void MenuItem::setImageIndex(int index)
{
    imageIndex_ = index;
    showStateAsCheck();
    updateImage(images_);
}

void MenuItem::setImageIsState(bool on)
{
    imageIsState_ = on;
    setCheckable(on);
    showStateAsCheck();
}

void MenuItem::showStateAsCheck()
{
    if (imageIsState_)
        setChecked(imageIndex_ == 1);
}

void MenuItem::add(MenuItem* item)
{
    if (!subMenu_) {
        // Parentless, like the popup menu itself: it must stay usable while windows are disabled.
        subMenu_ = std::make_unique<QMenu>();
        setMenu(subMenu_.get());
    }
    item->setParent(this);
    subMenu_->addAction(item);
    item->updateImage(images_);
}

int MenuItem::count() const
{
    return subMenu_ ? static_cast<int>(subMenu_->actions().size()) : 0;
}

MenuItem* MenuItem::item(int index) const
{
    if (!subMenu_ || index < 0 || index >= count())
        return nullptr;
    return qobject_cast<MenuItem*>(subMenu_->actions().at(index));
}

void MenuItem::refreshEnabled()
{
    if (EnabledWhen)
        setEnabled(EnabledWhen());
    for (int i = 0; i < count(); ++i)
        item(i)->refreshEnabled();
}

void MenuItem::click()
{
    if (OnClick)
        dispatch([this] { OnClick(this); });
}

void MenuItem::updateImage(const ImageList* list)
{
    images_ = list;
    if (isSeparator())
        return;
    setIcon(list ? list->icon(imageIndex_) : QIcon());
    for (int i = 0; i < count(); ++i)
        item(i)->updateImage(list);
}

} // namespace platform
