#pragma once

#include <QObject>

class QSocketNotifier;

namespace platform {

// Turns SIGTERM and SIGINT into a signal on the event loop (a pipe the handler writes to), so
// the program ends through its ordinary terminate path.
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
};

} // namespace platform
