// Popup menus: items, separators, images by index, sub-items, queued clicks.
#include "AppTestMain.h"
#include "Error.h"
#include "ErrorBoxCatcher.h"
#include "ImageList.h"
#include "MenuItem.h"
#include "PopupMenu.h"

#include <QAccessible>
#include <QMenu>
#include <QPainter>

namespace {
QPixmap solid(QColor colour)
{
    QPixmap p(16, 16);
    p.fill(colour);
    return p;
}
QImage shown(const QAction* item)
{
    return item->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}
} // namespace

class tst_menu : public QObject {
    Q_OBJECT
private slots:
    void imageIndexShowsTheListsImage()
    {
        QObject owner;
        platform::PopupMenu menu(&owner);
        auto* item = new platform::MenuItem(&menu, QStringLiteral("窗体前端显示"), 0);
        menu.add(item);
        QVERIFY(item->icon().isNull()); // no list yet

        platform::ImageList images(&owner, 16, 16);
        images.add(solid(Qt::red));
        images.add(solid(Qt::blue));
        images.add(QPixmap(32, 32)); // fitted to the list's size
        QCOMPARE(images.image(2).size(), QSize(16, 16));
        menu.setImages(&images);
        QCOMPARE(shown(item), images.image(0).toImage().convertToFormat(QImage::Format_ARGB32));

        item->setImageIndex(1);
        QCOMPARE(item->imageIndex(), 1);
        QCOMPARE(shown(item), images.image(1).toImage().convertToFormat(QImage::Format_ARGB32));
        // the index is a property like any other
        QVERIFY(item->setProperty("imageIndex", 0));
        QCOMPARE(item->property("imageIndex").toInt(), 0);
        QCOMPARE(shown(item), images.image(0).toImage().convertToFormat(QImage::Format_ARGB32));
        // an index outside the list shows nothing but is kept
        item->setImageIndex(7);
        QCOMPARE(item->imageIndex(), 7);
        QVERIFY(item->icon().isNull());
    }

    void separatorsAndSubItems()
    {
        QObject owner;
        platform::ImageList images(&owner, 16, 16);
        images.add(solid(Qt::transparent));
        images.add(solid(Qt::black));
        platform::PopupMenu menu(&owner);
        menu.setImages(&images);
        auto* parent = new platform::MenuItem(&menu, QStringLiteral("更换皮肤"), 0);
        menu.add(parent);
        auto* separator = new platform::MenuItem(&menu, QStringLiteral("-"));
        menu.add(separator);
        auto* child = new platform::MenuItem(parent, QStringLiteral("极速快车"), 1);
        parent->add(child);

        QVERIFY(separator->isSeparator());
        QCOMPARE(separator->caption(), QStringLiteral("-"));
        QVERIFY(separator->text().isEmpty());
        QCOMPARE(menu.count(), 2);
        QCOMPARE(parent->count(), 1);
        QCOMPARE(parent->item(0), child);
        QVERIFY(parent->subMenu());
        QCOMPARE(parent->menu(), parent->subMenu());
        QVERIFY(!parent->subMenu()->parent()); // usable while windows are disabled
        QVERIFY(!menu.menu()->parent());
        QCOMPARE(shown(child), images.image(1).toImage().convertToFormat(QImage::Format_ARGB32));
        QVERIFY(!child->isCheckable());
        QVERIFY(child->shortcut().isEmpty());
    }

    void subItemsBuiltBeforeTheirItemJoinsTheMenuGetTheList()
    {
        // The list reaches an item only through the menu or item that holds it: a submenu put
        // together first must still show it, and keep it for a later index change.
        QObject owner;
        platform::ImageList images(&owner, 16, 16);
        images.add(solid(Qt::red));
        images.add(solid(Qt::blue));
        platform::PopupMenu menu(&owner);
        menu.setImages(&images);
        auto* parent = new platform::MenuItem(&menu, QStringLiteral("更换皮肤"), 0);
        auto* child = new platform::MenuItem(parent, QStringLiteral("极速快车"), 0);
        parent->add(child);
        menu.add(parent);
        QCOMPARE(shown(child), images.image(0).toImage().convertToFormat(QImage::Format_ARGB32));
        child->setImageIndex(1);
        QCOMPARE(shown(child), images.image(1).toImage().convertToFormat(QImage::Format_ARGB32));
        menu.setImages(nullptr);
        QVERIFY(child->icon().isNull());
    }

    void clickRunsQueuedWithTheItemAsSender()
    {
        QObject owner;
        platform::PopupMenu menu(&owner);
        auto* item = new platform::MenuItem(&menu, QStringLiteral("最小化"), 5);
        menu.add(item);
        platform::MenuItem* sender = nullptr;
        item->OnClick = [&](platform::MenuItem* s) { sender = s; };
        item->trigger(); // what choosing it in the open menu does
        QVERIFY(!sender);
        QCoreApplication::processEvents();
        QCOMPARE(sender, item);
    }

    // An item whose image is its state is checkable and checked as its image shows the mark, for
    // a screen reader as for the eye; choosing it leaves the state to its handler.
    void imageStateIsTheCheck()
    {
        QObject owner;
        platform::PopupMenu menu(&owner);
        auto* state = new platform::MenuItem(&menu, QStringLiteral("窗体前端显示"), 0);
        auto* plain = new platform::MenuItem(&menu, QStringLiteral("官方主页"), 1);
        state->setImageIsState(true);
        menu.add(state);
        menu.add(plain);
        QVERIFY(state->isCheckable());
        QVERIFY(!state->isChecked());
        QVERIFY(!plain->isCheckable());
        QAccessibleInterface* item = QAccessible::queryAccessibleInterface(menu.menu())->child(0);
        QCOMPARE(item->text(QAccessible::Name), QStringLiteral("窗体前端显示"));
        QVERIFY(!item->state().checked);
        state->setImageIndex(1);
        QVERIFY(state->isChecked());
        QVERIFY(item->state().checked);
        QVERIFY(!QAccessible::queryAccessibleInterface(menu.menu())->child(1)->state().checked);

        // chosen: the toolkit would flip the check at once; it stays as the image until the
        // handler, which here leaves the state on, has run
        int seen = -1;
        state->OnClick = [&](platform::MenuItem* sender) { seen = sender->isChecked(); };
        state->trigger();
        QVERIFY(state->isChecked());
        QCoreApplication::processEvents();
        QCOMPARE(seen, 1);
        QVERIFY(state->isChecked());
        state->OnClick = [](platform::MenuItem* sender) { sender->setImageIndex(0); };
        state->trigger();
        QCoreApplication::processEvents();
        QVERIFY(!state->isChecked());
        QVERIFY(!item->state().checked);
    }

    void errorInClickHandlerReachesTheErrorBox()
    {
        ErrorBoxCatcher catcher;
        QObject owner;
        platform::PopupMenu menu(&owner);
        auto* item = new platform::MenuItem(&menu, QStringLiteral("官方主页"), 2);
        menu.add(item);
        item->OnClick = [](platform::MenuItem*) { throw platform::Error(QStringLiteral("Cannot open")); };
        item->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(catcher.boxes.size(), size_t(1));
        QCOMPARE(catcher.boxes.front().text, QStringLiteral("Cannot open."));
    }
};

MAIDUO_APP_TEST_MAIN(tst_menu)
#include "tst_menu.moc"
