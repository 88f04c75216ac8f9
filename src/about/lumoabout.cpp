// The about window's handler.
#include "lumoabout.h"

Tfrm_about* frm_about = nullptr;

Tfrm_about::Tfrm_about(platform::Form* AOwner) : platform::Form(AOwner)
{
    loadForm();
}

int Tfrm_about::showModal()
{
    const int result = Form::showModal();
    if (isHidden())
        destroy();
    return result;
}

void Tfrm_about::btn_enterClick(QObject*)
{
    close();
}
