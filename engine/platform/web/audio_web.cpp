// Sound in the browser: Web Audio plays what the browser decodes from the
// game's own files (bridge.js). Browsers start sound only after the first
// touch or key; until then the context waits, and nothing here changes.
#include "engine/platform/audio.h"

extern "C" {
void hotel_audio_music(const char* path, int loop);
void hotel_audio_music_stop();
void hotel_audio_music_volume(float v);
int hotel_audio_music_playing();
void hotel_audio_effect(const char* path, int loop, float pitch, float pan, float gain, unsigned id);
void hotel_audio_effect_stop(unsigned id);
void hotel_audio_effects_stop();
}

namespace engine {

namespace {
class WebAudio : public AudioBackend {
public:
    void playMusic(const std::string& absPath, bool loop) override { hotel_audio_music(absPath.c_str(), loop); }
    void stopMusic() override { hotel_audio_music_stop(); }
    void setMusicVolume(float v) override { hotel_audio_music_volume(v); }
    bool isMusicPlaying() const override { return hotel_audio_music_playing() != 0; }
    unsigned playEffect(const std::string& absPath, bool loop, float pitch, float pan, float gain, unsigned id) override {
        hotel_audio_effect(absPath.c_str(), loop, pitch, pan, gain, id);
        return id;
    }
    void stopEffect(unsigned id) override { hotel_audio_effect_stop(id); }
    void stopAllEffects() override { hotel_audio_effects_stop(); }
};
} // namespace

std::unique_ptr<AudioBackend> makeWebAudio() { return std::make_unique<WebAudio>(); }

} // namespace engine
