#include "ErrorBox.h"

#include "ModalLoop.h"

#include <QMessageBox>
#include <QTimer>

namespace platform {

namespace {
ErrorBox::Hook& hook()
{
    static ErrorBox::Hook instance;
    return instance;
}
} // namespace

QString ErrorBox::withFullStop(const QString& message)
{
    if (message.isEmpty())
        return message;
    // Compared by code point; the last unit of a surrogate pair sorts after "." like its pair.
    if (message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void ErrorBox::show(const QString& caption, const QString& message)
{
    QMessageBox box(QMessageBox::Critical, caption, withFullStop(message), QMessageBox::Ok);
    box.setObjectName(QStringLiteral("errorBox"));
    box.setWindowRole(QStringLiteral("errorBox"));
    // Not Qt-modal: the program's own modal loop disables the other windows, and the tray
    // icon and its menu keep working while the box is up.
    box.setWindowModality(Qt::NonModal);
    if (hook())
        QTimer::singleShot(0, &box, [&box] {
            if (hook())
                hook()(box);
        });
    ModalLoop loop(&box);
    loop.exec();
}

void ErrorBox::setHook(Hook newHook)
{
    hook() = std::move(newHook);
}

} // namespace platform
