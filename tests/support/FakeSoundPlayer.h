#pragma once

#include "platform/SoundPlayer.h"

// Counts the plays.
class FakeSoundPlayer : public SoundPlayer
{
public:
    void play() override { ++plays; }
    int plays = 0;
};
