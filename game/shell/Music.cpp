#include "game/shell/Music.h"
#include "engine/audio.h"
#include "engine/settings.h"
#include "engine/trace.h"
#include "game/shell/Keys.h"

// The mute switches are read at every call: a change takes effect at the next one.
static bool musicMuted() { return engine::Settings::instance().getBool(key::isMuteOnOff, false); }

unsigned Music::playEffect(const std::string& path, bool loop) {
    if (hushed_) return 0;
    if (engine::Settings::instance().getBool(key::isSoundMute, false)) return 0;
    return engine::Audio::instance().playEffect(path, loop, 1.0f, 0.0f, 1.0f);
}

void Music::stopAllEffect() { engine::Audio::instance().stopAllEffects(); }

void Music::stopEffect(unsigned id) { engine::Audio::instance().stopEffect(id); }

void Music::playbackGroundMusic(const std::string& path) {
    bool muted = musicMuted();
    engine::log("playing bg sound");
    if (muted) return;
    engine::log("playing bg sound");
    engine::Audio::instance().playBackgroundMusic(path, true);
}

void Music::setbackGroundMusicVolume(float v) {
    if (!musicMuted()) engine::Audio::instance().setBackgroundMusicVolume(v);
}
