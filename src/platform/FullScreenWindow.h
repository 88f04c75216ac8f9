#pragma once

#include <QWidget>

class QWebEngineView;

namespace platform {

// Shows a browser's page on the whole screen while the page asks for it (HTML5 fullscreen);
// Escape leaves. The page goes back to its browser when this window is destroyed. Not a form:
// a skin leaves it alone (skinExempt) and it is never disabled by a modal window.
class FullScreenWindow : public QWidget {
    Q_OBJECT
public:
    explicit FullScreenWindow(QWebEngineView* browser);
    ~FullScreenWindow() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWebEngineView* browser_;
    QWebEngineView* view_;
};

} // namespace platform
