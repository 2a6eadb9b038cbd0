#pragma once

#include "platform/BundleInfo.h"
#include "platform/ProcessLauncher.h"
#include "settings/ScreenRecordingPermissionStore.h"
#include "support/FakePermissionGuide.h"
#include "support/FakeScreenCaptureAccess.h"
#include "support/ManualScheduler.h"
#include "support/RecordingAppTerminator.h"
#include "support/RecordingProcessLauncher.h"

#include <memory>

// A permission store on fakes: probes completed by hand, time moved by hand,
// guide calls, launches and quits recorded.
struct PermissionStoreFixture
{
    PermissionStoreFixture()
    {
        ScreenRecordingPermissionStore::Dependencies d;
        d.access = &access;
        d.scheduler = &scheduler;
        d.guide = &guide;
        d.launcher = &launcher;
        d.terminator = &terminator;
        d.info = &info;
        d.executablePath = executable;
        store = std::make_unique<ScreenRecordingPermissionStore>(d);
    }

    // Makes the store ready through a refresh whose probe lists a screen.
    void makeReady()
    {
        access.preflightAnswer = true;
        store->refresh();
        access.completeProbe(1, access.pendingProbes() - 1);
    }

    const QString executable = QStringLiteral("/opt/Velmorax Apps/velmorax; rm -rf ~");
    FakeScreenCaptureAccess access;
    ManualScheduler scheduler;
    FakePermissionGuide guide;
    RecordingProcessLauncher launcher;
    RecordingAppTerminator terminator;
    StaticBundleInfo info;
    std::unique_ptr<ScreenRecordingPermissionStore> store;
};
