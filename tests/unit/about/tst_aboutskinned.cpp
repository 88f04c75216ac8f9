// The about window drawn by every shipped skin: the frame around it, the client area kept at
// its designed size, the picture strip at the client's corner, the button drawn by the skin
// and the texts readable on the skin's window colour.
#include "Application.h"
#include "EngineStart.h"
#include "TButton.h"
#include "TImage.h"
#include "TLabel.h"
#include "SkinnedWindow.h"
#include "TSkinEngine.h"
#include "lumoabout.h"

#include <QDir>
#include <QMessageBox>
#include <QPainter>
#include <QtTest>

using namespace platform;

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Share of the pixels in a rectangle that differ clearly from a colour.
double inkIn(const QImage& image, const QRect& rect, const QColor& background)
{
    int ink = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - background.red()) + qAbs(c.green() - background.green())
                    + qAbs(c.blue() - background.blue())
                > 90)
                ++ink;
        }
    return double(ink) / (rect.width() * rect.height());
}

} // namespace

class TestAboutSkinned : public QObject {
    Q_OBJECT
private slots:
    void eachSkinDrawsTheAboutWindow_data();
    void eachSkinDrawsTheAboutWindow();
    void closedWindowTakesALaterSkin();
};

void TestAboutSkinned::eachSkinDrawsTheAboutWindow_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("builtin") << QString();
    const QStringList skins = QDir(QStringLiteral(MAIDUO_SKINS_DIR)).entryList({"*.skn"}, QDir::Files, QDir::Name);
    for (const QString& name : skins)
        QTest::newRow(qPrintable(name)) << QStringLiteral(MAIDUO_SKINS_DIR "/") + name;
}

void TestAboutSkinned::eachSkinDrawsTheAboutWindow()
{
    QFETCH(QString, file);
    TSkinEngine engine;
    engine.setVersionMessageHook([](QMessageBox&) { QFAIL("a shipped skin is damaged"); });
    engine.setSkinStream(readAll(QStringLiteral(MAIDUO_BUILTIN_SKIN)));
    engine.setActive(true);
    QVERIFY(engine.skinning());
    if (!file.isEmpty()) {
        QSignalSpy applied(&engine, &TSkinEngine::skinApplied);
        engine.setSkinFile(file);
        QVERIFY(applied.wait(2000));
    }

    Tfrm_about about(nullptr);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    const QMargins m = engine.theme()->frameMargins();
    QVERIFY(m.top() > 0);
    QCOMPARE(about.clientArea()->geometry(), QRect(QPoint(m.left(), m.top()), QSize(497, 258)));
    QCOMPARE(about.size(), QSize(497 + m.left() + m.right(), 258 + m.top() + m.bottom()));
    QCOMPARE(about.Image1->geometry(), QRect(0, 0, 153, 258));
    QCOMPARE(about.btn_enter->geometry(), QRect(360, 216, 75, 25));
    QCOMPARE(QApplication::focusWidget(), about.btn_enter);

    const QImage window = about.grab().toImage();
    const QPoint client(m.left(), m.top());
    const QColor face = window.pixelColor(client + QPoint(470, 200));
    // Every line of text stands out from the window colour.
    for (const TLabel* label : about.findChildren<TLabel*>()) {
        const QRect line(client + label->pos(), QSize(label->width(), 15));
        QVERIFY2(inkIn(window, line, face) > 0.03, qPrintable(label->objectName()));
    }
    // The button is drawn, and its caption stands out from the button's face.
    const QRect button(client + QPoint(360, 216), QSize(75, 25));
    QVERIFY(inkIn(window, button, face) > 0.02);
    const QColor buttonFace = window.pixelColor(button.left() + 6, button.center().y());
    QVERIFY(inkIn(window, button.adjusted(20, 5, -20, -5), buttonFace) > 0.03);

    const QString shots = qEnvironmentVariable("MAIDUO_SKIN_SHOTS");
    if (!shots.isEmpty()) {
        QImage sheet(window.size() + QSize(20, 20), QImage::Format_RGB32);
        sheet.fill(QColor(90, 100, 110));
        QPainter painter(&sheet);
        const QRegion mask = about.mask();
        painter.setClipRegion(mask.isEmpty() ? QRegion(window.rect()).translated(10, 10) : mask.translated(10, 10));
        painter.drawImage(10, 10, window);
        painter.end();
        QDir().mkpath(shots);
        const QString name = file.isEmpty() ? QStringLiteral("builtin") : QFileInfo(file).baseName();
        QVERIFY(sheet.save(shots + QStringLiteral("/about-") + name + QStringLiteral(".png")));
    }
}

// A closed about window lives on, hidden and without a native window of its own: a later skin
// change still re-skins it, and shown again it wears that skin.
void TestAboutSkinned::closedWindowTakesALaterSkin()
{
    TSkinEngine engine;
    engine.setVersionMessageHook([](QMessageBox&) { QFAIL("a shipped skin is damaged"); });
    engine.setSkinStream(readAll(QStringLiteral(MAIDUO_BUILTIN_SKIN)));
    engine.setActive(true);
    const QMargins before = engine.theme()->frameMargins();

    Tfrm_about about(nullptr);
    QTimer::singleShot(0, &about, [&about] {
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        about.close();
    });
    about.showModal();
    QVERIFY(about.isHidden());
    QVERIFY(!about.windowHandle());

    QSignalSpy applied(&engine, &TSkinEngine::skinApplied);
    engine.setSkinFile(QStringLiteral(MAIDUO_SKINS_DIR "/水晶眩蓝.skn"));
    QVERIFY(applied.wait(2000));
    const QMargins m = engine.theme()->frameMargins();
    QVERIFY(m != before); // or the size below would not show the change
    QVERIFY(about.isHidden());
    QCOMPARE(SkinnedWindow::of(&about)->theme(), engine.theme());
    QCOMPARE(about.clientArea()->geometry(), QRect(QPoint(m.left(), m.top()), QSize(497, 258)));
    QCOMPARE(about.size(), QSize(497 + m.left() + m.right(), 258 + m.top() + m.bottom()));

    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QCOMPARE(about.grab().size(), about.size());
    QCOMPARE(about.clientArea()->geometry(), QRect(QPoint(m.left(), m.top()), QSize(497, 258)));
    QCOMPARE(about.Image1->geometry(), QRect(0, 0, 153, 258));
}

int main(int argc, char** argv)
{
    Application app(argc, argv);
    platform::startEngine(app);
    TestAboutSkinned test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_aboutskinned.moc"
