#include "TFont.h"

#include <QFontDatabase>
#include <QRawFont>

namespace platform {

QFont TFont::make(const QString& family, int pixelHeight, Charset charset)
{
    QFont font(family);
    font.setPixelSize(pixelHeight);
    if (charset != Charset::Gb2312)
        return font;
    // Without this, Latin letters would come from the Latin default font and Chinese ones from
    // the CJK fallback, giving a mixed line far wider than the named font's.
    const QRawFont substitute = QRawFont::fromFont(font, QFontDatabase::SimplifiedChinese);
    if (substitute.isValid() && substitute.familyName() != family)
        font.setFamilies({family, substitute.familyName()});
    return font;
}

} // namespace platform
