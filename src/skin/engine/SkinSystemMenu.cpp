#include "SkinSystemMenu.h"

#include "SkinFrameHost.h"

#include <QApplication>
#include <QMouseEvent>

SkinSystemMenu::SkinSystemMenu(SkinFrameHost* owner, QWidget* window) : QMenu(window), owner_(owner)
{
    setObjectName(QStringLiteral("SkinSystemMenu"));
    // The window menu as a Chinese desktop words it, whatever the user's language: the program
    // is Chinese throughout. The letters keep the usual keys.
    const Qt::WindowStates state = window->windowState();
    const bool zoomed = state & (Qt::WindowMaximized | Qt::WindowMinimized);
    QPointer<SkinFrameHost> target(owner);
    auto add = [&](const QString& text, bool enabled, void (SkinFrameHost::*command)()) {
        QAction* action = addAction(text);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, owner, command);
        return action;
    };
    add(QStringLiteral("还原(&R)"), zoomed, &SkinFrameHost::restore);
    QAction* move = addAction(QStringLiteral("移动(&M)"));
    move->setEnabled(!zoomed && owner->canMoveResize());
    connect(move, &QAction::triggered, owner, [target] {
        if (target)
            target->startKeyboardMove();
    });
    // A window of fixed size is never sized or maximised: it does not offer to be.
    const bool fixed = owner->isFixedSize();
    if (!fixed) {
        QAction* size = addAction(QStringLiteral("大小(&S)"));
        size->setEnabled(!zoomed && owner->isResizable() && owner->canMoveResize());
        connect(size, &QAction::triggered, owner, [target] {
            if (target)
                target->startKeyboardResize();
        });
    }
    add(QStringLiteral("最小化(&N)"), owner->canMinimize() && !(state & Qt::WindowMinimized), &SkinFrameHost::minimize);
    if (!fixed)
        add(QStringLiteral("最大化(&X)"), owner->canMaximize() && !(state & Qt::WindowMaximized),
            &SkinFrameHost::maximize);
    addSeparator();
    QAction* close = add(QStringLiteral("关闭(&C)\tAlt+F4"), owner->canClose(), &SkinFrameHost::close);
    QFont bold = close->font();
    bold.setBold(true);
    close->setFont(bold);
}

void SkinSystemMenu::openAt(SkinFrameHost* owner, const QPoint& globalPos)
{
    auto* menu = new SkinSystemMenu(owner, owner->window());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

void SkinSystemMenu::openAtIcon(SkinFrameHost* owner)
{
    if (!owner->theme())
        return;
    const QRect icon = owner->iconRect();
    const QMargins frame = owner->theme()->frameMargins();
    const QPoint at = icon.isEmpty() ? QPoint(frame.left(), frame.top()) : icon.bottomLeft() + QPoint(0, 1);
    openAt(owner, owner->window()->mapToGlobal(at));
}

void SkinSystemMenu::setOpenedFromIcon(const QRect& globalIconRect)
{
    iconRect_ = globalIconRect;
    opened_.start();
}

void SkinSystemMenu::mousePressEvent(QMouseEvent* event)
{
    const QPoint global = event->globalPosition().toPoint();
    if (!rect().contains(event->position().toPoint()) && opened_.isValid() && iconRect_.contains(global)
        && opened_.elapsed() < QApplication::doubleClickInterval()) {
        close();
        if (owner_)
            owner_->close();
        event->accept();
        return;
    }
    QMenu::mousePressEvent(event);
}
