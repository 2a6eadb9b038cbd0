#pragma once
<<<<<<< HEAD

// Plays the capture confirmation sound.
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    // Restarts the sound from the beginning; silent without a device or file.
    virtual void play() = 0;
};
=======
class SoundPlayer { public: virtual ~SoundPlayer() = default; virtual void play() = 0; };
>>>>>>> capture-platform
