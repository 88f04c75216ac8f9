#pragma once

#include <QFont>

namespace platform {

// A font asked for by family, pixel height and character set. Where the family is missing,
// the character set decides the substitute: the desktop's preferred font for that script
// then draws the whole text, Latin letters included, as the named font would have.
class TFont {
public:
    enum class Charset { Default, Ansi, Gb2312 };

    static QFont make(const QString& family, int pixelHeight, Charset charset = Charset::Default);
};

} // namespace platform
