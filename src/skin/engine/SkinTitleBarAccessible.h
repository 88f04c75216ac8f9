#pragma once

#include <QAccessibleWidget>

class SkinFramePart;

// What a screen reader finds of a skinned title bar: a title bar named by the window's caption
// that holds the title icon, the window menu's button (pressed, it opens the menu under the
// icon, as a click and Alt+Space do), and the caption buttons, in their order on screen. The
// caption and the icon are drawn by the strip, with no widget of their own: this interface
// gives them their objects. The other strips of the frame keep Qt's plain interface: like the
// window's containers, they are layout.
class SkinTitleBarAccessible : public QAccessibleWidget {
public:
    explicit SkinTitleBarAccessible(SkinFramePart* title);
    ~SkinTitleBarAccessible() override;

    // Makes Qt use this interface for every title strip (once per process; later calls do
    // nothing). Done before the first skinned window's strips exist.
    static void install();
    // Tells the screen reader the caption it shows has changed.
    static void captionChanged(SkinFramePart* title);

    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

private:
    SkinFramePart* part() const;
    QAccessibleInterface* icon() const;
    // the caption buttons, left to right
    QList<QAccessibleInterface*> buttons() const;

    mutable QAccessible::Id iconId_ = 0;
};
