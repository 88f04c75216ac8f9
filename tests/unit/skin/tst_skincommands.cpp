// The tray menu's skin commands on the main window: the mark moves to the chosen item first,
// whatever the load then does; the file is "skins/<caption>.skn" against the current
// directory; each outcome reaches the program as it should (nothing, the error box, the
// version message, the new skin).
#include "AppTestMain.h"
#include "ErrorBoxCatcher.h"
#include "FixtureSkin.h"
#include "MenuItem.h"
#include "SkinnedWindow.h"
#include "TSkinEngine.h"
#include "lumomain.h"

#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>

namespace {

using Status = skin::SkinLoadResult::Status;

const char* const kCaptions[] = {"极速快车", "简约生活", "可爱苹果", "默认皮肤", "水晶眩蓝"};

std::vector<platform::MenuItem*> skinItems()
{
    return {frm_main->N12, frm_main->N13, frm_main->N14, frm_main->N15, frm_main->N16};
}

std::vector<int> marks()
{
    std::vector<int> result;
    for (platform::MenuItem* item : skinItems())
        result.push_back(item->imageIndex());
    return result;
}

} // namespace

class tst_skincommands : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void noSkinIsMarkedAtStart();
    void eachCommandMarksItsItemAndAsksForItsFile_data();
    void eachCommandMarksItsItemAndAsksForItsFile();
    void onlyTheLastChoiceStaysMarked();
    void outcomesAsTheProgramShowsThem();
    void filesAreFoundAgainstTheCurrentDirectory();

private:
    std::vector<std::string> asked_;
    std::vector<QString> versionMessages_;
};

void tst_skincommands::initTestCase()
{
    platform::Application::instance()->createForm(frm_main);
    QVERIFY(frm_main->SkinData);
    QCOMPARE(frm_main->SkinData->objectName(), QStringLiteral("SkinData"));
    QVERIFY(frm_main->SkinData->active());
    // This test program carries no built-in skin: the engine reads an empty one and stays
    // unskinned, silently.
    QVERIFY(!frm_main->SkinData->skinning());
    frm_main->SkinData->setVersionMessageHook(
        [this](QMessageBox& box) { versionMessages_.push_back(box.windowTitle()); });
}

void tst_skincommands::cleanup()
{
    QTRY_VERIFY(!frm_main->SkinData->applyPending()); // a loaded skin's delay runs out
    frm_main->SkinData->setFileReader({});
    asked_.clear();
    versionMessages_.clear();
}

void tst_skincommands::noSkinIsMarkedAtStart()
{
    QCOMPARE(marks(), std::vector<int>(5, 0));
}

void tst_skincommands::eachCommandMarksItsItemAndAsksForItsFile_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("status");
    const std::pair<const char*, Status> outcomes[] = {{"missing", Status::Missing},
                                                       {"cannot open", Status::CannotOpen},
                                                       {"damaged", Status::Damaged},
                                                       {"loaded", Status::Loaded}};
    for (int i = 0; i < 5; ++i)
        for (const auto& [name, status] : outcomes)
            QTest::addRow("%s %s", kCaptions[i], name) << i << int(status);
}

void tst_skincommands::eachCommandMarksItsItemAndAsksForItsFile()
{
    QFETCH(int, index);
    QFETCH(int, status);
    // the other items, and the keep-on-top item, as a previous choice left them
    for (platform::MenuItem* item : skinItems())
        item->setImageIndex(1);
    frm_main->N1->setImageIndex(1);
    std::vector<int> marksWhileLoading;
    frm_main->SkinData->setFileReader([&](const std::string& path) {
        asked_.push_back(path);
        marksWhileLoading = marks();
        skin::SkinLoadResult r;
        r.status = Status(status);
        r.message = "Cannot open file \"/x\". Permission denied";
        if (r.status == Status::Loaded)
            r.skin = themeOf(lookA())->skin();
        return r;
    });
    ErrorBoxCatcher errors;
    skinItems()[std::size_t(index)]->click();

    std::vector<int> expected(5, 0);
    expected[std::size_t(index)] = 1;
    QCOMPARE(marksWhileLoading, expected); // the mark moved before the file was read
    QCOMPARE(marks(), expected);
    QCOMPARE(frm_main->N1->imageIndex(), 1);
    QCOMPARE(asked_, std::vector<std::string>{std::string("skins/") + kCaptions[index] + ".skn"});
    QCOMPARE(errors.boxes.size(), std::size_t(status == int(Status::CannotOpen)));
    QCOMPARE(versionMessages_.size(), std::size_t(status == int(Status::Damaged)));
    frm_main->N1->setImageIndex(0);
}

void tst_skincommands::onlyTheLastChoiceStaysMarked()
{
    frm_main->SkinData->setFileReader([](const std::string&) { return skin::SkinLoadResult(); });
    frm_main->N16->click();
    frm_main->N13->click();
    QCOMPARE(marks(), (std::vector<int>{0, 1, 0, 0, 0}));
}

void tst_skincommands::outcomesAsTheProgramShowsThem()
{
    // cannot open: the application's error box with the message and its full stop
    frm_main->SkinData->setFileReader([](const std::string&) {
        skin::SkinLoadResult r;
        r.status = Status::CannotOpen;
        r.message = "Cannot open file \"/opt/maiduo/skins/水晶眩蓝.skn\". Permission denied";
        return r;
    });
    ErrorBoxCatcher errors;
    frm_main->N16->click();
    QCOMPARE(errors.boxes.size(), std::size_t(1));
    QCOMPARE(errors.boxes[0].caption, QStringLiteral("麦朵网络电视"));
    QCOMPARE(errors.boxes[0].text,
             QStringLiteral("Cannot open file \"/opt/maiduo/skins/水晶眩蓝.skn\". Permission denied."));
    QCOMPARE(errors.boxes[0].icon, QMessageBox::Critical);

    // damaged: the version message, captioned with the application's title
    frm_main->SkinData->setFileReader([](const std::string&) {
        skin::SkinLoadResult r;
        r.status = Status::Damaged;
        return r;
    });
    frm_main->N12->click();
    QCOMPARE(versionMessages_, std::vector<QString>{QStringLiteral("麦朵网络电视")});
    QCOMPARE(errors.boxes.size(), std::size_t(1));
    QCOMPARE(frm_main->N12->imageIndex(), 1);
}

void tst_skincommands::filesAreFoundAgainstTheCurrentDirectory()
{
    // the real reader: a skins folder in the current directory holds one file, 可爱苹果
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("skins")));
    QFile file(dir.filePath(QStringLiteral("skins/可爱苹果.skn")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(skinFile(lookA()));
    file.close();
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    ErrorBoxCatcher errors;
    QSignalSpy applied(frm_main->SkinData, &TSkinEngine::skinApplied);
    const auto items = skinItems();
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i]->click(); // only 可爱苹果, the third, exists: from there on a skin is waiting
        QCOMPARE(frm_main->SkinData->applyPending(), i >= 2);
    }
    QVERIFY(errors.boxes.empty());
    QVERIFY(versionMessages_.empty());
    QVERIFY(frm_main->SkinData->applyPending()); // found and read
    QVERIFY(QDir::setCurrent(before));
    // without a built-in skin nothing is ever skinned, not even by a skin file that loads
    QVERIFY(!applied.wait(TSkinEngine::kApplyDelayMs + 200));
    QVERIFY(!frm_main->SkinData->skinning());
    QVERIFY(!SkinnedWindow::of(frm_main));
    QCOMPARE(marks(), (std::vector<int>{0, 0, 0, 0, 1}));
    QCOMPARE(frm_main->SkinData->skinFile(), QStringLiteral("skins/水晶眩蓝.skn"));
}

MAIDUO_APP_TEST_MAIN(tst_skincommands)
#include "tst_skincommands.moc"
