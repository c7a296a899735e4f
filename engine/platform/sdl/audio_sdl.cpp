// SDL2_mixer backend for the desktop runner.
#include "engine/platform/audio.h"
#include "engine/base/trace.h"
#include "engine/platform/files.h"
#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <unordered_map>
#include <vector>

namespace engine {

namespace {

int mixVolume(float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

class SdlAudio : public AudioBackend {
public:
    SdlAudio() { Mix_AllocateChannels(static_cast<int>(owner_.size())); }
    ~SdlAudio() override {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        if (music_) Mix_FreeMusic(music_);
        for (auto& [path, chunk] : chunks_)
            if (chunk) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void playMusic(const std::string& location, bool loop) override {
        stopMusic();
        // Streamed from memory: the bytes stay while the music does.
        if (auto bytes = Files::readFile(location)) musicBytes_ = std::move(*bytes);
        SDL_RWops* rw = SDL_RWFromConstMem(musicBytes_.data(), int(musicBytes_.size()));
        music_ = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
        if (!music_) {
            log("audio: cannot decode %s: %s", location.c_str(), Mix_GetError());
            return;
        }
        if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) log("audio: cannot play %s: %s", location.c_str(), Mix_GetError());
    }

    void stopMusic() override {
        Mix_HaltMusic();
        if (music_) Mix_FreeMusic(music_);
        music_ = nullptr;
        musicBytes_.clear();
    }

    void setMusicVolume(float v) override { Mix_VolumeMusic(mixVolume(v)); }
    bool isMusicPlaying() const override { return Mix_PlayingMusic() != 0; }

    unsigned playEffect(const std::string& location, bool loop, float, float pan, float gain, unsigned id) override {
        Mix_Chunk* chunk = load(location);
        if (!chunk) return 0;
        int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        if (ch < 0) {   // every channel busy: grow and retry once
            Mix_AllocateChannels(static_cast<int>(owner_.size()) * 2);
            ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        }
        if (ch < 0) {
            log("audio: cannot play %s: %s", location.c_str(), Mix_GetError());
            return 0;
        }
        owner_.resize(std::max<size_t>(owner_.size(), Mix_AllocateChannels(-1)));
        owner_[static_cast<size_t>(ch)] = id;
        Mix_Volume(ch, mixVolume(gain));
        // A channel keeps its panning from the last effect it played.
        Uint8 left = static_cast<Uint8>(255 * std::min(1.0f, 1.0f - pan));
        Uint8 right = static_cast<Uint8>(255 * std::min(1.0f, 1.0f + pan));
        Mix_SetPanning(ch, left, right);
        return id;
    }

    void stopEffect(unsigned id) override {
        // The channel may since have been handed to a newer effect.
        for (size_t ch = 0; ch < owner_.size(); ++ch)
            if (owner_[ch] == id) Mix_HaltChannel(static_cast<int>(ch));
    }

    void stopAllEffects() override { Mix_HaltChannel(-1); }

private:
    // Decoded once per path; a failure is remembered so it is logged once.
    Mix_Chunk* load(const std::string& location) {
        auto it = chunks_.find(location);
        if (it != chunks_.end()) return it->second;
        auto bytes = Files::readFile(location);
        SDL_RWops* rw = bytes ? SDL_RWFromConstMem(bytes->data(), int(bytes->size())) : nullptr;
        Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
        if (!chunk) log("audio: cannot decode %s: %s", location.c_str(), Mix_GetError());
        chunks_.emplace(location, chunk);
        return chunk;
    }

    std::vector<unsigned> owner_ = std::vector<unsigned>(16, 0);   // channel -> effect id
    std::unordered_map<std::string, Mix_Chunk*> chunks_;
    Mix_Music* music_ = nullptr;
    std::string musicBytes_;
};

} // namespace

std::unique_ptr<AudioBackend> makeSdlAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("audio: no audio device (%s), recording instead", SDL_GetError());
        return nullptr;
    }
    if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0) log("audio: no MP3 decoder: %s", Mix_GetError());
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log("audio: cannot open the audio device (%s), recording instead", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::make_unique<SdlAudio>();
}

} // namespace engine
