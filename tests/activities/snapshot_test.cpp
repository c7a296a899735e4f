// The photo scene on the virtual clock, over a real picture file in the
// writable directory: the picture covers the screen, save captures it again
// without the buttons and unsquashed, "savePhoto" goes out only once that
// file is complete, a failed save can be tried again, and home leads back.
#include "activity_fixture.h"
#include "engine/platform/files.h"
#include "engine/media/menu.h"
#include "engine/media/texture.h"
#include "game/activities/Coins.h"
#include "game/activities/GamePlaySceneSnapShot.h"
#include "game/shell/Keys.h"
#include <filesystem>
#include <fstream>

using engine::Vec2;
using Scene = GamePlaySceneSnapShot;

namespace {
const Vec2 kHome{84, 220}, kSave{84, 80};
const uint8_t kBlue[4] = {20, 40, 200, 255};

struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    const uint8_t* at(int x, int yFromTop) const { return &px[(size_t(yFromTop) * w + x) * 4]; }
};

// The picture as a reader of the file sees it now; empty when it does not decode.
Image readPng(const std::filesystem::path& p) {
    Image img;
    auto bytes = engine::Files::readFile(p.string());
    if (!bytes || !engine::decodePng(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), img.w, img.h, img.px, p))
        return {};
    return img;
}
} // namespace

class Photo : public ActivityTest {
protected:
    Scene* scene = nullptr;
    std::filesystem::path photo;
    // Each "savePhoto" with what the file held at that moment.
    std::vector<Image> atSend;

    void SetUp() override {
        ActivityTest::SetUp();
        atSend.clear();
        photo = std::filesystem::path(tempDir) / "GalleryImageName.png";
        // The decoration's capture: a plain blue picture of half the window.
        std::vector<uint8_t> px;
        for (int i = 0; i < 480 * 320; ++i) px.insert(px.end(), kBlue, kBlue + 4);
        ASSERT_TRUE(engine::encodePng(photo.string(), 480, 320, px.data()));
        host::setOutbound([this](const std::string& text) {
            if (text.find("\"savePhoto\"") != std::string::npos) atSend.push_back(readPng(photo));
            sent.push_back({now(), text.find("savePhoto") != std::string::npos ? "savePhoto" : "", text});
        });
    }
    void start() { scene = enter<Scene>(&Scene::createScene); }
    void press(Vec2 p) const { tap(scene->convertToWorldSpace(p)); }
};

TEST_F(Photo, ThePictureCoversTheScreenUnderTheCoinTotal) {
    start();
    EXPECT_EQ(scene->photoSprite->getScaleX(), 2);
    EXPECT_EQ(scene->photoSprite->getScaleY(), 2);
    EXPECT_EQ(scene->photoSprite->getPosition(), Vec2(0, 0));
    ASSERT_NE(scene->coins, nullptr);
    EXPECT_EQ(scene->coins->basket->getPosition(), Vec2(-654, 560));
    EXPECT_EQ(scene->coins->level, 1);
    EXPECT_TRUE(scene->snapMenu->isVisible());
}

TEST_F(Photo, SaveSendsSavePhotoOnceTheCompleteFileIsThere) {
    // A known banner squashes the scene (the exit dialog fits it); the saved photo is not squashed.
    settings().setBool(key::scaleY, true);
    settings().setInt(key::adData, 100);
    start();
    const float fitted = scene->getScaleY();
    ASSERT_LT(fitted, 1);
    const size_t before = heard().size();
    press(kSave);
    const auto got = heardAfter(before);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].path, "sounds/selection.mp3");
    EXPECT_EQ(got[1].path, "sounds/camera.mp3");
    EXPECT_FALSE(scene->snapMenu->isVisible());
    EXPECT_TRUE(atSend.empty());
    frames(2);

    ASSERT_EQ(atSend.size(), 1u);
    EXPECT_EQ(timesOf("savePhoto").size(), 1u);
    const Image& saved = atSend[0];
    ASSERT_EQ(saved.w, 960);
    EXPECT_EQ(saved.h, 640);
    // Where the save button stood, and the top row the black band would cover when squashed: the photo.
    for (Vec2 p : {Vec2{84, 640 - 80}, Vec2{480, 2}, Vec2{900, 600}}) {
        const uint8_t* c = saved.at(int(p.x), int(p.y));
        EXPECT_EQ(std::vector<uint8_t>(c, c + 3), std::vector<uint8_t>(kBlue, kBlue + 3)) << p.x << "," << p.y;
    }
    EXPECT_NE(sent.back().text.find(R"({"calling_method_name":"savePhoto"})"), std::string::npos) << "no parameters";
    EXPECT_TRUE(scene->snapMenu->isVisible());
    EXPECT_EQ(scene->getScaleY(), fitted);

    // Saving twice in one visit is impossible.
    press(kSave);
    frames(2);
    EXPECT_EQ(timesOf("savePhoto").size(), 1u);
    EXPECT_FALSE(scene->saveButton->isEnabled());
}

TEST_F(Photo, AFailedSaveSendsNothingAndLeavesTheButtonsForAnotherTry) {
    struct Case {
        const char* what;
        void (*spoil)(const std::filesystem::path& photo);
        void (*mend)(const std::filesystem::path& photo);
    } cases[] = {
        {"a directory of the photo's name",
         [](const std::filesystem::path& p) {
             std::filesystem::remove(p);
             std::filesystem::create_directory(p);
         },
         [](const std::filesystem::path& p) { std::filesystem::remove(p); }},
        {"a writable directory that cannot hold files",
         [](const std::filesystem::path& p) {
             std::ofstream(p.parent_path() / "plain") << "x";
             engine::Files::instance().setWritablePath((p.parent_path() / "plain").string());
         },
         [](const std::filesystem::path& p) { engine::Files::instance().setWritablePath(p.parent_path().string()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        start();
        c.spoil(photo);
        press(kSave);
        frames(2);
        EXPECT_TRUE(atSend.empty());
        EXPECT_NE(countEvents("\"ok\":false"), 0u);
        EXPECT_TRUE(scene->snapMenu->isVisible());
        EXPECT_TRUE(scene->saveButton->isEnabled());
        c.mend(photo);
        press(kSave);
        frames(2);
        ASSERT_EQ(atSend.size(), 1u);
        EXPECT_EQ(atSend[0].w, 960);
    }
}

TEST_F(Photo, HomeLeadsToTheMainMenuWithAShortFade) {
    start();
    const double pressed = now();
    press(kHome);
    press(kHome);
    EXPECT_FALSE(scene->homeButton->isEnabled());
    EXPECT_EQ(countEvents("\"ev\":\"scene\",\"name\":\"MainMenu\""), 1u);
    const double faded = firstTime([] { return !engine::Director::instance().isInTransition(); }, pressed + 2);
    EXPECT_NEAR(faded - pressed, 0.4, kFrameSlack);
}

TEST_F(Photo, AMissingPictureLeavesAWorkingScene) {
    std::filesystem::remove(photo);
    start();
    EXPECT_EQ(scene->photoSprite->getContentSize().width, 0);
    press(kSave);
    frames(2);
    EXPECT_EQ(atSend.size(), 1u);
}
