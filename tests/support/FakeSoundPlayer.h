#pragma once

#include "platform/SoundPlayer.h"

// Counts the plays and preloads.
class FakeSoundPlayer : public SoundPlayer
{
public:
    void play() override { ++plays; }
    void preload() override { ++preloads; }
    int plays = 0;
    int preloads = 0;
};
