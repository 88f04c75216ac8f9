// The window menu's 移动 and 大小 where the window system has no keyboard move (a Wayland
// compositor): the next press on the window starts the window system's own move or size from
// that press, as a drag; Escape or leaving the window gives it up; where the window system moves
// no window at all, both are greyed.
#include "FixtureSkin.h"
#include "SkinSystemMenu.h"
#include "SkinnedWindow.h"
#include "TSkinEngine.h"

#include <QtTest>

#include <memory>

namespace {

bool noKeyboardWay(QWidget*, bool)
{
    return false;
}

bool windowSystemMoves(QWidget*)
{
    return true;
}

bool windowSystemMovesNothing(QWidget*)
{
    return false;
}

QAction* action(QMenu* menu, const char* text)
{
    for (QAction* a : menu->actions())
        if (a->text() == QString::fromUtf8(text))
            return a;
    return nullptr;
}

// A child that counts the presses that reach it, as the browser view under the pointer would.
class PressCounter : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

} // namespace

class TestWindowMenuMove : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        engine_ = std::make_unique<TSkinEngine>();
        engine_->setSkinStream(skinFile(lookA()));
        engine_->setActive(true);
        QVERIFY(engine_->skinning());
        SkinnedWindow::setKeyboardMoveResize(&noKeyboardWay);
        SkinnedWindow::setMoveResizeOffered(&windowSystemMoves);
        window_ = std::make_unique<QWidget>();
        window_->resize(300, 200);
        client_ = new PressCounter(window_.get());
        client_->setGeometry(window_->contentsRect());
        window_->show();
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        skinned_ = SkinnedWindow::of(window_.get());
        QVERIFY(skinned_);
    }

    void cleanup()
    {
        window_.reset();
        engine_.reset();
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        SkinnedWindow::setKeyboardMoveResize(nullptr);
        SkinnedWindow::setMoveResizeOffered(nullptr);
    }

    void thePressAfterTheMenuStartsIt_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("sizes");
        QTest::addColumn<int>("cursor");
        QTest::newRow("移动") << QStringLiteral("移动(&M)") << false << int(Qt::SizeAllCursor);
        QTest::newRow("大小") << QStringLiteral("大小(&S)") << true << int(Qt::SizeFDiagCursor);
    }

    void thePressAfterTheMenuStartsIt()
    {
        QFETCH(QString, item);
        QFETCH(bool, sizes);
        QFETCH(int, cursor);
        choose(item);
        QCOMPARE(sizes ? skinned_->isResizeArmed() : skinned_->isMoveArmed(), true);
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(int(QGuiApplication::overrideCursor()->shape()), cursor);

        // The press goes to the window system's move or size, not to what is under it; it is
        // armed once only.
        // (As the window system delivers them: to the window, which hands them to its widgets.)
        QWindow* handle = window_->windowHandle();
        QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(150, 100));
        QCOMPARE(client_->presses, 0);
        QVERIFY(!skinned_->isMoveArmed() && !skinned_->isResizeArmed());
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(150, 100));
        QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(150, 100));
        QCOMPARE(client_->presses, 1);
    }

    void escapeOrLeavingGivesItUp()
    {
        choose(QStringLiteral("移动(&M)"));
        QVERIFY(skinned_->isMoveArmed());
        QTest::keyClick(window_->windowHandle(), Qt::Key_Escape);
        QVERIFY(!skinned_->isMoveArmed());
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);

        choose(QStringLiteral("大小(&S)"));
        QVERIFY(skinned_->isResizeArmed());
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QTRY_VERIFY(!skinned_->isResizeArmed());
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    void greyedWhereTheWindowSystemMovesNoWindow()
    {
        SkinnedWindow::setMoveResizeOffered(&windowSystemMovesNothing);
        QMenu* menu = openMenu();
        QVERIFY(menu);
        QVERIFY(!action(menu, "移动(&M)")->isEnabled());
        QVERIFY(!action(menu, "大小(&S)")->isEnabled());
        QVERIFY(action(menu, "关闭(&C)\tAlt+F4")->isEnabled());
        menu->close();
        QVERIFY(!skinned_->startKeyboardMove());
        QVERIFY(!skinned_->isMoveArmed());
    }

private:
    QMenu* openMenu()
    {
        skinned_->showSystemMenu(window_->mapToGlobal(QPoint(100, 10)));
        SkinSystemMenu* menu = nullptr;
        const bool open = QTest::qWaitFor([&menu] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if ((menu = qobject_cast<SkinSystemMenu*>(w)) && menu->isVisible())
                    return true;
            menu = nullptr;
            return false;
        });
        return open ? menu : nullptr;
    }

    void choose(const QString& item)
    {
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        QMenu* menu = openMenu();
        QVERIFY(menu);
        QAction* chosen = action(menu, item.toUtf8().constData());
        QVERIFY(chosen && chosen->isEnabled());
        chosen->trigger();
        menu->close();
    }

    std::unique_ptr<TSkinEngine> engine_;
    std::unique_ptr<QWidget> window_;
    PressCounter* client_ = nullptr;
    SkinnedWindow* skinned_ = nullptr;
};

QTEST_MAIN(TestWindowMenuMove)
#include "tst_windowmenumove.moc"
