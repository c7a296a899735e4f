// Audio sink for headless runs and tests: keeps what would be sounding.
#include "engine/platform/audio.h"
#include <algorithm>

namespace engine {

void RecordingAudio::playMusic(const std::string& location, bool loop) {
    music_ = location;
    musicLoop_ = loop;
}

void RecordingAudio::stopMusic() { music_.clear(); }

unsigned RecordingAudio::playEffect(const std::string& location, bool loop, float pitch, float pan, float gain, unsigned id) {
    effects_.push_back({id, location, loop, pitch, pan, gain});
    return id;
}

void RecordingAudio::stopEffect(unsigned id) {
    std::erase_if(effects_, [id](const Effect& e) { return e.id == id; });
}

std::unique_ptr<AudioBackend> makeRecordingAudio() { return std::make_unique<RecordingAudio>(); }

} // namespace engine
