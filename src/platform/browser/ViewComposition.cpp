#include "ViewComposition.h"

#include "EngineFlags.h"
#include "X11Desktop.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace platform {

namespace {

// The renderer of Qt's shared context, or of a context made the way Qt would make one; empty
// when none can be made.
QByteArray probeRenderer()
{
    QOpenGLContext own;
    QOpenGLContext* context = QOpenGLContext::globalShareContext();
    if (!context || !context->isValid()) {
        if (!own.create())
            return {};
        context = &own;
    }
    QOffscreenSurface surface;
    surface.setFormat(context->format());
    surface.create();
    if (!surface.isValid() || !context->makeCurrent(&surface))
        return {};
    const auto* name = context->functions()->glGetString(GL_RENDERER);
    QByteArray renderer = name ? QByteArray(reinterpret_cast<const char*>(name)) : QByteArray();
    context->doneCurrent();
    return renderer;
}

} // namespace

bool ViewComposition::isSoftwareRenderer(const QByteArray& renderer)
{
    if (renderer.trimmed().isEmpty())
        return true; // no OpenGL at all: nothing but software can draw
    const QByteArray name = renderer.toLower();
    for (const char* software : {"llvmpipe", "softpipe", "software rasterizer", "swrast", "swr "})
        if (name.contains(software))
            return true;
    return false;
}

bool ViewComposition::serverOffersGpu(const QList<QByteArray>& extensions)
{
    for (const char* gpu : {"DRI3", "DRI2", "NV-GLX"})
        if (extensions.contains(gpu))
            return true;
    return false;
}

void ViewComposition::prepare(bool onX11)
{
    if (!onX11 || !qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")
        || !qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        return;
    const std::optional<QList<QByteArray>> extensions = x11::serverExtensions(qgetenv("DISPLAY"));
    if (extensions && !serverOffersGpu(*extensions))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
}

ViewComposition::Mode ViewComposition::choose()
{
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        return Mode::Hardware;
    if (!isSoftwareRenderer(probeRenderer()))
        return Mode::Hardware;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    EngineFlags::program().add("--disable-gpu");
    return Mode::Software;
}

} // namespace platform
