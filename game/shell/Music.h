// The thin layer all game code plays sound through: the audio engine behind
// two persisted mute switches, read at every call ("isMuteOnOff" for music,
// "isSoundMute" for effects).
#pragma once
#include <string>

class Music {
public:
    // The effect's id, or 0 when effects are muted.
    unsigned playEffect(const std::string& path, bool loop);
    void stopAllEffect();
    void stopEffect(unsigned id);
    void playbackGroundMusic(const std::string& path);
    void setbackGroundMusicVolume(float v);

    // All sound off or back on (the desktop's M key), kept in both mute
    // switches so it lasts across launches. Off stops the effects and the
    // music; on brings back the music the game last asked for. True: now muted.
    static bool toggleAllSound();

    // From here on this object starts no effect: a scene that has begun to
    // leave must not sound on in the next one (sequences on its props run on
    // through the fade).
    void hush() { hushed_ = true; }
    bool isHushed() const { return hushed_; }

private:
    bool hushed_ = false;
};
