#include "BrowserKeys.h"

#include <QShortcut>
#include <QWebEngineView>

namespace platform {

BrowserKeys::BrowserKeys(QWebEngineView* view) : QObject(view)
{
    auto add = [view](const QKeySequence& keys, auto action) {
        auto* shortcut = new QShortcut(keys, view);
        // the view's keyboard focus is on a child that draws the page
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, view, [view, action] { action(view); });
    };
    auto reload = [](QWebEngineView* v) { v->triggerPageAction(QWebEnginePage::Reload); };
    add(QKeySequence(Qt::Key_F5), reload);
    add(QKeySequence(Qt::CTRL | Qt::Key_R), reload);
    add(QKeySequence(Qt::ALT | Qt::Key_Left), [](QWebEngineView* v) { v->triggerPageAction(QWebEnginePage::Back); });
    add(QKeySequence(Qt::ALT | Qt::Key_Right),
        [](QWebEngineView* v) { v->triggerPageAction(QWebEnginePage::Forward); });
    add(QKeySequence(Qt::CTRL | Qt::Key_0), [](QWebEngineView* v) { v->setZoomFactor(1.0); });
}

} // namespace platform
