// The engine component: the built-in skin, each outcome of assigning a skin file with the skin
// in force kept on failure, the delayed apply reaching shown and hidden windows, the version
// message, and the menus drawn from the skin in force.
#include "FixtureSkin.h"
#include "SkinFileError.h"
#include "SkinStyle.h"
#include "SkinnedWindow.h"
#include "TSkinEngine.h"

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using Status = skin::SkinLoadResult::Status;

skin::SkinLoadResult result(Status status, const FixtureLook* look = nullptr, std::string message = {})
{
    skin::SkinLoadResult r;
    r.status = status;
    r.message = std::move(message);
    if (look)
        r.skin = themeOf(*look)->skin();
    return r;
}

QIcon solidIcon(const QColor& color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// The frame colour in the middle of a skinned window's title bar, the window made active.
QColor titleColour(QWidget& window)
{
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return QColor();
    return window.grab().toImage().pixelColor(window.width() / 2, 18);
}

} // namespace

class TestSkinEngine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void builtInSkin_data();
    void builtInSkin();
    void skinFileOutcomesKeepTheSkinInForce_data();
    void skinFileOutcomesKeepTheSkinInForce();
    void missingFilesOnDiskSayNothing();
    void skinFileOnDiskLoads();
    void loadedSkinReachesShownAndHiddenWindowsLater();
    void sameSkinLoadsAgain();
    void brokenBuiltInSkinNeverSkins();
    void versionMessageIsAPlainMessageBox();
    void menusAreDrawnFromTheSkinInForce();
    void menusOfAnEngineWithoutSkinKeepTheirLook();
    void checkedItemsWithAnImageShowOnlyTheImage();

private:
    std::unique_ptr<TSkinEngine> makeEngine(const QByteArray& stream);
    int messages_ = 0;
    QString lastMessage_;
};

void TestSkinEngine::initTestCase()
{
    QGuiApplication::setApplicationDisplayName(QStringLiteral("麦朵网络电视"));
}

void TestSkinEngine::cleanup()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        delete w;
    messages_ = 0;
}

std::unique_ptr<TSkinEngine> TestSkinEngine::makeEngine(const QByteArray& stream)
{
    auto engine = std::make_unique<TSkinEngine>();
    engine->setVersionMessageHook([this](QMessageBox& box) {
        ++messages_;
        lastMessage_ = box.text();
    });
    engine->setSkinStream(stream);
    engine->setActive(true);
    return engine;
}

void TestSkinEngine::builtInSkin_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<bool>("skinned");
    QTest::addColumn<int>("messages");
    QTest::newRow("valid") << skinFile(lookA()) << true << 0;
    QTest::newRow("empty: silently unskinned") << QByteArray() << false << 0;
    QTest::newRow("older version") << olderSkinFile() << false << 1;
    QTest::newRow("not a skin at all") << QByteArray("\x10\x00\x00\x00garbage", 11) << false << 1;
    QTest::newRow("cut short") << skinFile(lookA()).left(200) << false << 1;
}

void TestSkinEngine::builtInSkin()
{
    QFETCH(QByteArray, stream);
    QFETCH(bool, skinned);
    QFETCH(int, messages);
    auto engine = makeEngine(stream);
    QCOMPARE(messages_, messages);
    QCOMPARE(engine->skinning(), skinned);
    QWidget window;
    window.resize(200, 100);
    window.show();
    QCOMPARE(SkinnedWindow::of(&window) != nullptr, skinned);
    QCOMPARE(window.size(), skinned ? QSize(208, 124) : QSize(200, 100));
}

void TestSkinEngine::skinFileOutcomesKeepTheSkinInForce_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("throws");
    QTest::addColumn<int>("messages");
    QTest::addColumn<bool>("changes");
    QTest::newRow("missing") << int(Status::Missing) << false << 0 << false;
    QTest::newRow("cannot open") << int(Status::CannotOpen) << true << 0 << false;
    QTest::newRow("damaged or older") << int(Status::Damaged) << false << 1 << false;
    QTest::newRow("loaded") << int(Status::Loaded) << false << 0 << true;
}

void TestSkinEngine::skinFileOutcomesKeepTheSkinInForce()
{
    QFETCH(int, status);
    QFETCH(bool, throws);
    QFETCH(int, messages);
    QFETCH(bool, changes);
    auto engine = makeEngine(skinFile(lookA()));
    const SkinThemePtr builtIn = engine->theme();
    const FixtureLook b = lookB();
    const std::string cannotOpen = "Cannot open file \"/home/u/skins/水晶眩蓝.skn\". Permission denied";
    std::string asked;
    engine->setFileReader([&](const std::string& path) {
        asked = path;
        return result(Status(status), &b, status == int(Status::CannotOpen) ? cannotOpen : std::string());
    });
    QWidget window;
    window.resize(200, 100);
    window.show();
    QCOMPARE(titleColour(window), lookA().titleMiddle);
    QSignalSpy applied(engine.get(), &TSkinEngine::skinApplied);

    bool thrown = false;
    try {
        engine->setSkinFile(QStringLiteral("skins/水晶眩蓝.skn"));
    } catch (const SkinFileError& error) {
        thrown = true;
        QCOMPARE(std::string(error.what()), cannotOpen);
    }
    QCOMPARE(asked, std::string("skins/水晶眩蓝.skn"));
    QCOMPARE(thrown, throws);
    QCOMPARE(messages_, messages);
    // nothing changes at once, whatever the outcome
    QCOMPARE(engine->theme(), builtIn);
    QCOMPARE(engine->applyPending(), changes);
    // with nothing pending nothing can come later; a loaded skin comes with its signal
    if (changes)
        QVERIFY(applied.wait(10000));
    QCOMPARE(applied.count(), changes ? 1 : 0);
    QCOMPARE(engine->theme() != builtIn, changes);
    QCOMPARE(titleColour(window), changes ? b.titleMiddle : lookA().titleMiddle);
    // and a window opened afterwards gets the skin in force
    QWidget later;
    later.resize(200, 100);
    later.show();
    QCOMPARE(titleColour(later), changes ? b.titleMiddle : lookA().titleMiddle);
}

void TestSkinEngine::missingFilesOnDiskSayNothing()
{
    auto engine = makeEngine(skinFile(lookA()));
    const SkinThemePtr builtIn = engine->theme();
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("skins/默认皮肤.skn")));
    for (const QString& path :
         {dir.filePath(QStringLiteral("skins/极速快车.skn")), dir.filePath(QStringLiteral("skins/默认皮肤.skn")),
          dir.filePath(QStringLiteral("no such folder/x.skn"))}) {
        engine->setSkinFile(path);
        QVERIFY(!engine->applyPending());
    }
    QCOMPARE(messages_, 0);
    QCOMPARE(engine->theme(), builtIn);
}

void TestSkinEngine::skinFileOnDiskLoads()
{
    auto engine = makeEngine(skinFile(lookA()));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("简约生活.skn"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(skinFile(lookB()));
    file.close();
    QSignalSpy applied(engine.get(), &TSkinEngine::skinApplied);
    engine->setSkinFile(path);
    QVERIFY(applied.wait(2000));
    QCOMPARE(engine->theme()->name(), lookB().name);

    // a damaged file on disk: the message, its reason in the log, and skin B stays
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(olderSkinFile());
    file.close();
    const QRegularExpression reason(QStringLiteral("^skin file \".*/简约生活\\.skn\" is damaged: \\S"));
    QTest::ignoreMessage(QtWarningMsg, reason);
    engine->setSkinFile(path);
    QCOMPARE(messages_, 1);
    QVERIFY(!engine->applyPending());
    QCOMPARE(engine->theme()->name(), lookB().name);
}

void TestSkinEngine::loadedSkinReachesShownAndHiddenWindowsLater()
{
    auto engine = makeEngine(skinFile(lookA()));
    const FixtureLook b = lookB();
    engine->setFileReader([&](const std::string&) { return result(Status::Loaded, &b); });
    QWidget shown, hidden;
    shown.move(30, 40);
    shown.resize(200, 100);
    hidden.resize(150, 80);
    shown.show();
    hidden.show();
    hidden.hide();
    const QPoint corner = shown.geometry().topLeft(); // no frame but the skin's
    QElapsedTimer clock;
    clock.start();
    QSignalSpy applied(engine.get(), &TSkinEngine::skinApplied);
    engine->setSkinFile(QStringLiteral("skins/b.skn"));
    QCOMPARE(titleColour(shown), lookA().titleMiddle);
    QVERIFY(applied.wait(2000));
    QVERIFY(clock.elapsed() >= TSkinEngine::kApplyDelayMs);
    QCOMPARE(titleColour(shown), b.titleMiddle);
    QCOMPARE(shown.contentsRect().size(), QSize(200, 100));
    QCOMPARE(shown.geometry().topLeft(), corner);
    QVERIFY(hidden.isHidden());
    QCOMPARE(SkinnedWindow::of(&hidden)->theme()->name(), b.name);
    QCOMPARE(hidden.contentsRect().size(), QSize(150, 80));
    QCOMPARE(hidden.size(), QSize(150 + 12, 80 + 34));
}

void TestSkinEngine::sameSkinLoadsAgain()
{
    auto engine = makeEngine(skinFile(lookA()));
    const FixtureLook b = lookB();
    int reads = 0;
    engine->setFileReader([&](const std::string&) {
        ++reads;
        return result(Status::Loaded, &b);
    });
    QSignalSpy applied(engine.get(), &TSkinEngine::skinApplied);
    for (int i = 0; i < 2; ++i) {
        const SkinThemePtr before = engine->theme();
        engine->setSkinFile(QStringLiteral("skins/b.skn"));
        QVERIFY(applied.wait(2000));
        QVERIFY(engine->theme() != before); // read and made anew, not kept from last time
    }
    QCOMPARE(reads, 2);
}

void TestSkinEngine::brokenBuiltInSkinNeverSkins()
{
    auto engine = makeEngine(olderSkinFile());
    QCOMPARE(messages_, 1);
    const FixtureLook b = lookB();
    engine->setFileReader([&](const std::string&) { return result(Status::Loaded, &b); });
    QSignalSpy applied(engine.get(), &TSkinEngine::skinApplied);
    engine->setSkinFile(QStringLiteral("skins/b.skn"));
    // once the delay has passed the loaded skin has been dropped, not applied
    QTRY_VERIFY_WITH_TIMEOUT(!engine->applyPending(), 10000);
    QCOMPARE(applied.count(), 0);
    QVERIFY(!engine->skinning());
    QWidget window;
    window.show();
    QVERIFY(!SkinnedWindow::of(&window));
}

void TestSkinEngine::versionMessageIsAPlainMessageBox()
{
    TSkinEngine engine;
    bool seen = false;
    engine.setVersionMessageHook([&](QMessageBox& box) {
        seen = true;
        QCOMPARE(box.windowTitle(), QStringLiteral("麦朵网络电视"));
        QCOMPARE(box.icon(), QMessageBox::NoIcon);
        QCOMPARE(box.text(), QStringLiteral("This is Older Skin File\nPlease update to new version !"));
        QCOMPARE(box.buttons().size(), 1);
        QAbstractButton* ok = box.button(QMessageBox::Ok);
        QVERIFY(ok);
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QCOMPARE(box.defaultButton(), box.button(QMessageBox::Ok));
        QCOMPARE(box.escapeButton(), ok);
        QVERIFY(box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->wordWrap());
        QVERIFY(!box.parentWidget()); // centred on the screen, not on a window
        // shown, it stays unskinned even with a skin in force, and Escape or Enter press OK
        for (int key : {Qt::Key_Escape, Qt::Key_Return}) {
            box.show();
            QVERIFY(QTest::qWaitForWindowExposed(&box));
            QVERIFY(!SkinnedWindow::of(&box));
            const QRect screen = box.screen()->availableGeometry();
            QVERIFY(qAbs(box.frameGeometry().center().x() - screen.center().x()) <= 1);
            QVERIFY(qAbs(box.frameGeometry().center().y() - screen.center().y()) <= 1);
            QTest::keyClick(&box, Qt::Key(key));
            QTRY_VERIFY(!box.isVisible());
            QCOMPARE(box.clickedButton(), ok);
        }
    });
    engine.setSkinStream(skinFile(lookA()));
    engine.setActive(true);
    engine.setFileReader([](const std::string&) { return result(Status::Damaged); });
    engine.setSkinFile(QStringLiteral("skins/x.skn"));
    QVERIFY(seen);
}

void TestSkinEngine::menusAreDrawnFromTheSkinInForce()
{
    const FixtureLook a = lookA();
    const FixtureLook b = lookB();
    auto engine = makeEngine(skinFile(a));
    QMenu menu;
    QAction* first = menu.addAction(solidIcon(QColor(255, 0, 128)), QStringLiteral("窗体前端显示"));
    QMenu* sub = menu.addMenu(solidIcon(Qt::transparent), QStringLiteral("更换皮肤"));
    sub->addAction(QStringLiteral("极速快车"));
    menu.addSeparator();
    menu.addAction(solidIcon(QColor(0, 128, 255)), QStringLiteral("退出"));
    menu.popup(QPoint(100, 100));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    menu.setActiveAction(first);

    auto check = [&](const FixtureLook& look) {
        const QImage image = menu.grab().toImage();
        const int bw = look.menuBorderWidth;
        const int h = look.menuItemHeight;
        const int strip = h;
        QCOMPARE(menu.actionGeometry(first).height(), h);
        QCOMPARE(menu.actionGeometry(first).topLeft(), QPoint(bw, bw));
        QCOMPARE(image.pixelColor(0, 0), look.menuBorder);
        QCOMPARE(image.pixelColor(bw - 1, image.height() / 2), look.menuBorder);
        QCOMPARE(image.pixelColor(image.width() - 1, image.height() - 1), look.menuBorder);
        // the selected item in the highlight colour, its image centred in the strip
        QCOMPARE(image.pixelColor(image.width() - bw - 2, bw + 1), look.menuHighlight);
        QCOMPARE(image.pixelColor(bw + strip / 2, bw + h / 2), QColor(255, 0, 128));
        QCOMPARE(image.pixelColor(bw + strip / 2 - 8, bw + h / 2 - 8), QColor(255, 0, 128));
        QCOMPARE(image.pixelColor(bw + strip / 2 - 9, bw + h / 2), look.menuHighlight);
        // the next item: the image strip, then the background; a blank image shows the strip
        const int second = bw + h;
        QCOMPARE(image.pixelColor(bw + 1, second + 1), look.menuStrip);
        QCOMPARE(image.pixelColor(bw + strip / 2, second + h / 2), look.menuStrip);
        QCOMPARE(image.pixelColor(image.width() - bw - 2, second + 1), look.menuBackground);
        // the separator line in its colour, right of the strip
        const QRect separator = menu.actionGeometry(menu.actions().at(2));
        QCOMPARE(separator.height(), SkinStyle::separatorHeight(engine->theme()->menu()));
        bool line = false;
        for (int y = separator.top(); y <= separator.bottom(); ++y)
            line = line || image.pixelColor(separator.center().x(), y) == look.menuSeparator;
        QVERIFY(line);
        QCOMPARE(image.pixelColor(bw + 1, separator.center().y()), look.menuStrip);
        // the text in the item's colour: dark on light, light on dark
        int text = 0;
        for (int x = bw + strip; x < image.width() - bw; ++x)
            for (int y = second; y < second + h; ++y)
                text += image.pixelColor(x, y) == look.menuText;
        QVERIFY(text > 0);
    };
    check(a);
    menu.hide();

    // a new skin: the menu shows it the next time it opens
    engine->setFileReader([&](const std::string&) { return result(Status::Loaded, &b); });
    QSignalSpy applied(engine.get(), &TSkinEngine::skinApplied);
    engine->setSkinFile(QStringLiteral("skins/b.skn"));
    QVERIFY(applied.wait(2000));
    menu.popup(QPoint(100, 100));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    menu.setActiveAction(first);
    check(b);
}

void TestSkinEngine::menusOfAnEngineWithoutSkinKeepTheirLook()
{
    auto engine = makeEngine(QByteArray());
    QMenu menu;
    menu.addAction(QStringLiteral("x"));
    menu.popup(QPoint(10, 10));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    const QImage image = menu.grab().toImage();
    QVERIFY(image.pixelColor(0, 0) != lookA().menuBorder);
    QVERIFY(menu.actionGeometry(menu.actions().first()).height() != lookA().menuItemHeight);
}

// The program's items whose image is their state are checked for a screen reader; the skin
// draws the image alone, so the check adds nothing to what the eye sees.
void TestSkinEngine::checkedItemsWithAnImageShowOnlyTheImage()
{
    auto engine = makeEngine(skinFile(lookA()));
    QMenu menu;
    const QIcon mark = solidIcon(QColor(255, 0, 128));
    QAction* checked = menu.addAction(mark, QStringLiteral("窗体前端显示"));
    checked->setCheckable(true);
    checked->setChecked(true);
    QAction* plain = menu.addAction(mark, QStringLiteral("窗体前端显示"));
    QAction* blank = menu.addAction(solidIcon(Qt::transparent), QStringLiteral("极速快车"));
    blank->setCheckable(true); // off, with the blank image of an item that is off
    QAction* blankPlain = menu.addAction(solidIcon(Qt::transparent), QStringLiteral("极速快车"));
    menu.popup(QPoint(100, 100));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    const QImage image = menu.grab().toImage();
    const auto item = [&](QAction* action) { return image.copy(menu.actionGeometry(action)); };
    QCOMPARE(item(checked), item(plain));
    QCOMPARE(item(blank), item(blankPlain));
    QVERIFY(item(checked) != item(blank));
}

QTEST_MAIN(TestSkinEngine)
#include "tst_skinengine.moc"
