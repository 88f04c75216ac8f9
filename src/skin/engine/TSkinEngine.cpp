#include "TSkinEngine.h"

#include "ScreenCentring.h"
#include "SkinFileError.h"
#include "SkinProperties.h"
#include "SkinStyle.h"
#include "SkinnedWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QMessageBox>
#include <QWidget>

namespace {
// The user sees only the version message for a damaged skin; why it is damaged goes to the
// log, so that a user's report can be diagnosed.
Q_LOGGING_CATEGORY(lcSkin, "maiduo.skin")

void logDamaged(const QString& source, const std::string& why)
{
    qCWarning(lcSkin).noquote() << source << "is damaged:" << QString::fromStdString(why);
}
} // namespace

TSkinEngine::TSkinEngine(QObject* parent) : QObject(parent)
{
    applyTimer_.setSingleShot(true);
    applyTimer_.setInterval(kApplyDelayMs);
    applyTimer_.setTimerType(Qt::PreciseTimer);
    connect(&applyTimer_, &QTimer::timeout, this, &TSkinEngine::applyLoaded);
}

TSkinEngine::~TSkinEngine()
{
    // The application keeps the style; without the engine its menus are the base style's.
    if (style_)
        style_->setMenuTheme(nullptr);
}

void TSkinEngine::setSkinStream(const QByteArray& skinFile)
{
    if (skinFile.isEmpty()) {
        broken_ = true;
        return;
    }
    const skin::SkinLoadResult result = skin::loadSkinData(reinterpret_cast<const std::uint8_t*>(skinFile.constData()),
                                                           static_cast<std::size_t>(skinFile.size()));
    const QString source = QStringLiteral("the built-in skin");
    SkinThemePtr theme;
    if (result.status == skin::SkinLoadResult::Status::Loaded) {
        theme = themeOf(result, source);
    } else if (result.status == skin::SkinLoadResult::Status::Damaged) {
        logDamaged(source, result.detail);
        showVersionMessage();
    }
    if (!theme) {
        broken_ = true;
        return;
    }
    setTheme(theme);
    if (active_) {
        installStyle();
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && wantsSkin(window))
                skinWindow(window);
    }
}

void TSkinEngine::setActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    if (active_) {
        qApp->installEventFilter(this);
        if (!skinning())
            return;
        installStyle();
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && wantsSkin(window))
                skinWindow(window);
        refreshMenus();
    } else {
        qApp->removeEventFilter(this);
        for (QWidget* window : QApplication::topLevelWidgets())
            if (SkinnedWindow* skinned = SkinnedWindow::of(window))
                skinned->unskin();
        refreshMenus();
    }
}

void TSkinEngine::setSkinFile(const QString& path)
{
    using Status = skin::SkinLoadResult::Status;
    skinFile_ = path;
    const std::string file = path.toStdString();
    const skin::SkinLoadResult result = fileReader_ ? fileReader_(file) : skin::loadSkinFile(file);
    const QString source = QStringLiteral("skin file \"%1\"").arg(path);
    switch (result.status) {
    case Status::Missing: {
        // Mostly a program started outside its folder; said once per place looked in, as the
        // viewer may well choose the skin again.
        const QString where = QFileInfo(path).absoluteFilePath();
        if (!missingToldOf_.contains(where)) {
            missingToldOf_.insert(where);
            qCInfo(lcSkin).noquote() << QStringLiteral("skin file \"%1\" not found").arg(where);
        }
        return;
    }
    case Status::CannotOpen:
        throw SkinFileError(result.message);
    case Status::Damaged:
        logDamaged(source, result.detail);
        showVersionMessage();
        return;
    case Status::Loaded:
        if (SkinThemePtr theme = themeOf(result, source)) {
            loaded_ = theme;
            applyTimer_.start();
        }
        return;
    }
}

SkinThemePtr TSkinEngine::themeOf(const skin::SkinLoadResult& result, const QString& source)
{
    SkinThemePtr theme = SkinTheme::fromSkin(result.skin);
    if (!theme) {
        // bitmaps that do not fit the description: a damaged file
        logDamaged(source, "its bitmaps do not fit its description");
        showVersionMessage();
    }
    return theme;
}

void TSkinEngine::applyLoaded()
{
    if (!loaded_ || broken_) {
        loaded_.reset();
        return;
    }
    setTheme(std::move(loaded_));
    loaded_.reset();
    if (!active_)
        return;
    installStyle();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (SkinnedWindow* skinned = SkinnedWindow::of(window))
            skinned->applyTheme(theme_);
    refreshMenus();
    emit skinApplied();
}

void TSkinEngine::skinWindow(QWidget* window)
{
    if (!skinning() || !window)
        return;
    SkinnedWindow* skinned = SkinnedWindow::of(window);
    if (!skinned)
        skinned = new SkinnedWindow(window);
    skinned->applyTheme(theme_);
}

bool TSkinEngine::wantsSkin(const QWidget* window) const
{
    if (SkinProperties::isDisabled(window) || qobject_cast<const QMenu*>(window))
        return false;
    const Qt::WindowType type = window->windowType();
    if (type != Qt::Window && type != Qt::Dialog)
        return false;
    // a window that chose to have no frame, or one the window manager never sees, keeps its look
    return !(window->windowFlags() & (Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint))
           || SkinnedWindow::of(window);
}

bool TSkinEngine::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        // Sent before the window maps, so it appears skinned without a flicker.
        if (watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && skinning() && !SkinnedWindow::of(widget) && wantsSkin(widget))
                skinWindow(widget);
        }
        break;
    case QEvent::Polish:
        if (auto* menu = qobject_cast<QMenu*>(watched))
            prepareMenu(menu);
        break;
    default:
        break;
    }
    return false;
}

void TSkinEngine::prepareMenu(QMenu* menu) const
{
    if (SkinProperties::isDisabled(menu))
        return;
    menu->setFont(skinning() ? theme_->menu().font : QFont());
}

void TSkinEngine::refreshMenus() const
{
    // A menu works out its item sizes once; the next time it opens it must do so anew.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* menu = qobject_cast<QMenu*>(widget)) {
            prepareMenu(menu);
            QEvent styleChange(QEvent::StyleChange);
            QCoreApplication::sendEvent(menu, &styleChange);
        }
    }
}

void TSkinEngine::installStyle()
{
    if (style_ || !skinning())
        return;
    style_ = new SkinStyle(QApplication::style()->name());
    style_->setMenuTheme(theme_);
    QApplication::setStyle(style_);
}

void TSkinEngine::setTheme(SkinThemePtr theme)
{
    theme_ = std::move(theme);
    if (style_)
        style_->setMenuTheme(theme_);
}

void TSkinEngine::showVersionMessage()
{
    // The application's standard message box, never skinned.
    QMessageBox box;
    SkinProperties::setDisabled(&box);
    box.setWindowTitle(titleSource_ ? titleSource_() : QGuiApplication::applicationDisplayName());
    box.setIcon(QMessageBox::NoIcon);
    box.setTextFormat(Qt::PlainText);
    // The message's two lines are joined by a carriage return, which Qt's text drawing (6.4)
    // would show as a space.
    box.setText(QString::fromUtf8(skin::kOlderSkinFileMessage).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK")); // as it is, in any language
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
        label->setWordWrap(true);
    new ScreenCentring(&box);
    if (messageHook_) {
        messageHook_(box);
        return;
    }
    // Never exec(): an application-modal box blocks the tray icon, whose menu and left click
    // must keep working while the message is up.
    box.setWindowModality(Qt::NonModal);
    if (modalRunner_) {
        modalRunner_(box);
        return;
    }
    QEventLoop loop;
    connect(&box, &QDialog::finished, &loop, &QEventLoop::quit);
    box.show();
    loop.exec();
}
