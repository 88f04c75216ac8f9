#include "ProgramLocale.h"

#include "EngineFlags.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace platform {

void ProgramLocale::install(QCoreApplication& app)
{
    const QLocale chinese(QString::fromLatin1(kName));
    QLocale::setDefault(chinese);

    // Qt's own widgets and the browser engine's Qt side (its context menu); both come with the
    // system's Qt translations.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* catalogue : {"qtbase", "qtwebengine"}) {
        auto translator = std::make_unique<QTranslator>(&app);
        if (translator->load(chinese, QString::fromLatin1(catalogue), QStringLiteral("_"), folder))
            QCoreApplication::installTranslator(translator.release()); // the application owns it
    }

    // The engine's own pages (a page that cannot load) and navigator.language. It reads this
    // switch once, when its first view is made; without it the engine would take the default
    // locale's short name and pages would see "zh" rather than "zh-CN".
    EngineFlags::program().add(QByteArray("--lang=") + kEngineName);
}

} // namespace platform
