#pragma once

// The desktop's web browser in tests: QDesktopServices::setUrlHandler(scheme, &recorder,
// "open") hands it every address the program would open there. A test that includes this
// ends with #include "moc_UrlRecorder.cpp", which has the build run moc on it.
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
