#pragma once

#include <QImage>
#include <QWidget>

namespace platform {

// A picture control. Aligned to the left, it spans its parent's client height at a fixed width
// and follows every resize; stretched, it scales the picture to its own rectangle without
// keeping the aspect ratio. Without a picture it draws nothing.
class TImage : public QWidget {
    Q_OBJECT
public:
    enum class Align { None, Left };

    explicit TImage(QWidget* parent);

    void setPicture(const QImage& picture);
    const QImage& picture() const { return m_picture; }
    void setStretch(bool stretch);
    bool stretch() const { return m_stretch; }
    void setAlign(Align align);
    Align align() const { return m_align; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followParent();

    QImage m_picture;
    bool m_stretch = false;
    Align m_align = Align::None;
};

} // namespace platform
