#pragma once

// Plays the capture confirmation sound.
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    // Restarts the sound from the beginning; silent without a device or file.
    virtual void play() = 0;
    // Gets the sound ready in the background (a capture is starting), so the
    // play() that ends it starts at once; returns at once.
    virtual void preload() = 0;
};
