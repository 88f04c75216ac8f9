// A page's alert, confirm and prompt, and a server's login: the program's own dialog in Chinese
// with the application's title and a first line naming who asks, run by the program's modal
// loop (not Qt-modal, so the tray stays live).
#include "AppTestMain.h"
#include "Form.h"
#include "PageDialog.h"

#include <QLineEdit>
#include <QPushButton>

using platform::PageDialog;

class tst_pagedialog : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { PageDialog::setHook({}); }

    void answers_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("how"); // ok, cancel, escape, close
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("value");
        QTest::newRow("alert, 确定") << int(PageDialog::Kind::Message) << "ok" << true << QString();
        QTest::newRow("alert, closed") << int(PageDialog::Kind::Message) << "close" << false << QString();
        QTest::newRow("confirm, 确定") << int(PageDialog::Kind::Confirm) << "ok" << true << QString();
        QTest::newRow("confirm, 取消") << int(PageDialog::Kind::Confirm) << "cancel" << false << QString();
        QTest::newRow("confirm, Escape") << int(PageDialog::Kind::Confirm) << "escape" << false << QString();
        QTest::newRow("confirm, closed") << int(PageDialog::Kind::Confirm) << "close" << false << QString();
        QTest::newRow("prompt, typed and 确定") << int(PageDialog::Kind::Prompt) << "ok" << true << "观众甲";
        QTest::newRow("prompt, Return") << int(PageDialog::Kind::Prompt) << "return" << true << "观众甲";
        QTest::newRow("prompt, 取消") << int(PageDialog::Kind::Prompt) << "cancel" << false << QString();
        QTest::newRow("login, typed and 登录") << int(PageDialog::Kind::Login) << "ok" << true << "观众甲";
        QTest::newRow("login, 取消") << int(PageDialog::Kind::Login) << "cancel" << false << QString();
    }
    void answers()
    {
        QFETCH(int, kind);
        QFETCH(QString, how);
        QFETCH(bool, accepted);
        QFETCH(QString, value);

        platform::Form window; // a window of the program: disabled while the dialog is up
        window.show();
        struct Seen {
            QString title, asker, ok, cancel;
            bool windowEnabled = true;
            bool qtModal = true;
        } seen;
        PageDialog::setHook([&](PageDialog& d) {
            seen.title = d.windowTitle();
            seen.asker = d.asker();
            seen.ok = d.okButton()->text();
            seen.cancel = d.cancelButton() ? d.cancelButton()->text() : QString();
            seen.windowEnabled = window.isEnabled();
            seen.qtModal = QApplication::activeModalWidget() != nullptr;
            if (auto* edit = d.findChild<QLineEdit*>())
                edit->setText(QStringLiteral("观众甲"));
            d.setPassword(QStringLiteral("口令"));
            if (how == QLatin1String("ok"))
                d.okButton()->click();
            else if (how == QLatin1String("cancel"))
                d.cancelButton()->click();
            else if (how == QLatin1String("escape"))
                QTest::keyClick(&d, Qt::Key_Escape);
            else if (how == QLatin1String("return"))
                QTest::keyClick(d.findChild<QLineEdit*>(), Qt::Key_Return);
            else
                d.close();
        });

        bool result = false;
        QString answer;
        QString password;
        const QString asker = QStringLiteral("tv.example 显示：");
        switch (PageDialog::Kind(kind)) {
        case PageDialog::Kind::Message: {
            PageDialog dialog(PageDialog::Kind::Message, QStringLiteral("欢迎"));
            dialog.setAsker(asker);
            result = dialog.run();
            break;
        }
        case PageDialog::Kind::Confirm:
            result = PageDialog::confirm(asker, QStringLiteral("要切换频道吗？"));
            break;
        case PageDialog::Kind::Prompt:
            result = PageDialog::prompt(asker, QStringLiteral("您的名字："), QStringLiteral("观众"), &answer);
            break;
        case PageDialog::Kind::Login:
            result = PageDialog::login(asker, QStringLiteral("请登录"), &answer, &password);
            break;
        }

        const bool login = PageDialog::Kind(kind) == PageDialog::Kind::Login;
        QCOMPARE(result, accepted);
        QCOMPARE(answer, value);
        QCOMPARE(password, login && accepted ? QStringLiteral("口令") : QString());
        QCOMPARE(seen.title, QStringLiteral("麦朵网络电视"));
        QCOMPARE(seen.asker, asker);
        QCOMPARE(seen.ok, login ? QStringLiteral("登录") : QStringLiteral("确定"));
        QCOMPARE(seen.cancel, PageDialog::Kind(kind) == PageDialog::Kind::Message ? QString() : QStringLiteral("取消"));
        QVERIFY(!seen.windowEnabled);
        QVERIFY(!seen.qtModal);
        QVERIFY(window.isEnabled());
    }

    void promptShowsTheDefaultAndTheText()
    {
        QString text;
        QString asker;
        QString shown;
        PageDialog::setHook([&](PageDialog& d) {
            asker = d.asker();
            text = d.text();
            shown = d.value();
            d.okButton()->click();
        });
        QString answer;
        QVERIFY(PageDialog::prompt(QStringLiteral("<i>x</i>"), QStringLiteral("<b>名字</b>"), QStringLiteral("观众"),
                                   &answer));
        QCOMPARE(text, QStringLiteral("<b>名字</b>")); // a page's text, shown as it is
        QCOMPARE(asker, QStringLiteral("<i>x</i>"));
        QCOMPARE(shown, QStringLiteral("观众"));
        QCOMPARE(answer, QStringLiteral("观众"));
    }

    // A question a page can time (a download) answers no to a Return meant for the page; the
    // viewer's own choice of 保存 still says yes.
    void returnSaysNoWhereCancelIsPreferred_data()
    {
        QTest::addColumn<bool>("toOk");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("Return at once") << false << false;
        QTest::newRow("back to 保存, then Return") << true << true;
    }
    void returnSaysNoWhereCancelIsPreferred()
    {
        QFETCH(bool, toOk);
        QFETCH(bool, accepted);
        PageDialog::setHook([&](PageDialog& d) {
            // the dialog takes a Return for its default button; a focused button takes its own
            QTest::keyClick(toOk ? static_cast<QWidget*>(d.okButton()) : &d, Qt::Key_Return);
        });
        PageDialog dialog(PageDialog::Kind::Confirm, QStringLiteral("保存吗？"));
        dialog.setButtonTexts(QStringLiteral("保存"), QStringLiteral("取消"));
        dialog.preferCancel();
        QCOMPARE(dialog.run(), accepted);
    }

    // The program ends while a page waits for its answer: the dialog goes, the answer is no.
    void terminateWhileUp()
    {
        PageDialog::setHook([](PageDialog&) { platform::Application::instance()->terminate(); });
        QVERIFY(!PageDialog::confirm(QString(), QStringLiteral("？")));
    }
};

MAIDUO_APP_TEST_MAIN(tst_pagedialog)
#include "tst_pagedialog.moc"
