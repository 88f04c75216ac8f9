#include "EngineStart.h"

#include "EngineFlags.h"
#include "ProgramLocale.h"
#include "ViewComposition.h"

namespace platform {

void startEngine(QCoreApplication& app)
{
    ProgramLocale::install(app);
    ViewComposition::choose();
    // From Qt 6.8 the engine puts a media player of its own on the session bus for every page
    // that plays; the program's own one (with the channel's title, and no length for a live
    // channel) is the only one the desktop should list.
    EngineFlags::program().disableFeature("HardwareMediaKeyHandling");
    EngineFlags::apply();
}

} // namespace platform
