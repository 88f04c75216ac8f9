#include "PageDialog.h"

#include "Application.h"
#include "ModalLoop.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace platform {

namespace {

PageDialog::Hook& hook()
{
    static PageDialog::Hook instance;
    return instance;
}

// A page's text can be long; past this width it wraps.
constexpr int kMaxTextWidth = 420;
// A short text still gets a dialog whose title shows whole beside the skin's caption buttons.
constexpr int kMinTextWidth = 220;

// The width a text takes unwrapped: its longest line.
int naturalWidth(const QLabel* label)
{
    int widest = 0;
    for (const QString& line : label->text().split(QLatin1Char('\n')))
        widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
    return widest;
}

} // namespace

PageDialog::PageDialog(Kind kind, const QString& text, const QString& value)
    : QDialog(nullptr), kind_(kind), asker_(new QLabel(this)), label_(new QLabel(text, this)), ok_(nullptr)
{
    setObjectName(QStringLiteral("pageDialog"));
    setWindowRole(QStringLiteral("pageDialog"));
    const Application* app = Application::instance();
    setWindowTitle(app && !app->title().isEmpty() ? app->title() : QCoreApplication::applicationName());
    // Not Qt-modal: the program's own modal loop disables its windows and leaves the tray live.
    setWindowModality(Qt::NonModal);
    setProperty(kFollowsMainWindow, true);

    auto* layout = new QVBoxLayout(this);
    asker_->setTextFormat(Qt::PlainText);
    asker_->setWordWrap(true);
    QFont bold = asker_->font();
    bold.setBold(true);
    asker_->setFont(bold);
    asker_->hide();
    layout->addWidget(asker_);
    label_->setTextFormat(Qt::PlainText); // a page's text is never markup here
    label_->setWordWrap(true);
    label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label_);
    if (kind == Kind::Prompt) {
        edit_ = new QLineEdit(value, this);
        edit_->selectAll();
        layout->addWidget(edit_);
    }
    if (kind == Kind::Login) {
        auto* fields = new QFormLayout;
        edit_ = new QLineEdit(value, this);
        password_ = new QLineEdit(this);
        password_->setEchoMode(QLineEdit::Password);
        fields->addRow(QStringLiteral("用户名："), edit_);
        fields->addRow(QStringLiteral("密码："), password_);
        layout->addLayout(fields);
    }
    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok_->setDefault(true);
    if (kind != Kind::Message)
        cancel_ = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    fitText();
}

void PageDialog::fitText()
{
    // A wrapped label in a dialog of fixed size is given the height of its size hint, which
    // Qt (6.4) takes at a width of its own choosing, so the last line could be cut off. The texts
    // get one width, as wide as their longest line within bounds, and wrap at exactly that.
    int width = naturalWidth(label_);
    if (!asker_->text().isEmpty())
        width = std::max(width, naturalWidth(asker_));
    width = std::clamp(width + 1, kMinTextWidth, kMaxTextWidth);
    label_->setFixedWidth(width);
    asker_->setFixedWidth(width);
}

bool PageDialog::run()
{
    setResult(QDialog::Rejected);
    if (hook())
        QTimer::singleShot(0, this, [this] {
            if (hook())
                hook()(*this);
        });
    if (edit_)
        edit_->setFocus();
    ModalLoop loop(this);
    loop.exec();
    return result() == QDialog::Accepted;
}

QString PageDialog::text() const
{
    return label_->text();
}

QString PageDialog::value() const
{
    return edit_ ? edit_->text() : QString();
}

void PageDialog::setValue(const QString& value)
{
    if (edit_)
        edit_->setText(value);
}

QString PageDialog::password() const
{
    return password_ ? password_->text() : QString();
}

void PageDialog::setPassword(const QString& password)
{
    if (password_)
        password_->setText(password);
}

QString PageDialog::asker() const
{
    return asker_->text();
}

void PageDialog::setAsker(const QString& line)
{
    asker_->setText(line);
    asker_->setVisible(!line.isEmpty());
    fitText();
}

void PageDialog::setButtonTexts(const QString& ok, const QString& cancel)
{
    ok_->setText(ok);
    if (cancel_)
        cancel_->setText(cancel);
}

void PageDialog::preferCancel()
{
    if (!cancel_)
        return;
    ok_->setDefault(false);
    cancel_->setDefault(true);
    cancel_->setFocus(Qt::OtherFocusReason);
}

void PageDialog::alert(const QString& text)
{
    PageDialog(Kind::Message, text).run();
}

void PageDialog::alert(const QString& asker, const QString& text)
{
    PageDialog dialog(Kind::Message, text);
    dialog.setAsker(asker);
    dialog.run();
}

bool PageDialog::confirm(const QString& asker, const QString& text)
{
    PageDialog dialog(Kind::Confirm, text);
    dialog.setAsker(asker);
    return dialog.run();
}

bool PageDialog::prompt(const QString& asker, const QString& text, const QString& defaultValue, QString* result)
{
    PageDialog dialog(Kind::Prompt, text, defaultValue);
    dialog.setAsker(asker);
    if (!dialog.run())
        return false;
    if (result)
        *result = dialog.value();
    return true;
}

bool PageDialog::login(const QString& asker, const QString& text, QString* user, QString* password)
{
    PageDialog dialog(Kind::Login, text);
    dialog.setAsker(asker);
    dialog.setButtonTexts(QStringLiteral("登录"), QStringLiteral("取消"));
    if (!dialog.run())
        return false;
    if (user)
        *user = dialog.value();
    if (password)
        *password = dialog.password();
    return true;
}

void PageDialog::setHook(Hook newHook)
{
    hook() = std::move(newHook);
}

} // namespace platform
