#include "engine/platform/audio.h"
#include "engine/platform/files.h"
#include "engine/base/trace.h"
#include <algorithm>
#include <cmath>

namespace engine {

namespace {

std::string resolve(const std::string& path) {
    std::string full = Files::instance().fullPathFor(path);
    if (full.empty()) log("audio: missing %s", path.c_str());
    return full;
}

} // namespace

Audio& Audio::instance() { static Audio a; return a; }
Audio::Audio() : backend_(makeRecordingAudio()) {}
Audio::~Audio() = default;

void Audio::setBackend(std::unique_ptr<AudioBackend> b) {
    backend_ = b ? std::move(b) : makeRecordingAudio();
    backend_->setMusicVolume(volume_);
}

void Audio::playBackgroundMusic(const std::string& path, bool loop) {
    Trace::instance().record("music", {TraceField::str("path", path)});
    music_ = path;
    std::string full = resolve(path);
    if (full.empty()) backend_->stopMusic();
    else backend_->playMusic(full, loop);
}

void Audio::stopBackgroundMusic() {
    Trace::instance().record("music_stop", {});
    music_.clear();
    backend_->stopMusic();
}

void Audio::setBackgroundMusicVolume(float v) {
    if (std::isnan(v)) {
        log("audio: music volume is not a number, kept at %g", static_cast<double>(volume_));
        return;
    }
    volume_ = std::clamp(v, 0.0f, 1.0f);
    Trace::instance().record("music_volume", {TraceField::num("v", volume_)});
    backend_->setMusicVolume(volume_);
}

bool Audio::isBackgroundMusicPlaying() const { return backend_->isMusicPlaying(); }

unsigned Audio::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    unsigned id = nextId_++;
    Trace::instance().record("effect", {TraceField::str("path", path), TraceField::boolean("loop", loop), TraceField::integer("id", id)});
    std::string full = resolve(path);
    if (!full.empty()) backend_->playEffect(full, loop, pitch, std::clamp(pan, -1.0f, 1.0f), std::max(gain, 0.0f), id);
    return id;
}

void Audio::stopEffect(unsigned id) {
    Trace::instance().record("effect_stop", {TraceField::integer("id", id)});
    backend_->stopEffect(id);
}

void Audio::stopAllEffects() {
    Trace::instance().record("effects_stop_all", {});
    backend_->stopAllEffects();
}

void Audio::reset() {
    backend_->stopAllEffects();
    backend_->stopMusic();
    music_.clear();
    volume_ = 1;
    backend_->setMusicVolume(volume_);
    nextId_ = 1;
}

} // namespace engine
