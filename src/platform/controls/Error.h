#pragma once

#include <QString>

#include <stdexcept>

namespace platform {

// An error raised by a platform component while a handler runs. It reaches the application's
// default error handling, which shows its message.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

} // namespace platform
