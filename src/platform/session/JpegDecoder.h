#pragma once

#include <QByteArray>
#include <QImage>

namespace platform {

// Decodes JPEG files with libjpeg's decompression interface. A damaged, truncated or
// unsupported file gives a null image: libjpeg's own error handling would end the process.
class JpegDecoder {
public:
    // Larger pictures are refused so that a damaged header cannot make us allocate gigabytes.
    static constexpr qint64 kMaxPixels = 64LL * 1024 * 1024;

    static QImage decode(const QByteArray& bytes);
    static QImage decodeFile(const QString& path);
};

} // namespace platform
