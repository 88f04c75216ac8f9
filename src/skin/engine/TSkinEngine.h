#pragma once

#include "SkinLoader.h"
#include "SkinTheme.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>

class QDialog;
class QMenu;
class QMessageBox;
class QWidget;
class SkinStyle;

// The skin engine component. Once active it skins every top-level window of the program when
// the window is first shown (the main window, about windows, message boxes and other
// dialogs) and draws every popup menu, all from the skin in force. A window or menu marked
// with SkinProperties::setDisabled stays as it is; widgets marked with setPanel take the
// skin's panel colours and bevel (SkinProperties.h).
//
// The skin in force is the built-in one read from setSkinStream() until a skin file assigned
// with setSkinFile() loads; on every failure the skin in force stays.
class TSkinEngine : public QObject {
    Q_OBJECT
public:
    // How long after a skin file has loaded the windows take it.
    static constexpr int kApplyDelayMs = 250;

    explicit TSkinEngine(QObject* parent = nullptr);
    ~TSkinEngine() override;

    // The built-in skin: a whole skin file. Empty: nothing is ever skinned, and nothing is
    // said. Damaged or of another version: the version message, and nothing is ever skinned.
    void setSkinStream(const QByteArray& skinFile);

    bool active() const { return active_; }
    // On: skin every window from now on and draw the menus. Off: give every window its own
    // frame back.
    void setActive(bool active);

    // Loads a skin file, the path resolved against the current directory. A missing file (or
    // a folder) does nothing but tell the log where it was looked for, once per full path; one
    // that cannot be opened throws SkinFileError with the message
    // "Cannot open file "<full path>". <reason>"; a damaged file or one of another version
    // shows the version message. A file that loads is taken by every skinned window,
    // shown or hidden, kApplyDelayMs later. Assigning the same file again loads it again.
    void setSkinFile(const QString& path);
    QString skinFile() const { return skinFile_; }

    // The skin in force; nullptr while nothing is skinned.
    SkinThemePtr theme() const { return theme_; }
    // The skinned window's controller checks; true once the engine skins windows and menus.
    bool skinning() const { return active_ && theme_ && !broken_; }

    // Where the application's title comes from, the caption of the version message; by
    // default the application's display name.
    void setTitleSource(std::function<QString()> source) { titleSource_ = std::move(source); }

    // Runs a dialog modally and returns once it is dismissed: the program gives its own modal
    // loop, which keeps the tray icon live and the other windows out of the way. Without one
    // the engine runs a plain event loop; the dialog is never Qt-modal either way, as that
    // would stop the tray icon while it is up.
    using ModalRunner = std::function<void(QDialog&)>;
    void setModalRunner(ModalRunner runner) { modalRunner_ = std::move(runner); }

    // Tests: called with the version message box, fully set up, in place of showing it.
    using MessageHook = std::function<void(QMessageBox&)>;
    void setVersionMessageHook(MessageHook hook) { messageHook_ = std::move(hook); }
    // Tests: reads skin files in place of the file system.
    using FileReader = std::function<skin::SkinLoadResult(const std::string& path)>;
    void setFileReader(FileReader reader) { fileReader_ = std::move(reader); }
    // Tests: whether a new skin is waiting for its delay to pass.
    bool applyPending() const { return applyTimer_.isActive(); }

    // Skins one top-level window now, as the first show does.
    void skinWindow(QWidget* window);

signals:
    // every skinned window has taken a newly loaded skin
    void skinApplied();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool wantsSkin(const QWidget* window) const;
    void applyLoaded();
    void prepareMenu(QMenu* menu) const;
    void refreshMenus() const;
    void showVersionMessage();
    void installStyle();
    // the skin in force, for the windows to come and the style's menus
    void setTheme(SkinThemePtr theme);
    // the theme of a loaded skin; nullptr (after the version message and a log line naming
    // source) when it cannot be drawn
    SkinThemePtr themeOf(const skin::SkinLoadResult& result, const QString& source);

    bool active_ = false;
    bool broken_ = false; // the built-in skin did not read: nothing is ever skinned
    bool streamRead_ = false;
    SkinThemePtr theme_;
    SkinThemePtr loaded_; // waiting for the apply delay
    QString skinFile_;
    QSet<QString> missingToldOf_; // full paths of missing skin files already in the log
    QTimer applyTimer_;
    QPointer<SkinStyle> style_;
    std::function<QString()> titleSource_;
    ModalRunner modalRunner_;
    MessageHook messageHook_;
    FileReader fileReader_;
};
