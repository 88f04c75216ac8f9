// The drawing-ready skin: the frame's nine slices, its outline and the checks that refuse
// skins whose bitmaps do not fit their description.
#include "FixtureSkin.h"
#include "NineSlice.h"
#include "SkinTheme.h"

#include <QPainter>
#include <QtTest>

using Change = std::function<void(skin::SkinDescription&, std::map<std::string, skin::Bitmap>&)>;
Q_DECLARE_METATYPE(Change)

namespace {

QImage paintFrame(const SkinTheme& theme, QSize size, bool active)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    theme.paintFrame(painter, QRect(QPoint(), size), active);
    return image;
}

skin::SkinPtr withChanges(const Change& change)
{
    const SkinThemePtr base = themeOf(lookA());
    skin::SkinDescription d = base->skin()->description();
    std::map<std::string, skin::Bitmap> bitmaps;
    for (const char* name :
         {"frame.bmp", "frame_inactive.bmp", "close.bmp", "max.bmp", "restore.bmp", "min.bmp", "button.bmp"})
        bitmaps[name] = *base->skin()->bitmap(name);
    change(d, bitmaps);
    return std::make_shared<const skin::Skin>(d, bitmaps);
}

} // namespace

class TestSkinTheme : public QObject {
    Q_OBJECT
private slots:
    void frameMarginsComeFromTheDescription();
    void frameSlicesKeepTheirEndsAndStretchTheMiddle();
    void inactiveFrameDrawsItsOwnPicture();
    void maskCutsTheTransparentCorners();
    void opaqueBordersNeedNoMask();
    void tiledMiddleRepeatsThePicture();
    void nineSliceSmallerThanItsEnds();
    void refusesBitmapsThatDoNotFit_data();
    void refusesBitmapsThatDoNotFit();
    void missingOptionalButtonsAreAbsent();
};

void TestSkinTheme::frameMarginsComeFromTheDescription()
{
    QCOMPARE(themeOf(lookA())->frameMargins(), QMargins(3, 20, 5, 4));
    QCOMPARE(themeOf(lookB())->frameMargins(), QMargins(6, 26, 6, 8));
}

void TestSkinTheme::frameSlicesKeepTheirEndsAndStretchTheMiddle()
{
    const FixtureLook look = lookA();
    const SkinThemePtr theme = themeOf(look);
    const QImage image = paintFrame(*theme, QSize(300, 200), true);
    // title row: 10 fixed columns, a stretched middle, 12 fixed columns
    QCOMPARE(image.pixelColor(5, 10), look.titleLeftColor);
    QCOMPARE(image.pixelColor(9, 10), look.titleLeftColor);
    QCOMPARE(image.pixelColor(10, 10), look.titleMiddle);
    QCOMPARE(image.pixelColor(287, 10), look.titleMiddle);
    QCOMPARE(image.pixelColor(288, 10), look.titleRightColor);
    QCOMPARE(image.pixelColor(299, 19), look.titleRightColor);
    // side borders stretch down to the bottom border
    QCOMPARE(image.pixelColor(0, 20), look.leftBorder);
    QCOMPARE(image.pixelColor(2, 195), look.leftBorder);
    QCOMPARE(image.pixelColor(295, 100), look.rightBorder);
    QCOMPARE(image.pixelColor(299, 195), look.rightBorder);
    QCOMPARE(image.pixelColor(150, 196), look.bottomBorder);
    QCOMPARE(image.pixelColor(299, 199), look.bottomBorder);
    // the transparent colour is see-through
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(299, 0)), 0);
}

void TestSkinTheme::inactiveFrameDrawsItsOwnPicture()
{
    const FixtureLook look = lookA();
    const QImage image = paintFrame(*themeOf(look), QSize(200, 100), false);
    QCOMPARE(image.pixelColor(100, 10), look.inactiveTitleMiddle);
    QCOMPARE(image.pixelColor(5, 10), look.titleLeftColor);
}

void TestSkinTheme::maskCutsTheTransparentCorners()
{
    const SkinThemePtr theme = themeOf(lookA());
    for (const QSize size : {QSize(300, 200), QSize(61, 45), QSize(1000, 700)}) {
        const QRegion mask = theme->frameMask(size);
        const int r = size.width() - 1;
        const int b = size.height() - 1;
        QVERIFY(!mask.contains(QPoint(0, 0)));
        QVERIFY(!mask.contains(QPoint(1, 0)));
        QVERIFY(!mask.contains(QPoint(0, 1)));
        QVERIFY(!mask.contains(QPoint(r, 0)));
        QVERIFY(!mask.contains(QPoint(r, 1)));
        QVERIFY(mask.contains(QPoint(1, 1)));
        QVERIFY(mask.contains(QPoint(2, 0)));
        QVERIFY(mask.contains(QPoint(r - 1, 1)));
        QVERIFY(mask.contains(QPoint(0, b)));
        QVERIFY(mask.contains(QPoint(r, b)));
        QVERIFY(mask.contains(QPoint(size.width() / 2, size.height() / 2)));
        QCOMPARE(mask.boundingRect(), QRect(QPoint(), size));
    }
}

void TestSkinTheme::opaqueBordersNeedNoMask()
{
    // look B has no transparent pixels in its borders, only in the unused middle
    QVERIFY(themeOf(lookB())->frameMask(QSize(300, 200)).isEmpty());
}

void TestSkinTheme::tiledMiddleRepeatsThePicture()
{
    // a 4-pixel picture with a 1-pixel fixed end on each side: the middle is two columns
    QImage source(4, 1, QImage::Format_ARGB32);
    const QRgb colors[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};
    for (int x = 0; x < 4; ++x)
        source.setPixel(x, 0, colors[x]);
    const QPixmap pixmap = QPixmap::fromImage(source);
    const NineSlice::Row row{1, 1, 1};
    for (bool tile : {false, true}) {
        const NineSlice slice(pixmap, source.rect(), row, NineSlice::Row{0, 1, 1}, NineSlice::Row{0, 1, 1}, tile);
        QImage target(10, 1, QImage::Format_ARGB32);
        target.fill(Qt::black);
        QPainter painter(&target);
        slice.draw(painter, target.rect());
        painter.end();
        QCOMPARE(target.pixel(0, 0), colors[0]);
        QCOMPARE(target.pixel(9, 0), colors[3]);
        if (tile) {
            for (int x = 1; x < 9; ++x)
                QCOMPARE(target.pixel(x, 0), colors[1 + (x - 1) % 2]);
        } else {
            QCOMPARE(target.pixel(1, 0), colors[1]);
            QCOMPARE(target.pixel(4, 0), colors[1]);
            QCOMPARE(target.pixel(5, 0), colors[2]);
            QCOMPARE(target.pixel(8, 0), colors[2]);
        }
    }
}

void TestSkinTheme::nineSliceSmallerThanItsEnds()
{
    // A window narrower than the title's fixed ends still gets a whole frame, shared out.
    const SkinThemePtr theme = themeOf(lookA());
    const QImage image = paintFrame(*theme, QSize(8, 10), true);
    QCOMPARE(image.pixelColor(2, 1), lookA().titleLeftColor);
    QCOMPARE(image.pixelColor(7, 3), lookA().titleRightColor);
    QVERIFY(theme->frameMask(QSize(1, 1)).boundingRect().width() <= 1);
}

void TestSkinTheme::refusesBitmapsThatDoNotFit_data()
{
    QTest::addColumn<Change>("change");
    QTest::newRow("frame narrower than its title ends") << Change([](auto& d, auto&) { d.frame.titleLeft = 40; });
    QTest::newRow("frame lower than title and bottom") << Change([](auto& d, auto&) { d.frame.bottom = 20; });
    QTest::newRow("frame bitmap missing") << Change([](auto&, auto& b) { b.erase("frame.bmp"); });
    QTest::newRow("close button missing") << Change([](auto&, auto& b) { b.erase("close.bmp"); });
    const skin::Bitmap narrowClose{2, 2, std::vector<std::uint32_t>(4, 0xFF000000)};
    QTest::newRow("close strip narrower than three states")
        << Change([narrowClose](auto&, auto& b) { b["close.bmp"] = narrowClose; });
    QTest::newRow("push button margin fills its cell") << Change([](auto& d, auto&) { d.pushButton.margin = 5; });
    QTest::newRow("push button strip missing") << Change([](auto&, auto& b) { b.erase("button.bmp"); });
}

void TestSkinTheme::refusesBitmapsThatDoNotFit()
{
    QFETCH(Change, change);
    QString error;
    QVERIFY(!SkinTheme::fromSkin(withChanges(change), &error));
    QVERIFY(!error.isEmpty());
}

void TestSkinTheme::missingOptionalButtonsAreAbsent()
{
    const skin::SkinPtr skin = withChanges([](auto& d, auto&) {
        d.maximizeButton.reset();
        d.restoreButton.reset();
        d.minimizeButton.reset();
    });
    const SkinThemePtr theme = SkinTheme::fromSkin(skin);
    QVERIFY(theme);
    using Kind = SkinTheme::CaptionButtonKind;
    QVERIFY(theme->captionButton(Kind::Close));
    QVERIFY(!theme->captionButton(Kind::Maximize));
    QVERIFY(!theme->captionButton(Kind::Restore));
    QVERIFY(!theme->captionButton(Kind::Minimize));
}

QTEST_MAIN(TestSkinTheme)
#include "tst_skintheme.moc"
