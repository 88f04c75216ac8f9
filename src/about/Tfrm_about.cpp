#include "Tfrm_about.h"

#include "JpegDecoder.h"
#include "PortalHosts.h"
#include "TButton.h"
#include "TImage.h"
#include "TLabel.h"

Tfrm_about* frm_about = nullptr;

namespace {

QFont labelFont()
{
    // Asked for by name; where the family is missing, fontconfig substitutes a CJK font.
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(15);
    return font;
}

TLabel* makeLabel(QWidget* parent, int left, int top, const QString& text)
{
    auto* label = new TLabel(parent, left, top);
    label->setFont(labelFont());
    label->setCaption(text);
    return label;
}

} // namespace

Tfrm_about::Tfrm_about(QWidget* owner)
    : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("frm_about"));
    setWindowTitle(QStringLiteral("关于我们"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);
    resize(kClientWidth, kClientHeight);

    Image1 = new TImage(this);
    Image1->resize(153, kClientHeight);
    Image1->setStretch(true);
    Image1->setAlign(TImage::Align::Left);
    Image1->setPicture(JpegDecoder::decodeFile(QStringLiteral(":/about/about.jpg")));

    Label1 = makeLabel(this, 184, 24,
                       QStringLiteral("RUDAVA网络电视(RUDAVA 2007) Build 2.12") + QChar('\n'));
    Label2 = makeLabel(this, 192, 48,
                       QStringLiteral("Copyright (C) 2007 麦朵网络 版权所有") + QChar('\n'));
    Label3 = makeLabel(this, 179, 72, QString(39, QChar('-')));
    Label4 = makeLabel(this, 184, 96,
                       QStringLiteral("官方网站：") + QStringLiteral("http://")
                           + QString::fromUtf8(portal::kMainHost));
    Label5 = makeLabel(this, 184, 120, QStringLiteral("软件作者：林晓东 陈默"));
    Label6 = makeLabel(this, 184, 144, QStringLiteral("界面设计：周小雨"));
    Label7 = makeLabel(this, 184, 168, QStringLiteral("软件推广：王海峰"));
    Label8 = makeLabel(this, 184, 192, QStringLiteral("形象设计：苏晓晴"));

    btn_enter = new TButton(this, QRect(360, 216, 75, 25), QStringLiteral("确认"));
    QFont buttonFont(QStringLiteral("宋体"));
    buttonFont.setPixelSize(16);
    btn_enter->setFont(buttonFont);
    connect(btn_enter, &TButton::clicked, this, &Tfrm_about::btn_enterClick);
    btn_enter->setFocus();
}

void Tfrm_about::btn_enterClick()
{
    close();
}
