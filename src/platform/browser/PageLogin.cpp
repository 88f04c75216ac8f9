#include "PageLogin.h"

#include <QWebEnginePage>

namespace platform {

void PageLogin::attach(QWebEnginePage* page)
{
    Q_UNUSED(page);
}

} // namespace platform
