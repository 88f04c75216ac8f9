#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {

// What a page asks the viewer (alert, confirm, prompt, a login) and what the program tells
// about a page (a download saved, a page printed): a small dialog with the application's title
// as caption and Chinese buttons. What a page asks carries a first line naming who asks (the
// frame's origin), so no page passes for the program. It runs through the program's own modal
// loop (see ModalLoop), so the tray icon and its menu stay live while it is up.
class PageDialog : public QDialog {
    Q_OBJECT
public:
    // Login: a user name (value) and a password.
    enum class Kind { Message, Confirm, Prompt, Login };

    PageDialog(Kind kind, const QString& text, const QString& value = QString());

    // Shows the dialog and returns once the viewer answered: true for 确定, false for 取消 or
    // closing it (and when the program ends meanwhile).
    bool run();

    Kind kind() const { return kind_; }
    QString text() const;
    QString value() const;
    void setValue(const QString& value);
    QString password() const;
    void setPassword(const QString& password);
    // The line above the text that says who asks; empty for the program's own messages.
    QString asker() const;
    void setAsker(const QString& line);
    // Captions other than 确定 / 取消 (保存 for a download, 登录 for a login).
    void setButtonTexts(const QString& ok, const QString& cancel);
    // 取消 as the default button, with the focus: for a question a page can time, so that a
    // Return the viewer meant for the page answers no.
    void preferCancel();
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

    // The program's own message.
    static void alert(const QString& text);
    // The page's three questions, each under the line naming who asks. prompt() leaves the
    // answer in result when it returns true.
    static void alert(const QString& asker, const QString& text);
    static bool confirm(const QString& asker, const QString& text);
    static bool prompt(const QString& asker, const QString& text, const QString& defaultValue, QString* result);
    // A server's question for a user name and password; true, with both filled in, on 登录.
    static bool login(const QString& asker, const QString& text, QString* user, QString* password);

    // For tests: called with the dialog as soon as it is up (inside its modal loop). The hook
    // may read it and answer it, so a test never blocks. An empty hook removes it.
    using Hook = std::function<void(PageDialog& dialog)>;
    static void setHook(Hook hook);

private:
    void fitText();

    Kind kind_;
    QLabel* asker_;
    QLabel* label_;
    QLineEdit* edit_ = nullptr;
    QLineEdit* password_ = nullptr;
    QPushButton* ok_;
    QPushButton* cancel_ = nullptr;
};

} // namespace platform
