/*
 * Finds a folder that only the process's user can enter. choose() tries the runtime folder, then
 * one under the cache folder, and both must pass whyNot(), where an empty answer means private.
 * The first is only judged; the second may be created or have its mode corrected before it is
 * judged.
 */
#include "PrivateFolder.h"

#include "PlatformLog.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The six permission bits 0077; a single one set is enough to fail.
constexpr mode_t kOthers = S_IRWXG | S_IRWXO;

// Drops the file type bits and pads to three digits after the leading zero: 040755 gives "0755".
QString octal(mode_t mode)
{
    return QStringLiteral("0%1").arg(mode & 07777, 3, 8, QLatin1Char('0'));
}

} // namespace

// The owner's own bits are not looked at: 0700 passes, 0750 does not.
QString PrivateFolder::whyNot(const QString& path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("not a folder");
    if (info.st_uid != ::geteuid())
        return QStringLiteral("owned by uid %1, not %2").arg(info.st_uid).arg(::geteuid());
    if ((info.st_mode & kOthers) != 0)
        return QStringLiteral("open to others (mode %1)").arg(octal(info.st_mode));
    return {};
}

QString PrivateFolder::choose(const QString& sub)
{
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        const QString why = QDir::isAbsolutePath(runtime) ? whyNot(runtime) : QStringLiteral("not an absolute path");
        if (why.isEmpty())
            return runtime;
        // The desktop's folder, not ours to change: the program does without it.
        qCWarning(lcInstance).noquote() << "the runtime folder" << runtime
                                        << "is not used for the single instance:" << why;
    }
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty()) {
        qCWarning(lcInstance) << "no private folder for the single instance: no cache folder either";
        return {};
    }
    QString folder = cache + QLatin1Char('/') + sub;
    const QByteArray native = QFile::encodeName(folder);
    // Makes the parents only. The last folder is left to mkdir() below, so that it has mode 0700
    // from the start.
    QDir().mkpath(QFileInfo(folder).path());
    // An existing entry is no failure: it is usually the folder of an earlier start, and whyNot()
    // judges it below.
    if (::mkdir(native.constData(), S_IRWXU) != 0 && errno != EEXIST) {
        qCWarning(lcInstance).noquote() << "no private folder for the single instance: cannot make"
                                        << folder + QLatin1Char(':') << QString::fromLocal8Bit(std::strerror(errno));
        return {};
    }
    struct stat info = {};
    if (::stat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()
        && (info.st_mode & kOthers) != 0) {
        // Ours, made for this alone: closed rather than refused.
        if (::chmod(native.constData(), S_IRWXU) == 0)
            qCWarning(lcInstance).noquote() << QStringLiteral("%1 was open to others (mode %2): made private (0700)")
                                                   .arg(folder, octal(info.st_mode));
    }
    // Also catches a chmod() that failed, since the folder is then still open to others.
    const QString why = whyNot(folder);
    if (!why.isEmpty()) {
        qCWarning(lcInstance).noquote() << "no private folder for the single instance:" << folder + QLatin1Char(':')
                                        << why;
        return {};
    }
    // Logged only when the variable is unset; a refused runtime folder has already had its
    // warning.
    if (runtime.isEmpty())
        qCInfo(lcInstance).noquote() << "XDG_RUNTIME_DIR is not set: the single instance is kept in" << folder;
    return folder;
}

} // namespace platform
