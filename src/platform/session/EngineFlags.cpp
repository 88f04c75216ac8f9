#include "EngineFlags.h"

#include <QtGlobal>

namespace platform {

namespace {
constexpr char kVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";
} // namespace

EngineFlags::EngineFlags(const QByteArray& userFlags) : user_(userFlags.trimmed()) {}

void EngineFlags::add(const QByteArray& flag)
{
    if (sealed_) {
        qWarning("browser engine switch %s asked for after the engine read them", flag.constData());
        return;
    }
    if (!contains(flag))
        added_.append(flag);
}

bool EngineFlags::contains(const QByteArray& flag) const
{
    return added_.contains(flag) || user_.split(' ').contains(flag);
}

QByteArray EngineFlags::joined() const
{
    QList<QByteArray> all;
    if (!user_.isEmpty())
        all.append(user_);
    all.append(added_);
    return all.join(' ');
}

EngineFlags& EngineFlags::program()
{
    static EngineFlags flags(qgetenv(kVariable));
    return flags;
}

void EngineFlags::apply()
{
    EngineFlags& flags = program();
    if (flags.sealed_)
        return;
    qputenv(kVariable, flags.joined());
    flags.sealed_ = true;
}

bool EngineFlags::applied()
{
    return program().sealed_;
}

} // namespace platform
