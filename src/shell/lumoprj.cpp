// The program entry: the application object, its title, the main window, the message loop.
#include "Application.h"
#include "PngImage.h"
#include "lumomain.h"

int main(int argc, char* argv[])
{
    platform::Application::initialize(QStringLiteral("maiduo-tv"));
    platform::Application Application(argc, argv);
    Application.setIcon(QIcon(platform::readPng(QStringLiteral(":/icons/maiduo-tv.png"))));
    Application.setTitle(QStringLiteral("麦朵网络电视"));
    Application.createForm(frm_main);
    return Application.run();
}
