#pragma once

// Catches every error box while it lives: records what the box showed and what the program's
// windows looked like meanwhile, then dismisses it with OK.
#include "Application.h"
#include "ErrorBox.h"

#include <QAbstractButton>
#include <QMessageBox>

#include <functional>

struct ShownErrorBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool visible = false;
};

class ErrorBoxCatcher {
public:
    explicit ErrorBoxCatcher(std::function<void()> whileUp = {})
    {
        platform::ErrorBox::setHook([this, whileUp = std::move(whileUp)](QMessageBox& box) {
            boxes.push_back({box.windowTitle(), box.text(), box.icon(), box.standardButtons(), box.isVisible()});
            if (whileUp)
                whileUp();
            box.button(QMessageBox::Ok)->click();
        });
    }
    ~ErrorBoxCatcher() { platform::ErrorBox::setHook({}); }

    std::vector<ShownErrorBox> boxes;
};
