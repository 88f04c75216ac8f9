#pragma once

namespace platform {

// Whether the page is there for a screen reader: Qt WebEngine 6.4 keeps a page's accessibility
// off on Linux unless QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY is set when the engine starts, and
// reads it only then. So it is set, before the first profile is made, whenever an assistive
// technology is at work (AssistiveTechnology); what the user set is kept as it is. Where no
// technology is at work the engine's own default stands: off on 6.4; on newer engines (6.8),
// on as soon as Qt's bridge to the accessibility bus is, so a screen reader started later is
// served there too. On 6.4 it is served from the next start.
class PageAccessibility {
public:
    // Decides once; later calls do nothing. Returns whether the page is made accessible.
    static bool settle();
};

} // namespace platform
