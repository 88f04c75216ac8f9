#pragma once

class QCoreApplication;

namespace platform {

// The program speaks Chinese whatever the user's session language: Qt's own texts (standard
// buttons, the browser's context menu) from the system's zh_CN translations, the default
// locale, and the browser engine's pages and its navigator.language.
class ProgramLocale {
public:
    // Chinese as used in mainland China.
    static constexpr const char* kName = "zh_CN";
    // The same for the browser engine, which names its locales the web's way.
    static constexpr const char* kEngineName = "zh-CN";

    // Call once the application object exists and before any browser view does: the engine
    // reads its locale when it starts. Translations that are not installed are skipped (the
    // texts stay English); the rest still applies.
    static void install(QCoreApplication& app);
};

} // namespace platform
