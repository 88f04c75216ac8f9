#pragma once

#include <QAccessibleWidget>

namespace platform {

class Form;

// What a screen reader finds of a form: the main window as a window (a frame); a form with an
// owner, or one shown modally, as a dialog, modal while its modal loop runs, whose description
// is what its labels say, top to bottom, so that it is read as the dialog opens, as a message
// box's text is (labels of nothing but lines and dots are decoration and left out). A form's
// own accessible description, where one is set, is used instead.
class FormAccessible : public QAccessibleWidget {
public:
    explicit FormAccessible(Form* form);

    // Makes Qt use this interface for every form (once per process; later calls do nothing).
    static void install();

    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;

private:
    Form* form() const;
    QString labelsText() const;
};

} // namespace platform
