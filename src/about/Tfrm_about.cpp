#include "Tfrm_about.h"

#include "JpegDecoder.h"
#include "PortalHosts.h"
#include "TButton.h"
#include "TFont.h"
#include "TImage.h"
#include "TLabel.h"

using namespace platform;

Tfrm_about* frm_about = nullptr;

namespace {

TLabel* makeLabel(QWidget* parent, const char* name, int left, int top, const QString& text)
{
    auto* label = new TLabel(parent, left, top);
    label->setObjectName(QLatin1String(name));
    label->setFont(TFont::make(QStringLiteral("宋体"), 15, TFont::Charset::Gb2312));
    label->setCaption(text);
    return label;
}

} // namespace

Tfrm_about::Tfrm_about(QWidget* owner)
    : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("frm_about"));
    setWindowTitle(QStringLiteral("关于我们"));
    setFont(TFont::make(QStringLiteral("MS Sans Serif"), 11));
    resize(kClientWidth, kClientHeight);

    Image1 = new TImage(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->resize(153, kClientHeight);
    Image1->setStretch(true);
    Image1->setAlign(TImage::Align::Left);
    Image1->setPicture(JpegDecoder::decodeFile(QStringLiteral(":/about/about.jpg")));

    Label1 = makeLabel(this, "Label1", 184, 24,
                       QStringLiteral("RUDAVA网络电视(RUDAVA 2007) Build 2.12") + QChar('\n'));
    Label2 = makeLabel(this, "Label2", 192, 48,
                       QStringLiteral("Copyright (C) 2007 麦朵网络 版权所有") + QChar('\n'));
    Label3 = makeLabel(this, "Label3", 179, 72, QString(39, QChar('-')));
    Label4 = makeLabel(this, "Label4", 184, 96,
                       QStringLiteral("官方网站：") + QStringLiteral("http://")
                           + QString::fromUtf8(portal::kMainHost));
    Label5 = makeLabel(this, "Label5", 184, 120, QStringLiteral("软件作者：林晓东 陈默"));
    Label6 = makeLabel(this, "Label6", 184, 144, QStringLiteral("界面设计：周小雨"));
    Label7 = makeLabel(this, "Label7", 184, 168, QStringLiteral("软件推广：王海峰"));
    Label8 = makeLabel(this, "Label8", 184, 192, QStringLiteral("形象设计：苏晓晴"));

    btn_enter = new TButton(this, QRect(360, 216, 75, 25), QStringLiteral("确认"));
    btn_enter->setObjectName(QStringLiteral("btn_enter"));
    btn_enter->setFont(TFont::make(QStringLiteral("宋体"), 16, TFont::Charset::Ansi));
    connect(btn_enter, &TButton::clicked, this, &Tfrm_about::btn_enterClick);
    btn_enter->setFocus();
}

void Tfrm_about::btn_enterClick()
{
    close();
}
