#pragma once

// The desktop's web browser in tests: QDesktopServices::setUrlHandler(scheme, &recorder,
// "open") hands it every address the program would open there. A test target that includes
// this lists it among its sources, so that moc runs on it.
#include <QList>
#include <QObject>
#include <QUrl>

class UrlRecorder : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl& url) { opened.append(url); }

public:
    QList<QUrl> opened;
};
