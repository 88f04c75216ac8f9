#pragma once

#include <QWidget>

class QWebEngineView;

namespace platform {

// Shows a browser's page on the whole screen while the page asks for it (HTML5 fullscreen);
// Escape leaves. So does closing or minimising it, however that is asked for: the page goes
// back to its browser, which deletes this window. Not a form: a skin leaves it alone
// (skinDisabled) and it is never disabled by a modal window.
class FullScreenWindow : public QWidget {
    Q_OBJECT
public:
    explicit FullScreenWindow(QWebEngineView* browser);
    ~FullScreenWindow() override;

    QWebEngineView* view() const { return view_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void leave();

    QWebEngineView* browser_;
    QWebEngineView* view_;
};

} // namespace platform
