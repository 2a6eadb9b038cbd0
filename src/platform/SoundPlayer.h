#pragma once
class SoundPlayer { public: virtual ~SoundPlayer() = default; virtual void play() = 0; };
