#include "asset_root.h"
#include "trace_events.h"
#include "engine/platform/audio.h"

using engine::Audio;
using engine::RecordingAudio;

namespace {

struct AudioTest : AssetRootTest {
    RecordingAudio* rec = nullptr;
    void SetUp() override {
        AssetRootTest::SetUp();
        putFile(root + "sounds/selection.mp3", "mp3");
        putFile(root + "sounds/bg.mp3", "mp3");
        // The backend goes in first, because the cast below fetches that same object back as rec,
        // a borrowed pointer that the fixture does not delete.
        Audio::instance().setBackend(engine::makeRecordingAudio());
        Audio::instance().reset();
        rec = dynamic_cast<RecordingAudio*>(Audio::instance().backend());
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use rec
        // without checking it.
        ASSERT_NE(rec, nullptr);
    }
    void TearDown() override {
        Audio::instance().reset();
        AssetRootTest::TearDown();
    }
    // Ids come in the backend's own order, so comparing the vectors also checks the order in which
    // effects started.
    std::vector<unsigned> playingIds() const {
        std::vector<unsigned> ids;
        for (const auto& e : rec->effects()) ids.push_back(e.id);
        return ids;
    }
};

} // namespace

TEST_F(AudioTest, EffectIdsCountUpAndEveryCallIsTraced) {
    Audio& a = Audio::instance();
    EXPECT_EQ(a.playEffect("sounds/selection.mp3"), 1u);
    EXPECT_EQ(a.playEffect("selection.mp3", true), 2u);
    EXPECT_EQ(a.playEffect("sounds/missing.mp3"), 3u);   // still an id
    a.stopEffect(1);
    a.stopAllEffects();

    std::vector<std::string> seen;
    for (const auto& line : engine::Trace::instance().lines()) {
        Json e = parseJson(line);
        // The time stamp is taken out and the rest is compared as exact text; JSON_PRESERVE_ORDER
        // makes the order of the fields count too.
        json_object_del(e.get(), "t");
        char* s = json_dumps(e.get(), JSON_COMPACT | JSON_PRESERVE_ORDER);
        seen.push_back(s);
        // json_dumps hands over malloc'ed memory; push_back has already copied the text.
        free(s);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{
        R"({"ev":"effect","path":"sounds/selection.mp3","loop":false,"id":1})",
        R"({"ev":"effect","path":"selection.mp3","loop":true,"id":2})",
        R"({"ev":"effect","path":"sounds/missing.mp3","loop":false,"id":3})",
        R"({"ev":"log","line":"audio: missing sounds/missing.mp3"})",
        R"({"ev":"effect_stop","id":1})",
        R"({"ev":"effects_stop_all"})",
    }));
}

TEST_F(AudioTest, BackendHearsResolvedPathsAndStops) {
    Audio& a = Audio::instance();
    unsigned one = a.playEffect("selection.mp3", false, 1.0f, 0.0f, 1.0f);
    unsigned two = a.playEffect("sounds/selection.mp3", true, 1.5f, -3.0f, 0.5f);
    a.playEffect("nothing.mp3");
    EXPECT_EQ(playingIds(), (std::vector<unsigned>{one, two}));   // a missing file plays nothing
    EXPECT_EQ(rec->effects()[0].path, "sounds/selection.mp3");
    EXPECT_TRUE(rec->effects()[1].loop);
    EXPECT_EQ(rec->effects()[1].pan, -1.0f);   // clamped
    a.stopEffect(one);
    a.stopEffect(99);
    EXPECT_EQ(playingIds(), (std::vector<unsigned>{two}));
    a.stopAllEffects();
    EXPECT_TRUE(playingIds().empty());
}

TEST_F(AudioTest, MusicPlaysReplacesStopsAndKeepsVolume) {
    Audio& a = Audio::instance();
    a.setBackgroundMusicVolume(0.0f);
    a.playBackgroundMusic("sounds/bg.mp3");
    EXPECT_TRUE(a.isBackgroundMusicPlaying());
    EXPECT_EQ(rec->music(), "sounds/bg.mp3");
    EXPECT_TRUE(rec->musicLoops());
    EXPECT_EQ(rec->musicVolume(), 0.0f);   // volume carries over to the new piece
    a.setBackgroundMusicVolume(2.0f);
    EXPECT_EQ(a.getBackgroundMusicVolume(), 1.0f);
    a.setBackgroundMusicVolume(NAN);
    EXPECT_EQ(rec->musicVolume(), 1.0f);

    a.playBackgroundMusic("sounds/gone.mp3");   // replaces: the old piece stops
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    EXPECT_EQ(a.currentMusic(), "sounds/gone.mp3");
    a.playBackgroundMusic("bg.mp3");
    a.stopBackgroundMusic();
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    EXPECT_EQ(a.currentMusic(), "");

    auto vols = traceEvents("music_volume");
    ASSERT_EQ(vols.size(), 2u);
    EXPECT_EQ(field(vols[1], "v"), "1");
    EXPECT_EQ(traceEvents("music").size(), 3u);
    EXPECT_EQ(traceEvents("music_stop").size(), 1u);
    EXPECT_EQ(field(traceEvents("music")[0], "path"), "\"sounds/bg.mp3\"");
}

TEST_F(AudioTest, ResetRestartsIds) {
    Audio::instance().playEffect("selection.mp3", true);
    Audio::instance().playBackgroundMusic("bg.mp3");
    // rec is read again after this, so reset has to empty the backend and not replace it.
    Audio::instance().reset();
    EXPECT_TRUE(playingIds().empty());
    EXPECT_FALSE(Audio::instance().isBackgroundMusicPlaying());
    EXPECT_EQ(Audio::instance().playEffect("selection.mp3"), 1u);
}
