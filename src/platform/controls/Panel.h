#pragma once

#include <QWidget>

namespace platform {

// A panel: a raised bevel one pixel wide around a button-face area. The bevel is drawn with the
// palette's Light and Dark roles and the area with Button, so a skin colours it through the
// palette; the dynamic property skinRole="panel" tells the skin what it is. The bevel is the
// panel's contents margin, so a child aligned to it sits inside the bevel.
class Panel : public QWidget {
    Q_OBJECT
public:
    explicit Panel(QWidget* parent);

    int bevelWidth() const { return 1; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace platform
