#pragma once

#include <QString>

namespace platform {

// A folder for what another user must not reach or replace (the single instance's lock and
// socket): owned by the process's user, with no access for group or others. A shared folder
// (the temporary one) never is.
class PrivateFolder {
public:
    // The runtime folder (XDG_RUNTIME_DIR) when it is private; else `sub` under the user's
    // cache folder, made with mode 0700, or made so when it was open to others. Empty when
    // neither can be had. What was refused or repaired, and why, is logged.
    static QString choose(const QString& sub);

    // Why path is not a private folder; empty when it is one.
    static QString whyNot(const QString& path);
};

} // namespace platform
