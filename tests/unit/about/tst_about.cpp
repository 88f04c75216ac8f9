#include "Application.h"
#include "EngineStart.h"
#include "PortalHosts.h"
#include "TButton.h"
#include "TImage.h"
#include "TLabel.h"
#include "Window.h"
#include "lumoabout.h"

#include <QAccessible>
#include <QFontDatabase>
#include <QtTest>

using namespace platform;

class TestAbout : public QObject {
    Q_OBJECT

private slots:
    void window();
    void labels_data();
    void labels();
    void button();
    void keys_data();
    void keys();
    void pictureStrip_data();
    void pictureStrip();
    void readByAScreenReader();
};

void TestAbout::window()
{
    Tfrm_about form(nullptr);
    QCOMPARE(form.objectName(), QStringLiteral("frm_about"));
    QCOMPARE(form.windowTitle(), QStringLiteral("关于我们"));
    // Centred on the virtual screen at its first show, wherever it was put before.
    form.move(5, 5);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.clientArea()->size(), QSize(497, 258));
    QCOMPARE(form.size(), QSize(497, 258)); // no frame of our own without a skin
    QCOMPARE(form.pos(),
             desktopCentre(QGuiApplication::primaryScreen()->virtualGeometry(), form.frameGeometry().size()));
    QCOMPARE(form.windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
}

void TestAbout::labels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");
    const QString host = QString::fromUtf8(portal::kMainHost);
    QTest::newRow("Label1") << "Label1" << QPoint(184, 24) << "RUDAVA网络电视(RUDAVA 2007) Build 2.12\n" << 2;
    QTest::newRow("Label2") << "Label2" << QPoint(192, 48) << "Copyright (C) 2007 麦朵网络 版权所有\n" << 2;
    QTest::newRow("Label3") << "Label3" << QPoint(179, 72) << "---------------------------------------" << 1;
    QTest::newRow("Label4") << "Label4" << QPoint(184, 96) << "官方网站：http://" + host << 1;
    QTest::newRow("Label5") << "Label5" << QPoint(184, 120) << "软件作者：林晓东 陈默" << 1;
    QTest::newRow("Label6") << "Label6" << QPoint(184, 144) << "界面设计：周小雨" << 1;
    QTest::newRow("Label7") << "Label7" << QPoint(184, 168) << "软件推广：王海峰" << 1;
    QTest::newRow("Label8") << "Label8" << QPoint(184, 192) << "形象设计：苏晓晴" << 1;
}

void TestAbout::labels()
{
    QFETCH(QString, name);
    QFETCH(QPoint, position);
    QFETCH(QString, text);
    QFETCH(int, lines);
    Tfrm_about form(nullptr);
    form.show();
    const TLabel* label = form.findChild<TLabel*>(name);
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->pos(), position);
    QCOMPARE(label->font().family(), QStringLiteral("宋体"));
    QCOMPARE(label->font().pixelSize(), 15);
    QVERIFY(!label->autoFillBackground());
    QVERIFY(!label->wordWrap());
    QCOMPARE(label->textFormat(), Qt::PlainText);
    // Sized to its text: every character shows, and a trailing line feed adds a line.
    const QFontMetrics metrics(label->font());
    QVERIFY(label->width() >= metrics.horizontalAdvance(text.trimmed()));
    QCOMPARE(label->height() / metrics.lineSpacing(), lines);
    QVERIFY2(label->geometry().right() < Tfrm_about::kClientWidth,
             qPrintable(QStringLiteral("right edge at %1").arg(label->geometry().right())));
    // Asked for with the Chinese character set: the font that draws the Latin letters is one
    // that also has the Chinese ones (the setup installs one), not a Latin-only default.
    QVERIFY(
        QFontDatabase::writingSystems(QFontInfo(label->font()).family()).contains(QFontDatabase::SimplifiedChinese));
}

void TestAbout::button()
{
    Tfrm_about form(nullptr);
    QCOMPARE(form.btn_enter->objectName(), QStringLiteral("btn_enter"));
    QCOMPARE(form.btn_enter->geometry(), QRect(360, 216, 75, 25));
    QCOMPARE(form.btn_enter->text(), QStringLiteral("确认"));
    QCOMPARE(form.btn_enter->font().family(), QStringLiteral("宋体"));
    QCOMPARE(form.btn_enter->font().pixelSize(), 16);
    QVERIFY(!form.btn_enter->isDefault());
    // The only control that takes the focus, so it has it when the window opens.
    const auto children = form.findChildren<QWidget*>();
    for (const QWidget* child : children)
        if (child != form.btn_enter)
            QCOMPARE(child->focusPolicy(), Qt::NoFocus);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget(), form.btn_enter);
}

void TestAbout::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("buttonFocused");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Enter on the button") << int(Qt::Key_Enter) << true << true;
    QTest::newRow("Return on the button") << int(Qt::Key_Return) << true << true;
    QTest::newRow("Space on the button") << int(Qt::Key_Space) << true << true;
    QTest::newRow("Escape on the button") << int(Qt::Key_Escape) << true << false;
    QTest::newRow("Return elsewhere") << int(Qt::Key_Return) << false << false;
    QTest::newRow("Space elsewhere") << int(Qt::Key_Space) << false << false;
    QTest::newRow("Escape elsewhere") << int(Qt::Key_Escape) << false << false;
}

void TestAbout::keys()
{
    QFETCH(int, key);
    QFETCH(bool, buttonFocused);
    QFETCH(bool, closes);
    Tfrm_about form(nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    if (!buttonFocused)
        form.btn_enter->clearFocus();
    QTest::keyClick(form.windowHandle(), Qt::Key(key));
    QCOMPARE(form.isVisible(), !closes);
}

void TestAbout::pictureStrip_data()
{
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QMargins>("frame");
    QTest::newRow("designed") << QSize(497, 258) << QMargins();
    QTest::newRow("larger") << QSize(900, 700) << QMargins();
    QTest::newRow("narrower than the strip") << QSize(100, 80) << QMargins();
    QTest::newRow("frame drawn inside") << QSize(497, 258) << QMargins(4, 30, 4, 4);
}

void TestAbout::pictureStrip()
{
    QFETCH(QSize, client);
    QFETCH(QMargins, frame);
    Tfrm_about form(nullptr);
    form.setContentsMargins(frame);
    form.setClientSize(client.width(), client.height());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QPoint origin(frame.left(), frame.top());
    QCOMPARE(QRect(form.Image1->mapTo(&form, QPoint()), form.Image1->size()),
             QRect(origin, QSize(153, client.height())));
    // The labels and the button keep their places in the client area.
    QCOMPARE(form.btn_enter->mapTo(&form, QPoint()), origin + QPoint(360, 216));
    QCOMPARE(form.Label8->mapTo(&form, QPoint()), origin + QPoint(184, 192));

    // The whole picture, stretched: compare the grabbed strip with the picture scaled alike.
    const QImage strip = form.Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage scaled = form.Image1->picture()
                              .scaled(153, client.height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_RGB32);
    QCOMPARE(strip.size(), scaled.size());
    for (const QPoint p : {QPoint(2, 2), QPoint(150, 2), QPoint(76, client.height() / 2),
                           QPoint(2, client.height() - 3), QPoint(150, client.height() - 3)}) {
        const QRgb a = strip.pixel(p), b = scaled.pixel(p);
        QVERIFY2(qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b)) < 40,
                 qPrintable(QStringLiteral("at %1,%2").arg(p.x()).arg(p.y())));
    }
}

// Opened from the main window's menu, the about window is a dialog; its text is its
// description, as a message box's is, so that a screen reader reads it as it opens.
void TestAbout::readByAScreenReader()
{
    Form owner;
    Tfrm_about about(&owner);
    QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(&about);
    QCOMPARE(dialog->role(), QAccessible::Dialog);
    QCOMPARE(dialog->text(QAccessible::Name), QStringLiteral("关于我们"));
    QCOMPARE(dialog->text(QAccessible::Description).split(QLatin1Char('\n')),
             QStringList({QStringLiteral("RUDAVA网络电视(RUDAVA 2007) Build 2.12"),
                          QStringLiteral("Copyright (C) 2007 麦朵网络 版权所有"),
                          QStringLiteral("官方网站：http://") + QLatin1String(portal::kMainHost),
                          QStringLiteral("软件作者：林晓东 陈默"), QStringLiteral("界面设计：周小雨"),
                          QStringLiteral("软件推广：王海峰"), QStringLiteral("形象设计：苏晓晴")}));
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(about.btn_enter);
    QCOMPARE(button->text(QAccessible::Name), QStringLiteral("确认"));
}

int main(int argc, char** argv)
{
    platform::Application app(argc, argv);
    platform::startEngine(app);
    app.setIcon(QIcon(QStringLiteral(":/icons/maiduo-tv.png")));
    TestAbout test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_about.moc"
