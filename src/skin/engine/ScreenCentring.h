#pragma once

#include <QObject>

class QWidget;

// Keeps a window in the middle of its screen whenever its size changes. A message box works
// its size out only as it is shown, after it was placed; this puts it back in the middle before
// it appears. Owned by the window.
class ScreenCentring : public QObject {
    Q_OBJECT
public:
    explicit ScreenCentring(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
};
