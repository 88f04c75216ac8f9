#pragma once

class QUrl;

namespace platform {

// Addresses that leave the program for the desktop's handlers. Only web and mail addresses
// do: any other scheme could start whatever handler the desktop has for it, without the
// viewer asking.
class DesktopLinks {
public:
    // Whether a page may hand the address to the desktop: http, https and mailto.
    static bool mayLeave(const QUrl& url);
    // mayLeave, with a refusal logged.
    static bool checkLeaving(const QUrl& url);
    // Opens the address in the desktop's web browser (or mail program); throws Error when the
    // desktop has nothing to open it with.
    static void open(const QUrl& url);
};

} // namespace platform
