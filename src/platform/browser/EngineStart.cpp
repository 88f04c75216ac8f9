#include "EngineStart.h"

#include "AssistiveTechnology.h"
#include "EngineFlags.h"
#include "ProgramLocale.h"
#include "ViewComposition.h"

namespace platform {

void startEngine(QCoreApplication& app)
{
    // Answered while the rest of the start goes on; the first page waits for what is left.
    AssistiveTechnology::program();
    ProgramLocale::install(app);
    ViewComposition::choose();
    // The engine puts a media player of its own on the session bus for every page that plays
    // (Qt 6.8; 6.4 once a page plays with sound); the program's own one (with the channel's title,
    // and no length for a live channel) is the only one the desktop should list. The bus connection
    // the engine holds for it would also end the whole program when the session bus goes away: the
    // engine aborts on a closed connection.
    EngineFlags::program().disableFeature("HardwareMediaKeyHandling");
    EngineFlags::apply();
}

} // namespace platform
