#pragma once

#include "platform/HotKeyRegistrar.h"
#include "platform/KeyCodes.h"

#include <QList>
#include <QPair>

// Records grabs instead of making them; scripted refusals, scripted presses.
class FakeHotKeyRegistrar : public HotKeyRegistrar
{
public:
    using HotKeyRegistrar::HotKeyRegistrar;

    bool installSucceeds = true;
    int installCalls = 0;
    int ungrabCalls = 0;
    // Combinations the fake refuses, and how.
    QList<QPair<HotKeyCombination, GrabResult>> refusals;
    // The grabs currently held, and every grab ever asked for.
    QList<QPair<quint32, HotKeyCombination>> grabs;
    QList<QPair<quint32, HotKeyCombination>> grabLog;

    bool install() override
    {
        ++installCalls;
        return installSucceeds;
    }

    GrabResult grab(quint32 id, const HotKeyCombination &combination) override
    {
        grabLog.append({id, combination});
        if (!KeyCodes::x11FromVk(combination.virtualKeyCode))
            return GrabStatus::unsupportedKey;
        for (const auto &[refused, status] : std::as_const(refusals)) {
            if (refused == combination)
                return status;
        }
        grabs.append({id, combination});
        return GrabStatus::grabbed;
    }

    void ungrabAll() override
    {
        ++ungrabCalls;
        grabs.clear();
    }

    // A press of the hot key with this id, as the desktop would report it.
    void press(quint32 id) { emit pressed(id); }
};
