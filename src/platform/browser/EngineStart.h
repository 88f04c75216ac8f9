#pragma once

class QCoreApplication;

namespace platform {

// What a start does once it is the one start running and before its first window: the
// program's language (Qt's texts and the engine's), the way the engine's frames reach the
// screen (an OpenGL probe), the engine's switches written out for it to read, and the question
// whether an assistive technology is at work (for the page's accessibility). A start that
// only hands over to the running program does none of it.
void startEngine(QCoreApplication& app);

} // namespace platform
