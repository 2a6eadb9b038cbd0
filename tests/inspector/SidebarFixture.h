#pragma once

#include "account/VelmoraxBackend.h"
#include "inspector/InspectorSidebar.h"
#include "model/ResourceLocator.h"
#include "platform/BundleInfo.h"
#include "platform/Environment.h"
#include "shortcuts/ShortcutSettings.h"

#include "editor/EditorFixture.h"
#include "support/FakeKeychain.h"
#include "support/FakeVideoFrameReader.h"
#include "support/ScriptedOpenPanels.h"

#include <QThreadPool>

#include <memory>

// The inspector column on the editor's shared objects: a real capture store
// and editor state (EditorFixture), a signed-out account client with no
// server, a shortcut store, a scripted open panel and a video frame reader
// whose answer the test sets. The built-in wallpapers come from the build's
// resources.
struct SidebarFixture : EditorFixture
{
    SidebarFixture()
    {
        ResourceLocator::overrideRoots(ResourceLocator::Roots::forProgram(testsupport::runtimeDir()));
        backend = std::make_unique<VelmoraxBackend>(
            VelmoraxBackend::Dependencies{&info, &environment, &keychain, accountDefaults.settings(), &clock, nullptr});
        shortcuts = std::make_unique<ShortcutSettings>(shortcutDefaults.settings());
        context.editorState = &state;
        context.captureStore = store.get();
        context.backend = backend.get();
        context.shortcutSettings = shortcuts.get();
        context.settingsOpener = &opener;
        context.videoFrameReader = &reader;
        context.openPanels = &panels;
        sidebar = std::make_unique<InspectorSidebar>(context);
    }

    ~SidebarFixture()
    {
        sidebar.reset();
        // No frame reading may outlive the reader it calls.
        QThreadPool::globalInstance()->waitForDone();
        ResourceLocator::overrideRoots(std::nullopt);
    }

    // Lets every frame reading end and its result reach the GUI thread.
    void settleVideoLoads()
    {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    StaticBundleInfo info;
    StaticEnvironment environment;
    testsupport::FakeKeychain keychain;
    testsupport::TempSettings accountDefaults;
    testsupport::TempSettings shortcutDefaults;
    std::unique_ptr<VelmoraxBackend> backend;
    std::unique_ptr<ShortcutSettings> shortcuts;
    testsupport::FakeVideoFrameReader reader;
    ScriptedOpenPanels panels;
    InspectorContext context;
    std::unique_ptr<InspectorSidebar> sidebar;
};
