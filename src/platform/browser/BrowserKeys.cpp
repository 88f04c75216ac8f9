#include "BrowserKeys.h"

#include <QShortcut>
#include <QWebEngineView>

#include <array>
#include <utility>

namespace platform {

namespace {
// The levels a viewer knows from the desktop's browsers.
constexpr std::array<double, 17> kZoomLevels{0.25, 1.0 / 3, 0.5,  2.0 / 3, 0.75, 0.8, 0.9, 1.0, 1.1,
                                             1.25, 1.5,     1.75, 2.0,     2.5,  3.0, 4.0, 5.0};
constexpr double kSameLevel = 0.001;
} // namespace

double BrowserKeys::zoomStep(double factor, int direction)
{
    if (direction > 0) {
        for (const double level : kZoomLevels)
            if (level > factor + kSameLevel)
                return level;
        return kZoomLevels.back();
    }
    for (auto level = kZoomLevels.rbegin(); level != kZoomLevels.rend(); ++level)
        if (*level < factor - kSameLevel)
            return *level;
    return kZoomLevels.front();
}

BrowserKeys::BrowserKeys(QWebEngineView* view, std::function<void()> fullScreenKey) : QObject(view)
{
    auto add = [view](const QKeySequence& keys, auto action) {
        auto* shortcut = new QShortcut(keys, view);
        // the view's keyboard focus is on a child that draws the page
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, view, [view, action] { action(view); });
        return shortcut;
    };
    auto reload = [](QWebEngineView* v) { v->triggerPageAction(QWebEnginePage::Reload); };
    add(QKeySequence(Qt::Key_F5), reload);
    add(QKeySequence(Qt::CTRL | Qt::Key_R), reload);
    add(QKeySequence(Qt::ALT | Qt::Key_Left), [](QWebEngineView* v) { v->triggerPageAction(QWebEnginePage::Back); });
    add(QKeySequence(Qt::ALT | Qt::Key_Right),
        [](QWebEngineView* v) { v->triggerPageAction(QWebEnginePage::Forward); });
    add(QKeySequence(Qt::CTRL | Qt::Key_0), [](QWebEngineView* v) { v->setZoomFactor(1.0); });
    auto zoomIn = [](QWebEngineView* v) { v->setZoomFactor(zoomStep(v->zoomFactor(), +1)); };
    add(QKeySequence(Qt::CTRL | Qt::Key_Plus), zoomIn);
    add(QKeySequence(Qt::CTRL | Qt::Key_Equal), zoomIn); // the plus key without Shift
    add(QKeySequence(Qt::CTRL | Qt::Key_Minus),
        [](QWebEngineView* v) { v->setZoomFactor(zoomStep(v->zoomFactor(), -1)); });
    // Held down, it would go in and out of full screen again and again.
    add(QKeySequence(Qt::Key_F11), [fullScreenKey = std::move(fullScreenKey)](QWebEngineView*) {
        fullScreenKey();
    })->setAutoRepeat(false);
}

} // namespace platform
