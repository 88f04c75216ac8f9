#include "PageDialog.h"

#include "Application.h"
#include "ModalLoop.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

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

} // namespace

PageDialog::PageDialog(Kind kind, const QString& text, const QString& value)
    : QDialog(nullptr), kind_(kind), label_(new QLabel(text, this)), ok_(nullptr)
{
    setObjectName(QStringLiteral("pageDialog"));
    setWindowRole(QStringLiteral("pageDialog"));
    const Application* app = Application::instance();
    setWindowTitle(app && !app->title().isEmpty() ? app->title() : QCoreApplication::applicationName());
    // Not Qt-modal: the program's own modal loop disables its windows and leaves the tray live.
    setWindowModality(Qt::NonModal);
    setProperty(kFollowsMainWindow, true);

    auto* layout = new QVBoxLayout(this);
    label_->setTextFormat(Qt::PlainText); // a page's text is never markup here
    label_->setWordWrap(true);
    label_->setMaximumWidth(kMaxTextWidth);
    label_->setMinimumWidth(kMinTextWidth);
    label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label_);
    if (kind == Kind::Prompt) {
        edit_ = new QLineEdit(value, this);
        edit_->selectAll();
        layout->addWidget(edit_);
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

void PageDialog::alert(const QString& text)
{
    PageDialog(Kind::Message, text).run();
}

bool PageDialog::confirm(const QString& text)
{
    return PageDialog(Kind::Confirm, text).run();
}

bool PageDialog::prompt(const QString& text, const QString& defaultValue, QString* result)
{
    PageDialog dialog(Kind::Prompt, text, defaultValue);
    if (!dialog.run())
        return false;
    if (result)
        *result = dialog.value();
    return true;
}

void PageDialog::setHook(Hook newHook)
{
    hook() = std::move(newHook);
}

} // namespace platform
