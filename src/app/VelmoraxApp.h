#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QWidget;
class VelmoraxServices;
class EditorWindow;
class WindowPresenter;

// The composition root: builds every platform implementation and every store
// once, the editor window, its menus and the tray, and hands each view what
// it uses. Lives for the whole run.
class VelmoraxApp : public QObject
{
    Q_OBJECT

public:
    // Makes the editor's root view; until the full editor arrives, the shell
    // shows the preview surface.
    using RootFactory = std::function<QWidget *(VelmoraxServices &services)>;

    explicit VelmoraxApp(QObject *parent = nullptr);
    ~VelmoraxApp() override;

    // Starts the program: registers the hot keys, then goes to the tray (or,
    // without a tray, shows the editor).
    void start();
    // Another start of the program asked this one to show itself: the
    // editor comes to the front, with a tray or without.
    void reopen();

    VelmoraxServices &services();
    EditorWindow &editorWindow();
    WindowPresenter &presenter();

private:
    struct Parts;
    std::unique_ptr<Parts> d;
};
