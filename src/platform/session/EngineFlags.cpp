#include "EngineFlags.h"

#include <QtGlobal>

namespace platform {

namespace {
constexpr char kVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";
constexpr char kFeaturesOff[] = "--disable-features=";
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

void EngineFlags::disableFeature(const QByteArray& feature)
{
    if (sealed_) {
        qWarning("browser engine feature %s switched off after the engine read its switches", feature.constData());
        return;
    }
    if (!featuresOff_.contains(feature))
        featuresOff_.append(feature);
}

QByteArray EngineFlags::joined() const
{
    QList<QByteArray> all;
    if (featuresOff_.isEmpty()) {
        if (!user_.isEmpty())
            all.append(user_);
        all.append(added_);
        return all.join(' ');
    }
    QList<QByteArray> off;
    for (const QByteArray& flag : user_.split(' ')) {
        if (flag.startsWith(kFeaturesOff))
            off.append(flag.mid(int(sizeof kFeaturesOff) - 1).split(','));
        else if (!flag.isEmpty())
            all.append(flag);
    }
    all.append(added_);
    for (const QByteArray& feature : featuresOff_)
        if (!off.contains(feature))
            off.append(feature);
    off.removeAll(QByteArray());
    all.append(kFeaturesOff + off.join(','));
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
