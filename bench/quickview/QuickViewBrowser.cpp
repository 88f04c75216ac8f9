// A frame-path prototype for the video figures: the same page in the engine's own Qt Quick view,
// alone in a top-level Qt Quick window, composed the way the program composes where OpenGL is
// only emulated (Qt Quick's software renderer, the engine without GPU). Frames then go from the
// engine to that window's backing store with no widget in between; full screen is the same
// window made full screen. maiduo-bench-quickview URL
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtWebEngineQuick>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --disable-gpu");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.setInitialProperties({{QStringLiteral("start"), QString::fromLocal8Bit(argv[1])}});
    engine.loadData(R"(
import QtQuick
import QtQuick.Window
import QtWebEngine
Window {
    id: window
    required property string start
    title: "quickview"; width: 760; height: 543; visible: true; color: "black"
    WebEngineView {
        anchors.fill: parent
        url: window.start
        settings.playbackRequiresUserGesture: false
        settings.fullScreenSupportEnabled: true
        onFullScreenRequested: function(request) {
            request.accept();
            if (request.toggleOn)
                window.showFullScreen();
            else
                window.showNormal();
        }
    }
}
)");
    if (engine.rootObjects().isEmpty())
        return 1; // the engine's QML module is missing
    return QGuiApplication::exec();
}
