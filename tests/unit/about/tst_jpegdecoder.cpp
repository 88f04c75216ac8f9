#include "JpegDecoder.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtTest>

using namespace platform;

namespace {

QByteArray encode(const QImage& image, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(95);
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(image))
        qFatal("cannot encode the test picture: %s", qPrintable(writer.errorString()));
    return bytes;
}

// Four coloured quadrants, so a decode that swaps channels or rows shows.
QImage quadrants(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            image.setPixel(x, y,
                           !right && !bottom  ? qRgb(220, 30, 30)
                           : right && !bottom ? qRgb(30, 200, 40)
                           : !right           ? qRgb(40, 50, 210)
                                              : qRgb(240, 240, 240));
        }
    return image;
}

bool near(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) < 24 && qAbs(qGreen(a) - qGreen(b)) < 24 && qAbs(qBlue(a) - qBlue(b)) < 24;
}

// Offset of the two-byte height that follows the first baseline or progressive frame marker.
int frameHeightOffset(const QByteArray& jpeg)
{
    for (int i = 0; i + 1 < jpeg.size(); ++i)
        if (uchar(jpeg[i]) == 0xFF && (uchar(jpeg[i + 1]) == 0xC0 || uchar(jpeg[i + 1]) == 0xC2))
            return i + 5;
    qFatal("no frame marker");
}

QByteArray withFrameSize(QByteArray jpeg, int width, int height)
{
    const int at = frameHeightOffset(jpeg);
    jpeg[at] = char(height >> 8);
    jpeg[at + 1] = char(height & 0xFF);
    jpeg[at + 2] = char(width >> 8);
    jpeg[at + 3] = char(width & 0xFF);
    return jpeg;
}

} // namespace

class TestJpegDecoder : public QObject {
    Q_OBJECT

private slots:
    void decodesColoursAndSize_data();
    void decodesColoursAndSize();
    void refusesDamagedPictures_data();
    void refusesDamagedPictures();
    void aboutPictureIsTheStripPicture();
};

void TestJpegDecoder::decodesColoursAndSize_data()
{
    QTest::addColumn<QByteArray>("jpeg");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("grey");
    QTest::newRow("baseline 166x312") << encode(quadrants(166, 312)) << QSize(166, 312) << false;
    QTest::newRow("progressive") << encode(quadrants(64, 48), true) << QSize(64, 48) << false;
    QTest::newRow("odd size") << encode(quadrants(17, 9)) << QSize(17, 9) << false;
    QTest::newRow("greyscale") << encode(quadrants(40, 40).convertToFormat(QImage::Format_Grayscale8)) << QSize(40, 40)
                               << true;
}

void TestJpegDecoder::decodesColoursAndSize()
{
    QFETCH(QByteArray, jpeg);
    QFETCH(QSize, size);
    QFETCH(bool, grey);
    const QImage image = JpegDecoder::decode(jpeg);
    QCOMPARE(image.size(), size);
    const QImage expected = grey ? quadrants(size.width(), size.height())
                                       .convertToFormat(QImage::Format_Grayscale8)
                                       .convertToFormat(QImage::Format_RGB32)
                                 : quadrants(size.width(), size.height());
    // One sample in the middle of each quadrant.
    for (const QPoint p :
         {QPoint(size.width() / 4, size.height() / 4), QPoint(3 * size.width() / 4, size.height() / 4),
          QPoint(size.width() / 4, 3 * size.height() / 4), QPoint(3 * size.width() / 4, 3 * size.height() / 4)})
        QVERIFY2(near(image.pixel(p), expected.pixel(p)), qPrintable(QStringLiteral("pixel %1,%2: %3 instead of %4")
                                                                         .arg(p.x())
                                                                         .arg(p.y())
                                                                         .arg(image.pixel(p), 0, 16)
                                                                         .arg(expected.pixel(p), 0, 16)));
}

void TestJpegDecoder::refusesDamagedPictures_data()
{
    const QByteArray good = encode(quadrants(166, 312));
    QTest::addColumn<QByteArray>("jpeg");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not a jpeg") << QByteArray("GIF89a this is something else entirely");
    QTest::newRow("start marker only") << good.left(2);
    QTest::newRow("cut inside the header") << good.left(100);
    QTest::newRow("cut after the frame header") << good.left(frameHeightOffset(good) + 20);
    QTest::newRow("cut in the middle of the scan") << good.left(good.size() / 2);
    QTest::newRow("end marker missing") << good.left(good.size() - 2);
    QTest::newRow("zero width") << withFrameSize(good, 0, 312);
    QTest::newRow("zero height") << withFrameSize(good, 166, 0);
    QTest::newRow("huge announced size") << withFrameSize(good, 65000, 65000);
    QByteArray garbled = good;
    for (qsizetype i = garbled.size() / 3; i < garbled.size() / 3 + 64; ++i)
        garbled[i] = char(0xFF);
    QTest::newRow("run of marker bytes in the scan") << garbled;
    QByteArray oneComponent = good;
    oneComponent[frameHeightOffset(good) + 4] = 2; // two components: no colour space for it
    QTest::newRow("two components") << oneComponent;
}

void TestJpegDecoder::refusesDamagedPictures()
{
    QFETCH(QByteArray, jpeg);
    QVERIFY(JpegDecoder::decode(jpeg).isNull());
}

void TestJpegDecoder::aboutPictureIsTheStripPicture()
{
    QFile file(QStringLiteral(":/about/about.jpg"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Baseline frame with three colour components.
    const qsizetype frame = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    QVERIFY(frame > 0);
    QCOMPARE(int(uchar(bytes[frame + 9])), 3);
    const QImage picture = JpegDecoder::decode(bytes);
    QCOMPARE(picture.size(), QSize(166, 312));
}

QTEST_GUILESS_MAIN(TestJpegDecoder)
#include "tst_jpegdecoder.moc"
