// What a screen reader finds of a skinned window's frame: the title bar named by the caption,
// holding the title icon (the window menu's button) and the caption buttons named by their
// commands, in their order on screen; pressing the icon opens the window menu as a click does.
#include "FixtureSkin.h"
#include "SkinCaptionButton.h"
#include "SkinFramePart.h"
#include "SkinSystemMenu.h"
#include "SkinnedWindow.h"
#include "TSkinEngine.h"

#include <QAccessible>
#include <QMenu>
#include <QPointer>
#include <QtTest>

#include <memory>

namespace {

QAccessibleInterface* titleBar(QWidget& window)
{
    for (auto* part : window.findChildren<SkinFramePart*>())
        if (part->role() == SkinFramePart::Role::Title)
            return QAccessible::queryAccessibleInterface(part);
    return nullptr;
}

QStringList childNames(QAccessibleInterface* iface)
{
    QStringList names;
    for (int i = 0; i < iface->childCount(); ++i)
        names.append(iface->child(i)->text(QAccessible::Name));
    return names;
}

SkinSystemMenu* openSystemMenu()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<SkinSystemMenu*>(w); menu && menu->isVisible())
            return menu;
    return nullptr;
}

} // namespace

class TestSkinAccessibility : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        engine_ = std::make_unique<TSkinEngine>();
        engine_->setSkinStream(skinFile(lookA()));
        engine_->setActive(true);
        QVERIFY(engine_->skinning());
    }

    void cleanup()
    {
        // a window takes its menus with it
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            windows.append(w);
        for (const QPointer<QWidget>& w : windows)
            delete w.data();
        engine_.reset();
    }

    void titleBarHoldsTheIconAndTheCaptionButtons_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("fixedSize");
        QTest::addColumn<QStringList>("children");
        QTest::newRow("window") << int(Qt::Window) << false << QStringList{"窗口菜单", "最小化", "最大化", "关闭"};
        // the about window: a form of fixed size
        QTest::newRow("window of fixed size") << int(Qt::Window) << true << QStringList{"窗口菜单", "最小化", "关闭"};
        QTest::newRow("dialog") << int(Qt::Dialog) << false << QStringList{"窗口菜单", "关闭"};
        QTest::newRow("no buttons") << int(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) << false
                                    << QStringList{"窗口菜单"};
    }

    void titleBarHoldsTheIconAndTheCaptionButtons()
    {
        QFETCH(int, flags);
        QFETCH(bool, fixedSize);
        QFETCH(QStringList, children);
        auto* window = new QWidget(nullptr, Qt::WindowFlags(flags));
        window->setWindowTitle(QStringLiteral("麦朵网络电视"));
        window->resize(300, 200);
        window->show();
        if (fixedSize)
            window->setFixedSize(window->size() + QSize(10, 10)); // as a form does it: after the skin came
        QAccessibleInterface* bar = titleBar(*window);
        QVERIFY(bar);
        QCOMPARE(bar->role(), QAccessible::TitleBar);
        QCOMPARE(bar->text(QAccessible::Name), QStringLiteral("麦朵网络电视"));
        QCOMPARE(childNames(bar), children);
        QCOMPARE(bar->child(0)->role(), QAccessible::ButtonMenu);
        for (int i = 0; i < bar->childCount(); ++i) {
            QAccessibleInterface* child = bar->child(i);
            QCOMPARE(bar->indexOfChild(child), i);
            QCOMPARE(child->parent(), bar);
            QVERIFY(!child->rect().isEmpty());
            QCOMPARE(bar->childAt(child->rect().center().x(), child->rect().center().y()), child);
            if (i > 0)
                QCOMPARE(child->role(), QAccessible::Button);
        }
        // the window's objects include the title bar; its caption follows the window's
        QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(window);
        QVERIFY(frame->indexOfChild(bar) >= 0);
        window->setWindowTitle(QStringLiteral("关于我们"));
        QCOMPARE(bar->text(QAccessible::Name), QStringLiteral("关于我们"));
    }

    // Before, the caption buttons were three unnamed buttons; the middle one changes its name
    // with its picture.
    void maximiseButtonIsNamedByWhatItDoesNow()
    {
        auto* window = new QWidget;
        window->resize(300, 200);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QAccessibleInterface* bar = titleBar(*window);
        QAccessibleInterface* middle = bar->child(2);
        QCOMPARE(middle->text(QAccessible::Name), QStringLiteral("最大化"));
        middle->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(window->isMaximized());
        QTRY_COMPARE(bar->child(2)->text(QAccessible::Name), QStringLiteral("还原"));
        bar->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(!window->isMaximized());
        QTRY_COMPARE(bar->child(2)->text(QAccessible::Name), QStringLiteral("最大化"));
    }

    void pressingTheIconOpensTheWindowMenuUnderIt()
    {
        auto* window = new QWidget;
        window->move(100, 100);
        window->resize(300, 200);
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        SkinnedWindow* skinned = SkinnedWindow::of(window);
        QAccessibleInterface* icon = titleBar(*window)->child(0);
        const QRect iconRect = skinned->iconRect();
        QCOMPARE(icon->rect(), QRect(window->mapToGlobal(iconRect.topLeft()), iconRect.size()));
        QAccessibleActionInterface* actions = icon->actionInterface();
        QVERIFY(actions);
        QCOMPARE(actions->keyBindingsForAction(QAccessibleActionInterface::showMenuAction()),
                 QStringList{QStringLiteral("Alt+Space")});
        QVERIFY(!openSystemMenu());
        actions->doAction(QAccessibleActionInterface::showMenuAction());
        QTRY_VERIFY(openSystemMenu());
        QCOMPARE(openSystemMenu()->pos(), window->mapToGlobal(iconRect.bottomLeft() + QPoint(0, 1)));
        openSystemMenu()->close();
        QTRY_VERIFY(!openSystemMenu());
        actions->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(openSystemMenu());
        openSystemMenu()->close();
    }

    // The icon has no object of its own: it goes with the title bar, and a window given its
    // own frame back has neither.
    void iconGoesWithTheTitleBar()
    {
        auto* window = new QWidget;
        window->resize(300, 200);
        window->show();
        QAccessibleInterface* icon = titleBar(*window)->child(0);
        const QAccessible::Id id = QAccessible::uniqueId(icon);
        QVERIFY(icon->isValid());
        SkinnedWindow::of(window)->unskin();
        QVERIFY(!QAccessible::accessibleInterface(id));
        QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(window);
        for (int i = 0; i < frame->childCount(); ++i)
            QVERIFY(frame->child(i)->role() != QAccessible::TitleBar);
    }

private:
    std::unique_ptr<TSkinEngine> engine_;
};

QTEST_MAIN(TestSkinAccessibility)
#include "tst_skinaccessibility.moc"
