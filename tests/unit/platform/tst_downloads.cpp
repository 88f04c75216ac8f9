// What a page downloads: names made safe, files the desktop would run named as such, a
// download the viewer did not click for asked about first (one question at a time), and one
// that breaks off said and cleaned up. The downloads come from a small local server.
#include "AppTestMain.h"
#include "DownloadSaver.h"
#include "PageDialog.h"
#include "ViewerGesture.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>

using platform::DownloadSaver;
using platform::PageDialog;

namespace {

// Answers GET /<name> with an attachment of that (percent-encoded) name and kBody, or, under
// /broken/, with a Content-Length far past what it sends before it closes the connection.
class FileServer : public QTcpServer {
public:
    // Used for what the server sends and for the size check on the saved file. In the question it
    // reads as 2.9 KB, since 3000 / 1024 is about 2.93.
    static constexpr int kBodySize = 3000;

    FileServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Several connections can be waiting when the signal comes, so the queue is emptied
            // each time. The socket is also the context of the inner connection, which therefore
            // ends with it.
            while (QTcpSocket* socket = nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [socket] { answer(socket); });
        });
        // No port is given, so the system picks a free one and test runs side by side do not
        // collide. url() has to read it back from serverPort().
        listen(QHostAddress::LocalHost);
    }
    QUrl url(const QString& name) const
    {
        // Slashes are left unencoded so that "broken/guide.txt" keeps its folder part, which
        // answer() looks for. Characters such as a colon or line break travel encoded.
        return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(serverPort())
                    + QString::fromLatin1(QUrl::toPercentEncoding(name, "/")));
    }

private:
    static void answer(QTcpSocket* socket)
    {
        // A request can arrive in pieces, so the bytes are gathered per socket, and nothing is
        // answered until the blank line that ends the headers has come.
        QByteArray& seen = requests()[socket];
        seen += socket->readAll();
        if (!seen.contains("\r\n\r\n"))
            return;
        // The second word of "GET /guide.txt HTTP/1.1" is the path. It must be taken out before
        // the next line, which removes the entry that seen refers to.
        const QByteArray path = seen.split(' ').value(1);
        requests().remove(socket);
        const bool broken = path.startsWith("/broken/");
        // Still percent-encoded, which is the form the filename* parameter in the header below
        // expects, so it is not decoded here.
        const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
        const QByteArray body(kBodySize, 'x');
        // For a broken download the header promises 100 * 3000 = 300000 bytes and the body stops
        // at 3000, so the engine sees the connection close too early.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: "
                      + QByteArray::number(broken ? 100 * kBodySize : kBodySize)
                      + "\r\nContent-Disposition: attachment; filename*=UTF-8''" + name
                      + "\r\nConnection: close\r\n\r\n" + body);
        // Closes only after the waiting bytes are written, so the body still goes out whole. The
        // socket deletes itself once the connection has ended.
        socket->disconnectFromHost();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
    static QHash<QTcpSocket*, QByteArray>& requests()
    {
        static QHash<QTcpSocket*, QByteArray> instance;
        return instance;
    }
};

// Copies of the texts of one question. The dialog is gone by the time the test compares them, so a
// reference to it would not do.
struct Asked {
    QString asker, text, ok, cancel;
};

} // namespace

// Tests DownloadSaver first through its static text functions, then with downloads that a real
// page fetches from the local server. One saver serves the whole run, attached to the profile in
// initTestCase(). The live tests install a dialog hook that answers in the viewer's place, note a
// gesture if the download is to count as clicked, start it, and wait for the closing message.
// cleanup() clears the hook, the gesture and the download folder, so each row starts alike.
class tst_downloads : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The download folder of a home of the test's own (XDG_DOWNLOAD_DIR is read from it).
        QVERIFY(home_.isValid());
        // Set before anything asks for the download folder, so that the tests write to, and
        // cleanup() deletes, a folder inside the temporary home and not the user's own. The
        // comparison after it stops the run if that did not take effect.
        qputenv("HOME", home_.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home_.path() + QStringLiteral("/.config")).toUtf8());
        QCOMPARE(DownloadSaver::folder(), home_.path() + QStringLiteral("/Downloads"));
        QVERIFY(server_.isListening());
        saver_ = new DownloadSaver(&profile_);
        // Connected after the saver was made, so for a download that is asked about this count
        // goes up only after the saver has finished with it. oneQuestionAtATime() relies on that
        // order.
        connect(&profile_, &QWebEngineProfile::downloadRequested, this, [this] { ++requested_; });
    }
    void cleanup()
    {
        // The hooks capture locals of the test by reference, and these are gone once it returns. A
        // late dialog would otherwise call into them.
        PageDialog::setHook({});
        // Uses up a gesture that the test noted and no download took, so that it does not make the
        // next row's download count as clicked.
        platform::ViewerGesture::take();
        QDir(DownloadSaver::folder()).removeRecursively();
    }

    void cleanName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("clean");
        const QString rlo = QString(QChar(0x202e));
        QTest::newRow("plain") << "节目指南.txt"
                               << "节目指南.txt";
        QTest::newRow("newline and tab") << "report\nfinal\t.txt"
                                         << "reportfinal.txt";
        // The override makes the rest of the name display backwards, so "report" and "txt.exe"
        // would be read as "reportexe.txt". With the mark removed the true extension shows.
        QTest::newRow("right-to-left override") << "report" + rlo + "txt.exe"
                                                << "reporttxt.exe";
        QTest::newRow("other direction marks")
            << QString::fromUtf8("a\u200eb\u200fc\u202ad\u2066e\u2069f\u061cg.txt") << "abcdefg.txt";
        QTest::newRow("zero width") << QString::fromUtf8("in\u200bvis\u2060ible\ufeff.txt") << "invisible.txt";
        QTest::newRow("line separator") << QString::fromUtf8("one\u2028two.txt") << "onetwo.txt";
        QTest::newRow("reserved") << "a:b*c?d\"e<f>g|h.txt"
                                  << "a_b_c_d_e_f_g_h.txt";
        // Slashes become underscores first, giving ".._.._.config_autostart_x.desktop", and then
        // the leading dots go. What is left is one plain name that is neither hidden nor able to
        // leave the folder.
        QTest::newRow("path") << "../../.config/autostart/x.desktop"
                              << "_.._.config_autostart_x.desktop";
        QTest::newRow("backslash path") << "..\\evil.bat"
                                        << "_evil.bat";
        QTest::newRow("dot file") << ".bashrc"
                                  << "bashrc";
        QTest::newRow("dots and spaces first") << " . .profile "
                                               << "profile";
        QTest::newRow("only dots") << ".."
                                   << "download";
        QTest::newRow("empty") << ""
                               << "download";
        // The fallback name has to be chosen after the cleaning, since this name is not empty
        // until its invisible characters are removed.
        QTest::newRow("only invisible") << "\n" + rlo + "\t"
                                        << "download";
        QTest::newRow("trimmed") << "  频道表.csv  "
                                 << "频道表.csv";
        QTest::newRow("inner dots kept") << "a..b.tar.gz"
                                         << "a..b.tar.gz";
        // 3 bytes a character: 100 of them do not fit; the extension does
        QTest::newRow("long, extension kept")
            << QString(100, QChar(0x8282)) + ".mp4" << QString(83, QChar(0x8282)) + ".mp4";
        // 4 bytes a character, cut between characters only
        const QString face = QString::fromUtf8("\U0001F600");
        // 63 characters of 4 bytes are 252 bytes; a 64th would make 256, over the limit of 255.
        // The last 3 bytes stay unused and no character is split.
        QTest::newRow("long, whole characters") << face.repeated(70) << face.repeated(63);
        // An ending this long is not kept as an extension but cut like the rest: 2 bytes for "a."
        // and 253 letters make 255.
        QTest::newRow("long extension is name") << "a." + QString(300, QLatin1Char('b')) << "a." + QString(253, 'b');
    }
    void cleanName()
    {
        QFETCH(QString, name);
        QFETCH(QString, clean);
        const QString cleaned = DownloadSaver::cleanName(name);
        QCOMPARE(cleaned, clean);
        // Counted in UTF-8 bytes and not characters, because that is how Linux file systems limit
        // a name.
        QVERIFY(cleaned.toUtf8().size() <= 255);
        // Cleaning a clean name must change nothing, so it does no harm if a name passes through
        // twice.
        QCOMPARE(DownloadSaver::cleanName(cleaned), cleaned);
    }

    // Only the last extension counts, without regard to case: "setup.EXE" is a program, "x.sh.txt"
    // is text, and "desktop" without a dot has no extension. An empty result means that the
    // desktop would not run the file.
    void runnableKind_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::newRow("launcher") << "tv.desktop"
                                  << "启动器";
        QTest::newRow("shell script") << "install.sh"
                                      << "shell 脚本";
        QTest::newRow("python") << "tool.py"
                                << "脚本";
        QTest::newRow("any case") << "Player.AppImage"
                                  << "程序";
        QTest::newRow("windows") << "setup.EXE"
                                 << "Windows 程序";
        QTest::newRow("package") << "maiduo.deb"
                                 << "安装包";
        QTest::newRow("text") << "guide.txt" << QString();
        QTest::newRow("no extension") << "desktop" << QString();
        QTest::newRow("extension inside") << "x.sh.txt" << QString();
    }
    void runnableKind()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QCOMPARE(DownloadSaver::runnableKind(name), kind);
    }

    // The asker is the host the file comes from, with its port if one is given; for a blob address
    // it is the origin inside it. A data address has no host, so the page's is used, or a general
    // wording if that is unknown too. The page gets its own line only when it differs from the
    // asker.
    void askerLine_data()
    {
        QTest::addColumn<QUrl>("download");
        QTest::addColumn<QUrl>("page");
        QTest::addColumn<QString>("asker");
        QTest::addColumn<QString>("pageLine");
        const QUrl tv(QStringLiteral("http://tv.maiduo.example/tv"));
        QTest::newRow("the page's own") << QUrl("http://tv.maiduo.example/guide.txt") << tv
                                        << "tv.maiduo.example 要下载文件：" << QString();
        QTest::newRow("another host") << QUrl("http://ads.example.net:8080/x") << tv
                                      << "ads.example.net:8080 要下载文件："
                                      << "所在页面：tv.maiduo.example";
        QTest::newRow("blob of another") << QUrl("blob:http://ads.example.net/1f2e") << tv
                                         << "ads.example.net 要下载文件："
                                         << "所在页面：tv.maiduo.example";
        QTest::newRow("data") << QUrl("data:text/plain,x") << tv << "tv.maiduo.example 要下载文件：" << QString();
        QTest::newRow("nothing known") << QUrl("data:text/plain,x") << QUrl() << "此页面要下载文件：" << QString();
    }
    void askerLine()
    {
        QFETCH(QUrl, download);
        QFETCH(QUrl, page);
        QFETCH(QString, asker);
        QFETCH(QString, pageLine);
        QCOMPARE(DownloadSaver::askerLine(download, page), asker);
        QCOMPARE(DownloadSaver::pageLine(download, page), pageLine);
    }

    // A click spares the viewer the question for a plain file, but not for one the desktop would
    // run: the clicked launcher and script are still asked about. An empty answer means that no
    // question is expected.
    void asksUnlessClicked_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("clicked");
        QTest::addColumn<QString>("answer"); // what the question is answered with, if asked
        QTest::addColumn<QString>("saved");  // the file's name in the folder; empty: none
        QTest::newRow("not clicked, 保存") << "guide.txt" << false << "ok"
                                           << "guide.txt";
        QTest::newRow("not clicked, 取消") << "guide.txt" << false << "cancel" << QString();
        QTest::newRow("not clicked, closed") << "guide.txt" << false << "close" << QString();
        QTest::newRow("clicked") << "guide.txt" << true << QString() << "guide.txt";
        QTest::newRow("clicked launcher, 保存") << "tv.desktop" << true << "ok"
                                                << "tv.desktop";
        QTest::newRow("clicked script, 取消") << "run.sh" << true << "cancel" << QString();
        QTest::newRow("hostile name") << QString::fromUtf8(".report\n\u202etxt.sh") << false << "ok"
                                      << "reporttxt.sh";
    }
    void asksUnlessClicked()
    {
        QFETCH(QString, name);
        QFETCH(bool, clicked);
        QFETCH(QString, answer);
        QFETCH(QString, saved);
        const bool asked = !answer.isEmpty();

        QList<Asked> questions;
        QStringList messages;
        // Runs for each dialog in place of the viewer. The closing message and the question arrive
        // through the same hook, so the kind must be checked first, or a message would be counted
        // as a question.
        PageDialog::setHook([&](PageDialog& d) {
            if (d.kind() == PageDialog::Kind::Message) {
                messages << d.text();
                return d.okButton()->click();
            }
            questions << Asked{d.asker(), d.text(), d.okButton()->text(), d.cancelButton()->text()};
            if (answer == QLatin1String("ok"))
                d.okButton()->click();
            else if (answer == QLatin1String("cancel"))
                d.cancelButton()->click();
            else
                d.close();
        });
        // Noted just before the download starts, as a real click would be. It serves a single
        // download.
        if (clicked)
            platform::ViewerGesture::note();
        page_.download(server_.url(name));

        const QString clean = DownloadSaver::cleanName(name);
        if (asked) {
            QTRY_COMPARE_WITH_TIMEOUT(questions.size(), 1, 30000);
            QCOMPARE(questions[0].asker, QStringLiteral("127.0.0.1:%1 要下载文件：").arg(server_.serverPort()));
            // Qt 6.4's engine tells the size only once the download is under way
            const QStringList lines = questions[0].text.split(QLatin1Char('\n'));
            QCOMPARE(lines.value(0), QStringLiteral("名称：") + clean);
            QVERIFY2(QStringList({"大小：2.9 KB", "大小：未知大小"}).contains(lines.value(1)),
                     qPrintable(lines.value(1)));
            // The remark that the file will not be made executable must appear exactly for the
            // runnable kinds, judged by the cleaned name and not the one the server sent.
            QCOMPARE(questions[0].text.contains(QStringLiteral("保存后不会被设为可执行")),
                     !DownloadSaver::runnableKind(clean).isEmpty());
            QCOMPARE(questions[0].ok, QStringLiteral("保存"));
            QCOMPARE(questions[0].cancel, QStringLiteral("取消"));
        }
        const QDir folder(DownloadSaver::folder());
        if (saved.isEmpty()) {
            QVERIFY(messages.isEmpty());
            QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), QStringList());
            // The engine may already have been fetching into the held folder while the question
            // was open. A refused download has to leave nothing there either, and that removal can
            // take a moment.
            QTRY_COMPARE_WITH_TIMEOUT(QDir(DownloadSaver::heldFolder()).entryList(QDir::Files), QStringList(), 30000);
            return;
        }
        // The message marks the end of the download, so the folder and the file's size may be
        // checked only after it.
        QTRY_COMPARE_WITH_TIMEOUT(messages, QStringList(DownloadSaver::message(folder.filePath(saved), true)), 30000);
        QCOMPARE(questions.size(), asked ? 1 : 0);
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), QStringList(saved));
        QFile file(folder.filePath(saved));
        QCOMPARE(file.size(), qint64(FileServer::kBodySize));
        const QFileDevice::Permissions exec =
            QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        // No execute bit for anyone, even for a launcher that was clicked and confirmed: saving a
        // file must not make it ready to run.
        QCOMPARE(file.permissions() & exec, QFileDevice::Permissions());
    }

    void oneQuestionAtATime()
    {
        // The page starts two more while the first is asked about (the engine's signal comes in
        // the question's loop): both are dropped, and told once in the log.
        int questions = 0;
        QStringList messages;
        PageDialog::setHook([&](PageDialog& d) {
            if (d.kind() == PageDialog::Kind::Message) {
                messages << d.text();
                return d.okButton()->click();
            }
            ++questions;
            // Read inside the hook, while the first download is not yet counted. The two started
            // here bring the count to before + 2, and waiting for that keeps the question open
            // until both have been dropped.
            const int before = requested_;
            page_.download(server_.url(QStringLiteral("second.txt")));
            page_.download(server_.url(QStringLiteral("third.txt")));
            // the first one's own count comes once its question is answered
            QTRY_COMPARE_WITH_TIMEOUT(requested_, before + 2, 30000);
            d.okButton()->click();
        });
        // Besides keeping the expected warning out of the output, this fails the test if it never
        // comes. The text names both downloads, so one warning for each would not match.
        QTest::ignoreMessage(QtWarningMsg, "dropped 2 downloads the page started while one was asked about");
        const int before = requested_;
        page_.download(server_.url(QStringLiteral("first.txt")));
        // The two dropped ones and then the first, whose count comes after its answer, make three.
        // The longer limit leaves room for the wait inside the hook.
        QTRY_COMPARE_WITH_TIMEOUT(requested_, before + 3, 60000);
        QCOMPARE(questions, 1);
        const QDir folder(DownloadSaver::folder());
        QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 1, 30000);
        QCOMPARE(folder.entryList(QDir::Files), QStringList(QStringLiteral("first.txt")));
    }

    void cleanedNameTakesNoOtherFile()
    {
        // "a:b.txt" is saved as "a_b.txt": one already there stays as it is.
        QDir().mkpath(DownloadSaver::folder());
        const QDir folder(DownloadSaver::folder());
        QFile there(folder.filePath(QStringLiteral("a_b.txt")));
        QVERIFY(there.open(QIODevice::WriteOnly));
        there.write("mine");
        there.close();
        QStringList messages;
        PageDialog::setHook([&](PageDialog& d) {
            messages << d.text();
            d.okButton()->click();
        });
        // With the click noted and a plain text file, no question is asked, so the only dialog the
        // hook meets is the closing message.
        platform::ViewerGesture::note();
        page_.download(server_.url(QStringLiteral("a:b.txt")));
        QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 1, 30000);
        // The free name must be looked for after cleaning. The server's "a:b.txt" is not taken,
        // but "a_b.txt" is, so the number goes in before the extension.
        QCOMPARE(messages[0], DownloadSaver::message(folder.filePath(QStringLiteral("a_b (1).txt")), true));
        QVERIFY(there.open(QIODevice::ReadOnly));
        QCOMPARE(there.readAll(), QByteArray("mine"));
    }

    void brokenOffIsSaidOnceAndRemoved()
    {
        QStringList messages;
        PageDialog::setHook([&](PageDialog& d) {
            messages << d.text();
            d.okButton()->click();
        });
        const QDir folder(DownloadSaver::folder());
        platform::ViewerGesture::note();
        page_.download(server_.url(QStringLiteral("broken/guide.txt")));
        QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 1, 30000);
        // The failure message names the path where the file would have been, although nothing
        // remains there.
        QCOMPARE(messages[0], DownloadSaver::message(folder.filePath(QStringLiteral("guide.txt")), false));
        // The partial file may be removed only after the message was shown, so this waits. Hidden
        // files are included, so a leftover under a dotted name would be found too.
        QTRY_COMPARE_WITH_TIMEOUT(folder.entryList(QDir::Files | QDir::Hidden), QStringList(), 30000);
        // a download after it is said as usual, and the broken one is not said again
        platform::ViewerGesture::note();
        page_.download(server_.url(QStringLiteral("next.txt")));
        // Exactly two messages in total: a repeated failure message would either be the second one
        // or push the count past two.
        QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 2, 30000);
        QCOMPARE(messages[1], DownloadSaver::message(folder.filePath(QStringLiteral("next.txt")), true));
    }

private:
    QTemporaryDir home_;
    FileServer server_;
    QWebEngineProfile profile_; // off the record
    // Declared after the profile and so destroyed before it, as Qt WebEngine requires of a page
    // that uses a profile of its own.
    QWebEnginePage page_{&profile_};
    DownloadSaver* saver_ = nullptr;
    // Downloads the profile has announced during the whole run. It is never set back, so tests
    // compare it with a value read beforehand.
    int requested_ = 0;
};

MAIDUO_APP_TEST_MAIN(tst_downloads)
#include "tst_downloads.moc"
