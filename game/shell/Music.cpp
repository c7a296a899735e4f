#include "game/shell/Music.h"
#include "engine/platform/audio.h"
#include "engine/platform/settings.h"
#include "engine/base/trace.h"
#include "game/shell/Keys.h"

// The mute switches are read at every call: a change takes effect at the next one.
static bool musicMuted() { return engine::Settings::instance().getBool(key::isMuteOnOff, false); }

// The music the game last asked for, muted or not: what unmuting brings back.
static std::string& askedMusic() {
    static std::string path;
    return path;
}

unsigned Music::playEffect(const std::string& path, bool loop) {
    if (hushed_) return 0;
    if (engine::Settings::instance().getBool(key::isSoundMute, false)) return 0;
    return engine::Audio::instance().playEffect(path, loop, 1.0f, 0.0f, 1.0f);
}

void Music::stopAllEffect() { engine::Audio::instance().stopAllEffects(); }

void Music::stopEffect(unsigned id) { engine::Audio::instance().stopEffect(id); }

void Music::playbackGroundMusic(const std::string& path) {
    bool muted = musicMuted();
    // Noted before the mute check, so a request made in silence is not lost.
    askedMusic() = path;
    engine::log("playing bg sound");
    if (muted) return;
    engine::log("playing bg sound");
    engine::Audio::instance().playBackgroundMusic(path, true);
}

void Music::setbackGroundMusicVolume(float v) {
    // A volume set while muted is dropped, not kept; toggleAllSound works it out again from
    // KSound.
    if (!musicMuted()) engine::Audio::instance().setBackgroundMusicVolume(v);
}

bool Music::toggleAllSound() {
    engine::Settings& s = engine::Settings::instance();
    // Either switch counts as muted. With music muted and effects on, the first call therefore
    // turns both on, and the next one silences both.
    const bool mute = !(s.getBool(key::isMuteOnOff, false) || s.getBool(key::isSoundMute, false));
    s.setBool(key::isMuteOnOff, mute);
    s.setBool(key::isSoundMute, mute);
    engine::Audio& audio = engine::Audio::instance();
    if (mute) {
        audio.stopAllEffects();
        // Music that is already playing is left alone, its volume included.
        audio.stopBackgroundMusic();
    } else if (!askedMusic().empty() && !audio.isBackgroundMusicPlaying()) {
        audio.playBackgroundMusic(askedMusic(), true);
        audio.setBackgroundMusicVolume(s.getBool(key::KSound, false) ? 1.0f : 0.0f);
    }
    return mute;
}
