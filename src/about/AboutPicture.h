#pragma once

#include <QImage>
#include <QObject>

// The about window's picture, decoded once for the program. Every about window shows the same
// one, and a closed about window lives on, hidden, until exit: one decoded copy per window
// would grow the program by the picture at every about command. Held by the application
// object, so it goes with it.
class AboutPicture : public QObject {
    Q_OBJECT
public:
    // The decoded picture; every call gives the same shared image data.
    static QImage get();

private:
    explicit AboutPicture(QObject* application);

    QImage picture_;
};
