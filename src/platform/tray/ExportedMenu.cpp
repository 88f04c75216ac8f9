#include "ExportedMenu.h"

#include "MenuItem.h"
#include "PopupMenu.h"

#include <QMenu>

namespace platform {

ExportedMenu::ExportedMenu(PopupMenu* source, QObject* owner)
    : QObject(owner), source_(source), menu_(std::make_unique<QMenu>())
{
    menu_->setObjectName(QStringLiteral("exportedMenu"));
    mirror(menu_.get(), source_->menu()->actions());
    // The desktop asks before it shows the menu; availability is settled then, as for the
    // popup menu when it opens.
    connect(menu_.get(), &QMenu::aboutToShow, this, &ExportedMenu::refreshEnabled);
}

ExportedMenu::~ExportedMenu()
{
    menu_->clear();
}

void ExportedMenu::refreshEnabled()
{
    source_->refreshEnabled();
}

void ExportedMenu::mirror(QMenu* into, const QList<QAction*>& items)
{
    for (QAction* action : items)
        if (auto* item = qobject_cast<MenuItem*>(action))
            mirrorItem(into, item);
}

QAction* ExportedMenu::mirrorItem(QMenu* into, MenuItem* item)
{
    if (item->isSeparator())
        return into->addSeparator();
    QAction* entry = nullptr;
    if (item->subMenu()) {
        auto sub = std::make_unique<QMenu>(item->text());
        mirror(sub.get(), item->subMenu()->actions());
        entry = into->addMenu(sub.get());
        subMenus_.push_back(std::move(sub));
    } else {
        entry = into->addAction(item->text());
    }
    sync(entry, item);
    connect(item, &QAction::changed, entry, [entry, item] { sync(entry, item); });
    if (!item->subMenu())
        connect(entry, &QAction::triggered, item, [entry, item] {
            // The desktop flips a check by itself; the item's handler decides the state.
            sync(entry, item);
            item->trigger();
        });
    return entry;
}

void ExportedMenu::sync(QAction* entry, const MenuItem* item)
{
    entry->setText(item->text());
    entry->setEnabled(item->isEnabled());
    entry->setVisible(item->isVisible());
    if (item->imageIsState()) {
        // The desktop's check mark stands for the check-mark image; both at once would show
        // the mark twice.
        entry->setCheckable(true);
        entry->setChecked(item->imageIndex() == 1);
        entry->setIcon(QIcon());
    } else {
        entry->setIcon(item->icon());
    }
}

} // namespace platform
