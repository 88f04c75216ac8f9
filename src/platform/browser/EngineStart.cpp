#include "EngineStart.h"

#include "EngineFlags.h"
#include "ProgramLocale.h"
#include "ViewComposition.h"

namespace platform {

void startEngine(QCoreApplication& app)
{
    ProgramLocale::install(app);
    ViewComposition::choose();
    EngineFlags::apply();
}

} // namespace platform
