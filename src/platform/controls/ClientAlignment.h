#pragma once

#include <QObject>

class QWidget;

namespace platform {

// Keeps a widget filling its parent's contents rectangle, whenever the parent is resized or its
// contents margins change. Owned by the widget it aligns.
class ClientAlignment : public QObject {
    Q_OBJECT
public:
    explicit ClientAlignment(QWidget* aligned);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();
    QWidget* aligned_;
};

} // namespace platform
