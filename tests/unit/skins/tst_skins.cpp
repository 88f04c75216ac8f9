// The shipped skins, read from their folders the way the program reads a skin's members.

#include "BmpDecoder.h"
#include "SkinDescriptionParser.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <cmath>

using skin::Bitmap;
using skin::Rgb;
using skin::SkinDescription;

namespace {

struct LoadedSkin {
    SkinDescription description;
    std::map<std::string, Bitmap> bitmaps;
};

QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Reads a skin folder as the program would read the same members from a skin file; fails the
// running test when anything is refused.
bool load(const QString& folder, LoadedSkin* out)
{
    const QByteArray text = readAll(folder + "/skin.ini");
    std::string error;
    std::vector<std::string> warnings;
    auto description =
        skin::SkinDescriptionParser::parse(std::string_view(text.constData(), text.size()), &error, &warnings);
    if (!description) {
        qWarning("%s: %s", qPrintable(folder), error.c_str());
        return false;
    }
    for (const std::string& w : warnings)
        qWarning("%s: key that means nothing to the engine: %s", qPrintable(folder), w.c_str());
    if (!warnings.empty())
        return false;
    out->description = *description;
    QDir dir(folder);
    for (const std::string& name : skin::SkinDescriptionParser::bitmapNames(*description)) {
        // member names compare in lower case
        QString file;
        for (const QString& entry : dir.entryList(QDir::Files))
            if (entry.toLower() == QString::fromStdString(name))
                file = dir.filePath(entry);
        const QByteArray data = readAll(file);
        auto bitmap = skin::BmpDecoder::decode(reinterpret_cast<const std::uint8_t*>(data.constData()),
                                               static_cast<std::size_t>(data.size()), &error);
        if (file.isEmpty() || !bitmap) {
            qWarning("%s: bitmap %s: %s", qPrintable(folder), name.c_str(), file.isEmpty() ? "missing" : error.c_str());
            return false;
        }
        out->bitmaps[name] = *bitmap;
    }
    if (!skin::SkinDescriptionParser::checkBitmaps(out->description, out->bitmaps, &error)) {
        qWarning("%s: %s", qPrintable(folder), error.c_str());
        return false;
    }
    return true;
}

double channel(unsigned v)
{
    const double c = v / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(Rgb c)
{
    return 0.2126 * channel((c >> 16) & 0xFF) + 0.7152 * channel((c >> 8) & 0xFF) + 0.0722 * channel(c & 0xFF);
}

// The contrast ratio of the web's accessibility guidelines, 1 to 21.
double contrast(Rgb a, Rgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool isKey(std::uint32_t pixel, Rgb key)
{
    return (pixel & 0xFFFFFF) == (key & 0xFFFFFF);
}

// Mean colour of a rectangle of a bitmap, leaving out the see-through pixels.
Rgb average(const Bitmap& b, QRect r, Rgb key)
{
    r &= QRect(0, 0, b.width, b.height);
    double sum[3] = {0, 0, 0};
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const std::uint32_t p = b.at(x, y);
            if (isKey(p, key))
                continue;
            sum[0] += (p >> 16) & 0xFF;
            sum[1] += (p >> 8) & 0xFF;
            sum[2] += p & 0xFF;
            ++n;
        }
    if (n == 0)
        return key;
    auto mean = [n](double s) { return static_cast<Rgb>(std::lround(s / n)); };
    return 0xFF000000u | (mean(sum[0]) << 16) | (mean(sum[1]) << 8) | mean(sum[2]);
}

// Mean per-channel difference between two states of a strip (see-through pixels count as the key).
double stateDifference(const Bitmap& strip, int states, int a, int b)
{
    const int w = strip.width / states;
    double diff = 0;
    for (int y = 0; y < strip.height; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = strip.at(a * w + x, y), q = strip.at(b * w + x, y);
            for (int shift : {0, 8, 16})
                diff += std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF));
        }
    return diff / (3.0 * w * strip.height);
}

// Whether edge looks like behind mixed with some of the key colour.
bool blendsKey(std::uint32_t edge, std::uint32_t behind, Rgb key)
{
    double p[3], k[3];
    for (int i = 0; i < 3; ++i) {
        const int shift = 16 - 8 * i;
        const double q = (behind >> shift) & 0xFF;
        p[i] = ((edge >> shift) & 0xFF) - q;
        k[i] = ((key >> shift) & 0xFF) - q;
    }
    const double kk = k[0] * k[0] + k[1] * k[1] + k[2] * k[2];
    if (kk < 1)
        return false;
    const double t = (p[0] * k[0] + p[1] * k[1] + p[2] * k[2]) / kk;
    double residual = 0;
    for (int i = 0; i < 3; ++i)
        residual += (p[i] - t * k[i]) * (p[i] - t * k[i]);
    return t > 0.12 && t < 0.95 && std::sqrt(residual) < 14;
}

const Bitmap& bitmap(const LoadedSkin& s, const std::string& name)
{
    return s.bitmaps.at(name);
}

} // namespace

class SkinsTest : public QObject {
    Q_OBJECT

private slots:
    void everySkinIsShipped();
    void readsAsTheProgramReadsIt_data() { skinRows(); }
    void readsAsTheProgramReadsIt();
    void textIsLegible_data() { skinRows(); }
    void textIsLegible();
    void statesAreToldApart_data() { skinRows(); }
    void statesAreToldApart();
    void outlineIsClean_data() { skinRows(); }
    void outlineIsClean();

private:
    static void skinRows();
    static QStringList folders();
};

QStringList SkinsTest::folders()
{
    return QDir(QStringLiteral(MAIDUO_SKINS_SRC)).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

void SkinsTest::skinRows()
{
    QTest::addColumn<QString>("folder");
    for (const QString& name : folders())
        QTest::newRow(name.toUtf8().constData()) << QDir(QStringLiteral(MAIDUO_SKINS_SRC)).filePath(name);
}

void SkinsTest::everySkinIsShipped()
{
    const QStringList expected = {QStringLiteral("builtin"),  QStringLiteral("极速快车"), QStringLiteral("简约生活"),
                                  QStringLiteral("可爱苹果"), QStringLiteral("默认皮肤"), QStringLiteral("水晶眩蓝")};
    for (const QString& name : expected)
        QVERIFY2(folders().contains(name), qPrintable(name));
}

void SkinsTest::readsAsTheProgramReadsIt()
{
    QFETCH(QString, folder);
    LoadedSkin s;
    QVERIFY(load(folder, &s));
    const SkinDescription& d = s.description;
    QVERIFY(!d.name.empty());
    // everything the engine draws is drawn by the skin, not left to defaults
    QVERIFY(d.frame.inactive != d.frame.active);
    QVERIFY(d.maximizeButton && d.minimizeButton && d.restoreButton);
    QVERIFY(d.restoreButton->image != d.maximizeButton->image);
}

void SkinsTest::textIsLegible()
{
    QFETCH(QString, folder);
    LoadedSkin s;
    QVERIFY(load(folder, &s));
    const SkinDescription& d = s.description;
    const Rgb key = d.transparentColor;

    struct Pair {
        const char* what;
        Rgb text, ground;
    };
    std::vector<Pair> pairs = {
        {"window text", d.windowTextColor, d.windowColor},
        {"menu text", d.menu.text, d.menu.background},
        {"selected menu text", d.menu.highlightText, d.menu.highlightBackground},
    };
    // the caption sits in the title row, centred on its middle, over the stretched part
    const auto& f = d.frame;
    const int centre = f.top / 2 + d.title.textOffset;
    for (bool active : {true, false}) {
        const Bitmap& frame = bitmap(s, active ? f.active : f.inactive);
        const int left = d.title.center ? f.titleLeft : d.title.textLeft;
        const QRect band(left, centre - d.title.fontSize / 2, frame.width - f.titleRight - left, d.title.fontSize);
        pairs.push_back({active ? "caption" : "inactive caption", active ? d.title.color : d.title.inactiveColor,
                         average(frame, band, key)});
    }
    // push button captions over the middle of each face
    const Bitmap& push = bitmap(s, d.pushButton.image);
    const int w = push.width / 4, m = d.pushButton.margin;
    auto face = [&](int state) { return average(push, QRect(state * w + m, m, w - 2 * m, push.height - 2 * m), key); };
    pairs.push_back({"button text", d.pushButton.textColor, face(0)});
    pairs.push_back({"hovered button text", d.pushButton.textColor, face(1)});
    pairs.push_back({"pressed button text", d.pushButton.pressedTextColor, face(2)});

    for (const Pair& p : pairs) {
        const double ratio = contrast(p.text, p.ground);
        qInfo("%-30s %06X on %06X: %5.2f", p.what, p.text & 0xFFFFFF, p.ground & 0xFFFFFF, ratio);
        QVERIFY2(ratio >= 4.5, p.what);
    }
    // the selected item stands out from the others
    QVERIFY(contrast(d.menu.highlightBackground, d.menu.background) >= 1.5);
    // the menu's black marks (check mark, hide bar) stay visible on the image column, also
    // when the selection covers it: 3:1, the guideline for graphics
    QVERIFY2(contrast(0xFF000000u, d.menu.imageStrip) >= 3.0, "black mark on the image strip");
    QVERIFY2(contrast(0xFF000000u, d.menu.highlightBackground) >= 3.0, "black mark on the selection");
}

void SkinsTest::statesAreToldApart()
{
    QFETCH(QString, folder);
    LoadedSkin s;
    QVERIFY(load(folder, &s));
    const SkinDescription& d = s.description;
    const double enough = 6.0; // mean difference per channel, of 255
    for (const auto* button : {&d.closeButton, &*d.maximizeButton, &*d.restoreButton, &*d.minimizeButton}) {
        const Bitmap& strip = bitmap(s, button->image);
        QVERIFY2(stateDifference(strip, 3, 0, 1) >= enough, button->image.c_str()); // normal / hover
        QVERIFY2(stateDifference(strip, 3, 1, 2) >= enough, button->image.c_str()); // hover / pressed
        QVERIFY2(stateDifference(strip, 3, 0, 2) >= enough, button->image.c_str()); // normal / pressed
    }
    const Bitmap& push = bitmap(s, d.pushButton.image);
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            QVERIFY2(stateDifference(push, 4, a, b) >= 3.0, qPrintable(QStringLiteral("states %1, %2").arg(a).arg(b)));
}

void SkinsTest::outlineIsClean()
{
    QFETCH(QString, folder);
    LoadedSkin s;
    QVERIFY(load(folder, &s));
    const SkinDescription& d = s.description;
    const Rgb key = d.transparentColor;
    // a blend of the key colour into an edge shows as a coloured fringe around the window:
    // an edge pixel must not lie between the key and the pixel behind it
    for (const auto& [name, b] : s.bitmaps) {
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x) {
                if (isKey(b.at(x, y), key))
                    continue;
                for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint out = QPoint(x, y) - step, in = QPoint(x, y) + step;
                    if (out.x() < 0 || out.y() < 0 || out.x() >= b.width || out.y() >= b.height || in.x() < 0
                        || in.y() < 0 || in.x() >= b.width || in.y() >= b.height)
                        continue;
                    if (!isKey(b.at(out.x(), out.y()), key) || isKey(b.at(in.x(), in.y()), key))
                        continue;
                    QVERIFY2(
                        !blendsKey(b.at(x, y), b.at(in.x(), in.y()), key),
                        qPrintable(
                            QStringLiteral("%1: fringe at %2,%3").arg(QString::fromStdString(name)).arg(x).arg(y)));
                }
            }
    }

    // the window keeps its outline when it loses focus
    const Bitmap& active = bitmap(s, d.frame.active);
    const Bitmap& inactive = bitmap(s, d.frame.inactive);
    QCOMPARE(inactive.width, active.width);
    QCOMPARE(inactive.height, active.height);
    for (std::size_t i = 0; i < active.pixels.size(); ++i)
        QCOMPARE(isKey(inactive.pixels[i], key), isKey(active.pixels[i], key));
    // the bottom corners' outline stays inside the bottom rows, so stretching the sides keeps it
    for (int y = d.frame.top; y < active.height - d.frame.bottom; ++y) {
        QVERIFY(!isKey(active.at(0, y), key));
        QVERIFY(!isKey(active.at(active.width - 1, y), key));
    }
}

QTEST_GUILESS_MAIN(SkinsTest)
#include "tst_skins.moc"
