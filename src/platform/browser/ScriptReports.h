#pragma once

#include <QString>

namespace platform {

// The program's scripts in a page tell the program what they see through console lines: the
// engine gives them no other way out. Any frame can write a console line too, so each report
// starts with a marker holding this run's secret, which only the program's own world knows
// (a page's scripts cannot read that world's code or variables).
class ScriptReports {
public:
    // "\x01maiduo-<kind>-<secret>": the same for the whole run.
    static QString marker(const char* kind);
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
