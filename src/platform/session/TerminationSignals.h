#pragma once

#include <QObject>

class QSocketNotifier;

namespace platform {

// Turns SIGTERM, SIGINT and SIGHUP into a signal on the event loop (a pipe the handler writes
// to), so the program ends through its ordinary terminate path, its storage written down. A
// hang-up (the terminal it was started from closed) ends it as a logout does.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent);
    ~TerminationSignals() override;

signals:
    void received();

private:
    void readPipe();
    QSocketNotifier* notifier_ = nullptr;
    unsigned handled_ = 0; // bit n: this object handles signal n
};

} // namespace platform
