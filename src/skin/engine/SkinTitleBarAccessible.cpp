/*
 * Builds what assistive tools see of the title strip, some of it real widgets and some only drawn.
 * The factory hands out the title bar interface for a title part; that interface puts the icon
 * first, while there is one, then the caption buttons that are not hidden. No list of children is
 * stored: the child methods ask icon() and buttons() afresh at each call, so an index is good only
 * until the buttons or the icon change.
 */
#include "SkinTitleBarAccessible.h"

#include "SkinCaptionButton.h"
#include "SkinFrameHost.h"
#include "SkinFramePart.h"
#include "SkinSystemMenu.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace {

// The title icon: a button that opens the window menu. Drawn by the title strip, so it has no
// object of its own; it lives as long as the title bar's interface.
class TitleIconAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit TitleIconAccessible(SkinFramePart* title) : title_(title) {}

    // title_ turns null when the strip is deleted, and the icon rectangle can become empty while
    // the strip lives on. Either makes this interface invalid, and the title bar then stops
    // listing it.
    bool isValid() const override { return title_ && title_->owner() && !title_->owner()->iconRect().isEmpty(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return title_ ? title_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(title_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return QStringLiteral("窗口菜单");
        case QAccessible::Accelerator:
            return QStringLiteral("Alt+Space");
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect icon = title_->owner()->iconRect();
        // The icon's rectangle is in window coordinates and Qt wants screen ones: an icon at (6,
        // 4) in a window at (100, 50) is reported at (106, 54), its size unchanged.
        return QRect(title_->window()->mapToGlobal(icon.topLeft()), icon.size());
    }
    QAccessible::Role role() const override { return QAccessible::ButtonMenu; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.hasPopup = true;
        if (!isValid() || !title_->isVisible())
            s.invisible = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: with two base classes the action part lies at another address than the
        // object itself, and a void pointer cannot be adjusted afterwards.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& name) override
    {
        if (isValid() && (name == showMenuAction() || name == pressAction()))
            SkinSystemMenu::openAtIcon(title_->owner());
    }
    QStringList keyBindingsForAction(const QString&) const override { return {QStringLiteral("Alt+Space")}; }

private:
    QPointer<SkinFramePart> title_;
};

// Returning nullptr sends Qt on to its other factories. The class name test is what makes the
// static_cast valid.
QAccessibleInterface* titleBarFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String("SkinFramePart"))
        return nullptr;
    auto* part = static_cast<SkinFramePart*>(object);
    return part->role() == SkinFramePart::Role::Title ? new SkinTitleBarAccessible(part) : nullptr;
}

} // namespace

SkinTitleBarAccessible::SkinTitleBarAccessible(SkinFramePart* title) : QAccessibleWidget(title, QAccessible::TitleBar)
{
}

SkinTitleBarAccessible::~SkinTitleBarAccessible()
{
    // The icon has no QObject whose destruction would make Qt drop its interface, so it is removed
    // by id here. Zero means that none was ever registered.
    if (iconId_)
        QAccessible::deleteAccessibleInterface(iconId_);
}

void SkinTitleBarAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(titleBarFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void SkinTitleBarAccessible::captionChanged(SkinFramePart* title)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(title, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

SkinFramePart* SkinTitleBarAccessible::part() const
{
    return static_cast<SkinFramePart*>(widget());
}

QString SkinTitleBarAccessible::text(QAccessible::Text t) const
{
    // An accessible name set on the widget wins. Otherwise the caption is read at each call, so
    // captionChanged() has only to send the event.
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
        return widget()->window()->windowTitle();
    return QAccessibleWidget::text(t);
}

// Registers the icon's interface on first use and keeps it even while the window has no icon:
// nullptr is returned meanwhile, and the same interface again once an icon is back.
QAccessibleInterface* SkinTitleBarAccessible::icon() const
{
    if (!iconId_) {
        // NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDeleteLeaks): Qt's cache owns it; deleted with this
        iconId_ = QAccessible::registerAccessibleInterface(new TitleIconAccessible(part()));
    }
    QAccessibleInterface* icon = QAccessible::accessibleInterface(iconId_);
    return icon && icon->isValid() ? icon : nullptr;
}

QList<QAccessibleInterface*> SkinTitleBarAccessible::buttons() const
{
    QList<SkinCaptionButton*> found = part()->findChildren<SkinCaptionButton*>(Qt::FindDirectChildrenOnly);
    // isHidden() rather than !isVisible(): buttons of a window not yet shown still count.
    found.removeIf([](const SkinCaptionButton* b) { return b->isHidden(); });
    std::sort(found.begin(), found.end(), [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
    QList<QAccessibleInterface*> result;
    for (SkinCaptionButton* button : found)
        if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button))
            result.append(iface);
    return result;
}

int SkinTitleBarAccessible::childCount() const
{
    return (icon() ? 1 : 0) + static_cast<int>(buttons().size());
}

QAccessibleInterface* SkinTitleBarAccessible::child(int index) const
{
    QAccessibleInterface* first = icon();
    if (first) {
        if (index == 0)
            return first;
        --index;
    }
    // With an icon and three buttons, index 1 becomes 0, the leftmost button, and index 4 becomes
    // 3, past the end, so nullptr.
    const QList<QAccessibleInterface*> rest = buttons();
    return index >= 0 && index < rest.size() ? rest.at(index) : nullptr;
}

int SkinTitleBarAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const int offset = icon() ? 1 : 0;
    if (offset && child == icon())
        return 0;
    const int at = static_cast<int>(buttons().indexOf(const_cast<QAccessibleInterface*>(child)));
    // The offset must not be added to a miss: -1 + 1 would name the icon.
    return at < 0 ? -1 : at + offset;
}

QAccessibleInterface* SkinTitleBarAccessible::childAt(int x, int y) const
{
    // The point and the rectangles are both in screen coordinates. A point on the bare strip gives
    // nullptr, meaning the title bar itself.
    for (int i = 0; i < childCount(); ++i) {
        QAccessibleInterface* c = child(i);
        if (c && c->rect().contains(x, y))
            return c;
    }
    return nullptr;
}
