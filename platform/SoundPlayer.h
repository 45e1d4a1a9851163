#pragma once

#include <memory>
#include <string>

// Plays one short sound, over and over. Without an audio device it stays silent
// (and says so once) while keeping its volume and playing state.
class SoundPlayer {
  public:
    SoundPlayer();
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    bool open(const std::string& path); // false, with one log line, when it cannot be read
    bool isPlaying() const;
    float volume() const;
    void setVolume(float volume);
    void gotoBeginning();
    void start();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
