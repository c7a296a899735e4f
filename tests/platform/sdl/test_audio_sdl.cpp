#include "support/harness.h"
#include "platform/trace_events.h"
#include "engine/platform/audio.h"
#include <SDL_mixer.h>
#include <fstream>

using engine::Audio;

namespace {

const std::string kTone = HOTEL_SOURCE_DIR "/tests/platform/fixtures/tone.mp3";

struct SdlAudioTest : EngineTest {
    void SetUp() override {
        EngineTest::SetUp();
        // The final 0 keeps a driver already set in the environment; this must come before the
        // device is opened.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        auto backend = engine::makeSdlAudio();
        ASSERT_NE(backend, nullptr) << "the dummy driver should always open";
        Audio::instance().setBackend(std::move(backend));
        Audio::instance().reset();
    }
    void TearDown() override {
        Audio::instance().setBackend(nullptr);   // closes the device
        EngineTest::TearDown();
    }
};

} // namespace

TEST_F(SdlAudioTest, EffectsGetChannelsAsNeededAndStopById) {
    Audio& a = Audio::instance();
    std::vector<unsigned> ids;
    // Looping keeps an effect from ending by itself and upsetting the counts below.
    for (int i = 0; i < 20; ++i) ids.push_back(a.playEffect(kTone, true, 1.0f, i % 2 ? 0.5f : -0.5f, 0.8f));
    EXPECT_EQ(ids.front(), 1u);
    EXPECT_EQ(ids.back(), 20u);
    EXPECT_EQ(Mix_Playing(-1), 20);   // more than the 16 channels opened with
    a.stopEffect(ids[4]);
    // Stopping the same id twice must take away one effect only: 20 becomes 19, not 18.
    a.stopEffect(ids[4]);
    EXPECT_EQ(Mix_Playing(-1), 19);
    a.stopAllEffects();
    EXPECT_EQ(Mix_Playing(-1), 0);
    // A stale id must not stop the effect now holding its old channel.
    unsigned fresh = a.playEffect(kTone, true);
    a.stopEffect(ids[0]);
    EXPECT_EQ(Mix_Playing(-1), 1);
    a.stopEffect(fresh);
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_TRUE(logLines().empty());
}

TEST_F(SdlAudioTest, MusicLoopsUntilStopped) {
    Audio& a = Audio::instance();
    a.setBackgroundMusicVolume(0.5f);
    a.playBackgroundMusic(kTone);
    EXPECT_TRUE(a.isBackgroundMusicPlaying());
    // Passing -1 only reads the volume; half of 128 is 64.
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);
    a.playBackgroundMusic(kTone);   // replacing is fine
    EXPECT_TRUE(a.isBackgroundMusicPlaying());
    a.stopBackgroundMusic();
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
}

TEST_F(SdlAudioTest, UndecodableFileLogsOnceAndStillGivesIds) {
    std::string bad = tempDir + "bad.mp3";
    // The temporary stream closes at the semicolon, so the bytes are written before playback opens
    // the file.
    std::ofstream(bad, std::ios::binary) << "this is not audio at all";
    Audio& a = Audio::instance();
    EXPECT_EQ(a.playEffect(bad), 1u);
    EXPECT_EQ(a.playEffect(bad), 2u);
    a.playBackgroundMusic(bad);
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    EXPECT_EQ(Mix_Playing(-1), 0);
    auto logs = logLines();
    ASSERT_EQ(logs.size(), 2u);   // once for the effect, once for the music
    EXPECT_NE(logs[0].find("audio: cannot decode " + bad), std::string::npos);
}
