// The skin engine's costs, offscreen: making a loaded skin ready for drawing, a whole skin
// switch of a main-window-sized window, the window's outline, one frame paint, one paint of a
// skinned window and one tray menu paint. Reports figures; never passes or fails on time.
#include "SkinLoader.h"
#include "SkinnedWindow.h"
#include "TSkinEngine.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

skin::SkinPtr load(const QString& path)
{
    const skin::SkinLoadResult result = skin::loadSkinFile(path.toStdString());
    if (result.status != skin::SkinLoadResult::Status::Loaded)
        qFatal("cannot load %s", qPrintable(path));
    return result.skin;
}

const skin::SkinPtr& builtIn()
{
    static const skin::SkinPtr skin = load(QStringLiteral(MAIDUO_BUILTIN_SKIN));
    return skin;
}

const skin::SkinPtr& crystal()
{
    static const skin::SkinPtr skin = load(QStringLiteral(MAIDUO_SKINS_DIR "/水晶眩蓝.skn"));
    return skin;
}

// A window like the main window: a panel over the whole client area.
std::unique_ptr<QWidget> mainLike()
{
    auto window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QFrame;
    panel->setProperty("skinRole", QStringLiteral("panel"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    layout->addWidget(panel);
    window->resize(760, 543);
    return window;
}

// Reading a skin file: unpacking, the description and the bitmaps (the engine's part of a
// skin command before the apply delay, with the next benchmark).
void ReadSkinFile(benchmark::State& state)
{
    const std::string path = MAIDUO_SKINS_DIR "/水晶眩蓝.skn";
    for ([[maybe_unused]] auto _ : state)
        benchmark::DoNotOptimize(skin::loadSkinFile(path));
}
BENCHMARK(ReadSkinFile)->Unit(benchmark::kMillisecond);

void ThemeFromLoadedSkin(benchmark::State& state)
{
    for ([[maybe_unused]] auto _ : state)
        benchmark::DoNotOptimize(SkinTheme::fromSkin(builtIn()));
}
BENCHMARK(ThemeFromLoadedSkin)->Unit(benchmark::kMicrosecond);

// What the windows do when the apply delay has run out: re-frame, re-colour, re-mask and
// paint, alternating between two skins.
void SkinSwitchOfTheMainWindow(benchmark::State& state)
{
    const SkinThemePtr themes[] = {SkinTheme::fromSkin(builtIn()), SkinTheme::fromSkin(crystal())};
    std::unique_ptr<QWidget> window = mainLike();
    window->show();
    auto* skinned = new SkinnedWindow(window.get());
    skinned->applyTheme(themes[0]);
    QPixmap target(window->size() + QSize(64, 64));
    int i = 0;
    for ([[maybe_unused]] auto _ : state) {
        skinned->applyTheme(themes[++i % 2]);
        QCoreApplication::processEvents();
        window->render(&target);
    }
}
BENCHMARK(SkinSwitchOfTheMainWindow)->Unit(benchmark::kMillisecond);

// A window like the about window: a picture strip, a few lines of text and a push button.
std::unique_ptr<QWidget> aboutLike()
{
    auto window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    for (int i = 0; i < 8; ++i)
        layout->addWidget(new QLabel(QStringLiteral("软件作者：林晓东 陈默 %1").arg(i)));
    layout->addWidget(new QPushButton(QStringLiteral("确认")));
    window->resize(450, 250);
    return window;
}

// The whole of a skin command but the apply delay, for the main window with one about window
// open: reading the skin file, making it ready, re-skinning both windows and painting them.
// Alternates between two skin files whose frames differ in size.
void SkinCommandForMainAndAboutWindows(benchmark::State& state)
{
    const std::string files[] = {MAIDUO_SKINS_DIR "/水晶眩蓝.skn", MAIDUO_SKINS_DIR "/极速快车.skn"};
    std::unique_ptr<QWidget> windows[] = {mainLike(), aboutLike()};
    SkinnedWindow* skinned[2];
    QPixmap targets[2];
    for (int w = 0; w < 2; ++w) {
        windows[w]->show();
        skinned[w] = new SkinnedWindow(windows[w].get());
        skinned[w]->applyTheme(SkinTheme::fromSkin(builtIn()));
        targets[w] = QPixmap(windows[w]->size() + QSize(64, 64));
    }
    int i = 0;
    for ([[maybe_unused]] auto _ : state) {
        const SkinThemePtr theme = SkinTheme::fromSkin(skin::loadSkinFile(files[++i % 2]).skin);
        for (int w = 0; w < 2; ++w)
            skinned[w]->applyTheme(theme);
        QCoreApplication::processEvents();
        for (int w = 0; w < 2; ++w)
            windows[w]->render(&targets[w]);
    }
}
BENCHMARK(SkinCommandForMainAndAboutWindows)->Unit(benchmark::kMillisecond);

void OutlineOfAWindow(benchmark::State& state)
{
    const SkinThemePtr theme = SkinTheme::fromSkin(crystal());
    const QSize size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for ([[maybe_unused]] auto _ : state)
        benchmark::DoNotOptimize(theme->frameMask(size));
}
BENCHMARK(OutlineOfAWindow)->Args({770, 578})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

void FramePaint(benchmark::State& state)
{
    const SkinThemePtr theme = SkinTheme::fromSkin(crystal());
    QImage image(770, 578, QImage::Format_ARGB32_Premultiplied);
    for ([[maybe_unused]] auto _ : state) {
        QPainter painter(&image);
        theme->paintFrame(painter, image.rect(), true);
    }
}
BENCHMARK(FramePaint)->Unit(benchmark::kMicrosecond);

// One paint of a skinned main-like window as it stands: the frame strips with the title's
// icon and caption, the caption buttons and the panel.
void SkinnedWindowPaint(benchmark::State& state)
{
    std::unique_ptr<QWidget> window = mainLike();
    window->setWindowTitle(QStringLiteral("麦朵网络电视"));
    window->show();
    auto* skinned = new SkinnedWindow(window.get());
    skinned->applyTheme(SkinTheme::fromSkin(crystal()));
    QCoreApplication::processEvents();
    QPixmap target(window->size());
    for ([[maybe_unused]] auto _ : state)
        window->render(&target);
}
BENCHMARK(SkinnedWindowPaint)->Unit(benchmark::kMicrosecond);

void TrayMenuPaint(benchmark::State& state)
{
    TSkinEngine engine;
    QFile file(QStringLiteral(MAIDUO_BUILTIN_SKIN));
    file.open(QIODevice::ReadOnly);
    engine.setSkinStream(file.readAll());
    engine.setActive(true);
    QMenu menu;
    QPixmap image(16, 16);
    image.fill(Qt::darkGreen);
    for (const char* caption : {"窗体前端显示", "更换皮肤", "-", "官方主页", "用户帮助", "软件说明", "软件论坛",
                                "关于我们", "-", "最小化", "退出"}) {
        if (QLatin1String(caption) == QLatin1String("-"))
            menu.addSeparator();
        else
            menu.addAction(QIcon(image), QString::fromUtf8(caption));
    }
    menu.popup(QPoint(0, 0));
    QCoreApplication::processEvents();
    QPixmap target(menu.size());
    for ([[maybe_unused]] auto _ : state)
        menu.render(&target);
}
BENCHMARK(TrayMenuPaint)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // the offscreen platform's notes on popups (no keyboard grab, no raise) are no news here
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtWarningMsg || !text.startsWith(QLatin1String("This plugin does not support")))
            fprintf(stderr, "%s\n", qPrintable(text));
    });
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
