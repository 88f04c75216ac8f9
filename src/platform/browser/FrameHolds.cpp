/*
 * Turns a script's console lines into a set of frame ids, and signals only when that set gains its
 * first id or loses its last.
 */
#include "FrameHolds.h"

#include "ScriptReports.h"

#include <QWebEnginePage>

#include <optional>

namespace platform {

FrameHolds::FrameHolds(QWebEnginePage* page, QString marker) : marker_(std::move(marker))
{
    connect(page, &QWebEnginePage::loadStarted, this, &FrameHolds::clear);
    connect(page, &QWebEnginePage::renderProcessTerminated, this, &FrameHolds::clear);
}

bool FrameHolds::report(const QString& message, bool mayHold)
{
    const std::optional<QStringList> words = ScriptReports::words(message, marker_);
    if (!words)
        return false;
    // A marked line with the wrong number of words is still consumed as a report, but changes
    // nothing.
    if (words->size() != 2)
        return true;
    const bool was = any();
    if (words->at(1) == QLatin1String("1") && mayHold)
        frames_.insert(words->at(0));
    else
        frames_.remove(words->at(0));
    // A second frame that starts to hold leaves any() true, so nothing is emitted.
    if (any() != was)
        emit anyChanged(any());
    return true;
}

void FrameHolds::clear()
{
    if (frames_.isEmpty())
        return;
    frames_.clear();
    emit anyChanged(false);
}

} // namespace platform
