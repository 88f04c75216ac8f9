#pragma once

#include <QLabel>

namespace platform {

// A text label: plain text (an address stays text, never a link or markup), transparent, no
// wrapping, and sized to its text whenever the text or the font changes.
class TLabel : public QLabel {
    Q_OBJECT
public:
    TLabel(QWidget* parent, int left, int top);

    void setCaption(const QString& text);

protected:
    void changeEvent(QEvent* event) override;
};

} // namespace platform
