// The program speaks Chinese in an English session: Qt's own texts, the default locale, and the
// browser engine's language, its context menu and its own pages.
#include "Application.h"
#include "EngineStart.h"

#include <QMessageBox>
#include <QPushButton>
#include <QWebEnginePage>
#include <QtTest>

namespace {

// What a script evaluates to in the page.
QVariant evaluate(QWebEnginePage& page, const QString& script)
{
    QVariant result;
    bool answered = false;
    page.runJavaScript(script, [&](const QVariant& v) {
        result = v;
        answered = true;
    });
    return QTest::qWaitFor([&] { return answered; }, 30000) ? result : QVariant();
}

QString plainText(QWebEnginePage& page)
{
    QString text;
    bool answered = false;
    page.toPlainText([&](const QString& t) {
        text = t;
        answered = true;
    });
    return QTest::qWaitFor([&] { return answered; }, 30000) ? text : QString();
}

bool hasChinese(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    return false;
}

} // namespace

class tst_locale : public QObject {
    Q_OBJECT
private slots:
    void qtTextsAndLocaleAreChinese()
    {
        QCOMPARE(QLocale().name(), QStringLiteral("zh_CN"));
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("是(&Y)"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
    }

    void browserEngineIsChinese()
    {
        QWebEnginePage page;
        QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
        page.setHtml(QStringLiteral("<html><body>x</body></html>"));
        QVERIFY(loaded.wait(30000));
        // what pages see, and so what the portal is asked for
        QCOMPARE(evaluate(page, QStringLiteral("navigator.language")).toString(), QStringLiteral("zh-CN"));
        // the context menu's texts
        QCOMPARE(page.action(QWebEnginePage::Back)->text(), QStringLiteral("后退"));
        QCOMPARE(page.action(QWebEnginePage::Copy)->text(), QStringLiteral("复制"));

        // the engine's own page for an address that cannot be reached
        loaded.clear();
        page.load(QUrl(QStringLiteral("http://127.0.0.1:1/")));
        QVERIFY(loaded.wait(30000));
        QVERIFY(!loaded.first().first().toBool());
        QVERIFY(QTest::qWaitFor([&] { return hasChinese(plainText(page)); }, 30000));
    }
};

int main(int argc, char* argv[])
{
    // A user of this program in an English session still gets Chinese.
    qputenv("LANG", "en_US.UTF-8");
    qputenv("LC_ALL", "en_US.UTF-8");
    qputenv("LANGUAGE", "en_US:en");
    platform::Application::initialize(QStringLiteral("maiduo-tv-test"));
    platform::Application app(argc, argv);
    platform::startEngine(app);
    tst_locale test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_locale.moc"
