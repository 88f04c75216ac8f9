/*
 * Prepares the scripts run in pages, reads their console reports back, and makes text from pages
 * fit to show or log. A marker goes into a script's source through filled(), script() wraps the
 * result, and body() or words() later recognise a report by that same marker. This works because
 * the secret in the marker is made once and kept for the whole run.
 */
#include "ScriptReports.h"

#include <QList>
#include <QRandomGenerator>

namespace platform {

namespace {

const QString& secret()
{
    // Base 36 gives only digits and lowercase letters, so the secret needs no escaping in a
    // script's quoted string and has no space for words() to split at.
    static const QString value = [] {
        QRandomGenerator* random = QRandomGenerator::system();
        return QString::number(random->generate64(), 36) + QString::number(random->generate64(), 36);
    }();
    return value;
}

QString single(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

} // namespace

bool ScriptReports::hides(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format: // the bidirectional marks, embeddings, overrides and isolates too
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

namespace {

// The text up to maxLength characters, never ending inside a surrogate pair.
QString capped(QString text, int maxLength)
{
    if (text.size() <= maxLength)
        return text;
    // One place is kept for the ellipsis: "abcdef" capped at 5 becomes "abcd…". Lengths count
    // UTF-16 units, so a character beyond U+FFFF takes two.
    int end = maxLength - 1;
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    text.truncate(end);
    return text + QChar(0x2026);
}

} // namespace

QString ScriptReports::marker(const char* kind)
{
    return QStringLiteral("\x01maiduo-%1-%2").arg(QLatin1String(kind), secret());
}

std::optional<QString> ScriptReports::body(const QString& message, const QString& marker)
{
    if (!message.startsWith(marker))
        return std::nullopt;
    return message.mid(marker.size());
}

std::optional<QStringList> ScriptReports::words(const QString& message, const QString& marker)
{
    const std::optional<QString> said = body(message, marker);
    if (!said)
        return std::nullopt;
    // The body still starts with the space after the marker; skipping empty parts drops it, so "
    // ab 1" gives "ab" and "1". A bare marker gives an empty list, not nullopt.
    return said->split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString ScriptReports::filled(const char* source, std::initializer_list<std::pair<const char*, QString>> values)
{
    QString text = QString::fromLatin1(source);
    // Values go in one after another, so a placeholder inside an earlier value is replaced too
    // when its turn comes.
    for (const auto& [placeholder, value] : values)
        text.replace(QLatin1String(placeholder), value);
    return text;
}

QWebEngineScript ScriptReports::script(const QString& name, const QString& source, quint32 world, bool subFrames)
{
    QWebEngineScript s;
    s.setName(name);
    s.setSourceCode(source);
    s.setInjectionPoint(QWebEngineScript::DocumentCreation);
    s.setWorldId(world);
    s.setRunsOnSubFrames(subFrames);
    return s;
}

QString ScriptReports::cleanText(const QString& text, int maxLength)
{
    QString kept;
    kept.reserve(text.size());
    // Whole code points, not surrogate halves, are judged. A space in place of a hidden character
    // keeps words apart, and simplified() then merges the runs.
    for (const char32_t c : text.toUcs4())
        kept += hides(c) ? QStringLiteral(" ") : single(c);
    return capped(kept.simplified(), maxLength);
}

QString ScriptReports::escapedLine(const QString& text, int maxLength)
{
    QString line;
    line.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (c == '\n')
            line += QLatin1String("\\n");
        else if (c == '\r')
            line += QLatin1String("\\r");
        else if (c == '\t')
            line += QLatin1String("\\t");
        else if (hides(c))
            line += QStringLiteral("\\u{%1}").arg(uint(c), 4, 16, QLatin1Char('0'));
        else
            line += single(c);
    }
    // The cap counts the escapes as written, so the last one may be cut short.
    return capped(line, maxLength);
}

} // namespace platform
