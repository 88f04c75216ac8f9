#pragma once

#include <QString>

#include <functional>

class QMessageBox;

namespace platform {

// The application's error box: caption, error icon, the message and an OK button. While it is
// up the program's other windows take no input (see ModalLoop); the tray stays live.
class ErrorBox {
public:
    // The message as shown: a full stop is appended when its last character sorts after ".".
    static QString withFullStop(const QString& message);

    // Shows the box and returns once it has been dismissed.
    static void show(const QString& caption, const QString& message);

    // For tests: called with the box as soon as it is up (inside its modal loop). The hook may
    // read the box and dismiss it, so a test never blocks. An empty hook removes it.
    using Hook = std::function<void(QMessageBox& box)>;
    static void setHook(Hook hook);
};

} // namespace platform
