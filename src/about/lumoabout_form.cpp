// The about window's form description: its properties and its components, in this order.
#include "lumoabout.h"

#include "AboutPicture.h"
#include "TButton.h"
#include "TFont.h"
#include "TImage.h"
#include "TLabel.h"

#include <PortalHosts.h>

using namespace platform;

namespace {

TLabel* label(QWidget* parent, const char* name, int left, int top, const QFont& font, const QString& caption)
{
    auto* result = new TLabel(parent, left, top);
    result->setObjectName(QLatin1String(name));
    result->setFont(font);
    result->setCaption(caption);
    return result;
}

} // namespace

void Tfrm_about::loadForm()
{
    setObjectName(QStringLiteral("frm_about"));
    setWindowTitle(QStringLiteral("关于我们"));
    setPosition(FormPosition::DesktopCenter);
    setFixedBorder(true);
    setClientSize(kClientWidth, kClientHeight);
    setFont(TFont::make(QStringLiteral("MS Sans Serif"), 11));

    Image1 = new TImage(clientArea());
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->resize(153, kClientHeight);
    Image1->setStretch(true);
    Image1->setAlign(TImage::Align::Left);
    Image1->setPicture(AboutPicture::get());

    // One font for the eight labels: finding the substitute for the named family is made once.
    const QFont labels = TFont::make(QStringLiteral("宋体"), 15, TFont::Charset::Gb2312);
    Label1 = label(clientArea(), "Label1", 184, 24, labels,
                   QStringLiteral("RUDAVA网络电视(RUDAVA 2007) Build 2.12") + QLatin1Char('\n'));
    Label2 = label(clientArea(), "Label2", 192, 48, labels,
                   QStringLiteral("Copyright (C) 2007 麦朵网络 版权所有") + QLatin1Char('\n'));
    Label3 = label(clientArea(), "Label3", 179, 72, labels, QString(39, QLatin1Char('-')));
    Label4 = label(clientArea(), "Label4", 184, 96, labels,
                   QStringLiteral("官方网站：") + QStringLiteral("http://") + QLatin1String(portal::kMainHost));
    Label5 = label(clientArea(), "Label5", 184, 120, labels, QStringLiteral("软件作者：林晓东 陈默"));
    Label6 = label(clientArea(), "Label6", 184, 144, labels, QStringLiteral("界面设计：周小雨"));
    Label7 = label(clientArea(), "Label7", 184, 168, labels, QStringLiteral("软件推广：王海峰"));
    Label8 = label(clientArea(), "Label8", 184, 192, labels, QStringLiteral("形象设计：苏晓晴"));

    btn_enter = new TButton(clientArea(), QRect(360, 216, 75, 25), QStringLiteral("确认"));
    btn_enter->setObjectName(QStringLiteral("btn_enter"));
    btn_enter->setFont(TFont::make(QStringLiteral("宋体"), 16, TFont::Charset::Ansi));
    btn_enter->OnClick = [this](QObject* Sender) { btn_enterClick(Sender); };
    btn_enter->setFocus();
}
