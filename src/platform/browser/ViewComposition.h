#pragma once

#include <QByteArray>
#include <QList>

namespace platform {

// How the browser's frames reach the screen. With a GPU the engine composites on it and Qt
// Quick draws the view through OpenGL. Without one, OpenGL is Mesa's emulation on the CPU
// (llvmpipe): Qt Quick's OpenGL path then costs far more per video frame than the engine's own
// software compositor handing over finished images (2.5 to 2.9 times the CPU with Qt 6.4 and 6.8),
// so both go to software.
class ViewComposition {
public:
    enum class Mode { Hardware, Software };

    // Call before the application object exists, saying whether Qt is to run on X11. Where the
    // X server offers its clients no GPU (Xvfb, VNC servers), OpenGL could only be Mesa's
    // emulation, and loading it costs the start-up a tenth of a second before any window: Qt is
    // told to load no OpenGL, and choose() finds none. A user's QT_XCB_GL_INTEGRATION or
    // QT_QUICK_BACKEND is kept.
    static void prepare(bool onX11);

    // Whether an X server with these extensions gives its clients a GPU to draw with: through
    // DRI (Mesa's drivers) or NVIDIA's own GLX.
    static bool serverOffersGpu(const QList<QByteArray>& extensions);

    // Call once the application object exists and before any browser view does: both the
    // engine and Qt Quick take their path when their first window is made. A user who chose a
    // Qt Quick backend (QT_QUICK_BACKEND) keeps it and the engine is left alone.
    static Mode choose();

    // Whether an OpenGL renderer string names a rasteriser that runs on the CPU.
    static bool isSoftwareRenderer(const QByteArray& renderer);
};

} // namespace platform
