// Audio: one background-music channel and any number of effects with ids.
// Two backends: recording (headless runs and tests; every call goes to the
// trace, ids count up from 1) and SDL2_mixer (desktop). A missing or
// undecodable file gives one log line; playEffect still returns an id.
#pragma once
#include <memory>
#include <string>

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void playMusic(const std::string& absPath, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void setMusicVolume(float v) = 0;
    virtual bool isMusicPlaying() const = 0;
    virtual unsigned playEffect(const std::string& absPath, bool loop, float pitch, float pan, float gain, unsigned id) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
};

class Audio {
public:
    static Audio& instance();
    void setBackend(std::unique_ptr<AudioBackend> b);   // default: recording
    void playBackgroundMusic(const std::string& path, bool loop = true);
    void stopBackgroundMusic();
    void setBackgroundMusicVolume(float v);
    float getBackgroundMusicVolume() const { return volume_; }
    bool isBackgroundMusicPlaying() const;
    const std::string& currentMusic() const { return music_; }
    unsigned playEffect(const std::string& path, bool loop = false, float pitch = 1, float pan = 0, float gain = 1);
    void stopEffect(unsigned id);
    void stopAllEffects();
    void reset();     // tests: ids restart at 1, nothing playing
private:
    Audio();
    ~Audio();
    std::unique_ptr<AudioBackend> backend_;
    std::string music_;
    float volume_ = 1;
    unsigned nextId_ = 1;
};

std::unique_ptr<AudioBackend> makeRecordingAudio();
std::unique_ptr<AudioBackend> makeSdlAudio();   // null when no device could be opened

} // namespace engine
