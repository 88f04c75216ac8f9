#pragma once

#include <QByteArray>
#include <QList>

namespace platform {

// The browser engine's command-line switches (QTWEBENGINE_CHROMIUM_FLAGS). The engine reads
// them once, as it starts; every unit that wants one adds it here, and apply() writes them
// all, after the user's own, in one go before the first page is made.
class EngineFlags {
public:
    // The switches the user set in the environment come first and are kept as they are.
    explicit EngineFlags(const QByteArray& userFlags = {});

    // Adds a switch (e.g. "--disable-gpu") unless it is there already; once the program's
    // switches are written, a late one is only warned about.
    void add(const QByteArray& flag);
    bool contains(const QByteArray& flag) const;
    // Adds a feature to switch off. The engine reads only one --disable-features (the last),
    // so the user's and the program's are written as one list.
    void disableFeature(const QByteArray& feature);
    // The user's switches, then the program's, separated by spaces.
    QByteArray joined() const;

    // The program's switches, with the user's from the environment as the program started.
    static EngineFlags& program();
    // Writes the program's switches to the environment; only the first call does.
    static void apply();
    static bool applied();

private:
    QByteArray user_;
    QList<QByteArray> added_;
    QList<QByteArray> featuresOff_;
    bool sealed_ = false;
};

} // namespace platform
