// The program entry: the application object, its title, the main window, the message loop.
#include "Application.h"
#include "EngineStart.h"
#include "PngImage.h"
#include "SingleInstance.h"
#include "ViewComposition.h"
#include "lumomain.h"

int main(int argc, char* argv[])
{
    const bool onX11 = platform::Application::initialize(QStringLiteral("maiduo-tv"));
    // Only asks the X server which extensions it has (no OpenGL is loaded): what Qt is told
    // here it reads as the application object is made.
    platform::ViewComposition::prepare(onX11);
    platform::Application Application(argc, argv);
    // Started again while running: the running program shows its window, this one ends
    // before it loads a translation, probes OpenGL, or makes a window or an icon.
    platform::SingleInstance Instance(QStringLiteral("maiduo-tv"));
    if (Instance.handOver())
        return 0;
    platform::startEngine(Application);
    Application.setIcon(QIcon(platform::readPng(QStringLiteral(":/icons/maiduo-tv.png"))));
    Application.setTitle(QStringLiteral("麦朵网络电视"));
    Application.createForm(frm_main);
    QObject::connect(&Instance, &platform::SingleInstance::activated, frm_main, &Tfrm_main::bringToFront);
    return Application.run();
}
