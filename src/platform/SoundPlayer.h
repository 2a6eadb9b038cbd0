#pragma once

// Plays the capture confirmation sound.
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    // Restarts the sound from the beginning; silent without a device or file.
    virtual void play() = 0;
};
