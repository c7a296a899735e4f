// Audio: one background-music channel and any number of effects with ids.
// Two backends: recording (headless runs and tests; every call goes to the
// trace, ids count up from 1) and SDL2_mixer (desktop). A missing or
// undecodable file gives one log line; playEffect still returns an id.
//
// The facade traces every call: effect{path,loop,id} effect_stop{id}
// effects_stop_all music{path} music_stop music_volume{v}. Paths in the trace
// are the asset paths as given; backends receive locations (files.h), which
// they read through Files::readFile.
// A missing music file still replaces (stops) the music that was playing.
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void playMusic(const std::string& location, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void setMusicVolume(float v) = 0;
    virtual bool isMusicPlaying() const = 0;
    // Plays under the facade's `id`; returns it, or 0 when nothing could play.
    virtual unsigned playEffect(const std::string& location, bool loop, float pitch, float pan, float gain, unsigned id) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
};

class Audio {
public:
    static Audio& instance();
    void setBackend(std::unique_ptr<AudioBackend> b);   // default (and null): recording
    AudioBackend* backend() const { return backend_.get(); }
    void playBackgroundMusic(const std::string& path, bool loop = true);
    void stopBackgroundMusic();
    void setBackgroundMusicVolume(float v);             // clamped to 0..1; NaN ignored
    float getBackgroundMusicVolume() const { return volume_; }
    bool isBackgroundMusicPlaying() const;
    const std::string& currentMusic() const { return music_; }
    unsigned playEffect(const std::string& path, bool loop = false, float pitch = 1, float pan = 0, float gain = 1);
    void stopEffect(unsigned id);
    void stopAllEffects();
    void reset();     // tests: ids restart at 1, nothing playing, volume 1 (not traced)
private:
    Audio();
    ~Audio();
    std::unique_ptr<AudioBackend> backend_;
    std::string music_;
    float volume_ = 1;
    unsigned nextId_ = 1;
};

// The recording backend keeps what would be sounding. It knows no durations:
// an effect stays listed until it is stopped.
class RecordingAudio : public AudioBackend {
public:
    struct Effect {
        unsigned id;
        std::string path;
        bool loop;
        float pitch, pan, gain;
    };
    void playMusic(const std::string& location, bool loop) override;
    void stopMusic() override;
    void setMusicVolume(float v) override { volume_ = v; }
    bool isMusicPlaying() const override { return !music_.empty(); }
    unsigned playEffect(const std::string& location, bool loop, float pitch, float pan, float gain, unsigned id) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override { effects_.clear(); }

    const std::vector<Effect>& effects() const { return effects_; }
    const std::string& music() const { return music_; }
    bool musicLoops() const { return musicLoop_; }
    float musicVolume() const { return volume_; }
private:
    std::vector<Effect> effects_;
    std::string music_;
    bool musicLoop_ = false;
    float volume_ = 1;
};

std::unique_ptr<AudioBackend> makeRecordingAudio();
// Defined in hotel_engine_sdl (desktop only). Opens the default device at
// 44100 Hz; null when no device could be opened (e.g. in CI). Pitch is
// ignored (SDL2_mixer cannot resample per channel); pan uses Mix_SetPanning.
std::unique_ptr<AudioBackend> makeSdlAudio();

} // namespace engine
