#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {

// What a page asks the viewer (alert, confirm, prompt) and what the program tells about a
// page (a download saved, a page printed): a small dialog with the application's title as
// caption and Chinese buttons. It runs through the program's own modal loop (see ModalLoop),
// so the tray icon and its menu stay live while it is up.
class PageDialog : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Message, Confirm, Prompt };

    PageDialog(Kind kind, const QString& text, const QString& value = QString());

    // Shows the dialog and returns once the viewer answered: true for 确定, false for 取消 or
    // closing it (and when the program ends meanwhile).
    bool run();

    Kind kind() const { return kind_; }
    QString text() const;
    QString value() const;
    void setValue(const QString& value);
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

    // The page's three questions. prompt() leaves the answer in result when it returns true.
    static void alert(const QString& text);
    static bool confirm(const QString& text);
    static bool prompt(const QString& text, const QString& defaultValue, QString* result);

    // For tests: called with the dialog as soon as it is up (inside its modal loop). The hook
    // may read it and answer it, so a test never blocks. An empty hook removes it.
    using Hook = std::function<void(PageDialog& dialog)>;
    static void setHook(Hook hook);

private:
    Kind kind_;
    QLabel* label_;
    QLineEdit* edit_ = nullptr;
    QPushButton* ok_;
    QPushButton* cancel_ = nullptr;
};

} // namespace platform
