#pragma once

#include <QString>
#include <QStringList>
#include <QWebEngineScript>

#include <initializer_list>
#include <optional>
#include <utility>

namespace platform {

// The program's scripts in a page tell the program what they see through console lines: the
// engine gives them no other way out. Any frame can write a console line too, so each report
// starts with a marker holding this run's secret, which only the program's own world knows
// (a page's scripts cannot read that world's code or variables).
class ScriptReports {
public:
    // "\x01maiduo-<kind>-<secret>": the same for the whole run.
    static QString marker(const char* kind);
    // What a report says after its marker; nothing when the message does not start with the
    // marker (a line of the page's own).
    static std::optional<QString> body(const QString& message, const QString& marker);
    // The same, as the words between its spaces.
    static std::optional<QStringList> words(const QString& message, const QString& marker);

    // A script's source with each placeholder ("%MARKER%") replaced by its value, in turn.
    static QString filled(const char* source, std::initializer_list<std::pair<const char*, QString>> values);
    // A script of the program's, run as each document is created, in the given world (the
    // page's own, or the program's, which the page cannot reach), in every frame or the main
    // frame alone.
    static QWebEngineScript script(const QString& name, const QString& source, quint32 world, bool subFrames);

    // Whether a character is one that hides, reorders or breaks what is shown around it: a
    // control, format or bidirectional character, a line or paragraph separator.
    static bool hides(char32_t c);
    // Text a page controls, made fit to show on the desktop: no control, format or
    // bidirectional characters (which would reorder or hide what is shown), runs of white
    // space as one space, at most maxLength characters.
    static QString cleanText(const QString& text, int maxLength);
    // Text a page controls, made fit for the log: one line, every control, format or
    // bidirectional character written as an escape.
    static QString escapedLine(const QString& text, int maxLength);
};

} // namespace platform
