/*
 * Gives Qt's accessibility layer its view of a form. Once install() has registered the factory,
 * each query reads the form as it is then, so role and state change as a modal loop starts or
 * ends. The role in turn decides whether text() builds a description from the labels.
 */
#include "FormAccessible.h"

#include "Form.h"

#include <QLabel>

#include <algorithm>

namespace platform {

namespace {

QAccessibleInterface* formFactory(const QString& className, QObject* object)
{
    // Qt tries the object's own class name, then its bases', so a subclass of Form matches too.
    if (className != QLatin1String("platform::Form"))
        return nullptr;
    return new FormAccessible(static_cast<Form*>(object));
}

bool saysSomething(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

} // namespace

FormAccessible::FormAccessible(Form* form) : QAccessibleWidget(form, QAccessible::Window) {}

void FormAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(formFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

Form* FormAccessible::form() const
{
    return static_cast<Form*>(widget());
}

QAccessible::Role FormAccessible::role() const
{
    const Form* f = form();
    return f->owner() || f->inModalLoop() || f->windowType() == Qt::Dialog ? QAccessible::Dialog : QAccessible::Window;
}

QAccessible::State FormAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    if (form()->inModalLoop())
        s.modal = true;
    return s;
}

QString FormAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Description && role() == QAccessible::Dialog && form()->accessibleDescription().isEmpty())
        return labelsText();
    return QAccessibleWidget::text(t);
}

QString FormAccessible::labelsText() const
{
    QList<QLabel*> labels = form()->clientArea()->findChildren<QLabel*>();
    labels.removeIf([](const QLabel* label) { return label->isHidden() || !saysSomething(label->text()); });
    // Labels may sit in nested widgets, so positions are compared in the form's coordinates. Only
    // an equal y makes a row: labels at (80,12), (10,13) and (10,12) are read as (10,12), (80,12),
    // (10,13).
    std::stable_sort(labels.begin(), labels.end(), [this](const QLabel* a, const QLabel* b) {
        const QPoint pa = a->mapTo(form(), QPoint()), pb = b->mapTo(form(), QPoint());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    QStringList lines;
    for (const QLabel* label : labels)
        lines.append(label->text().trimmed());
    return lines.join(QLatin1Char('\n'));
}

} // namespace platform
