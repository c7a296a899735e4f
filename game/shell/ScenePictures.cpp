// The pictures each scene class loads while it is built, decoded side by side
// before it is, and those it loads later in play, decoded on free workers
// while it plays (SceneFactory.h). A list is only a head start: a picture left
// out decodes as before, one listed but not used is let go after the build.
// tests/shell/scene_pictures_test.cpp says when a list no longer matches.
// Adding a scene is one entry: {"ClassName", join({kShared, {"folder/picture.png", ...}})},
#include "game/shell/ScenePictures.h"
#include <map>

namespace shell {

namespace {
using List = std::vector<std::string>;

// Concatenates pieces shared by several scenes.
List join(std::initializer_list<List> parts) {
    // The parts are copied one after another in the order given, and duplicates are kept. The
    // hub's list, for one, is 4 exit dialog pictures, 2 from kBand and 12 of its own, 18 in all.
    List all;
    for (const List& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The exit dialog (every scene's back key).
const List kExitDialog = {
    "scenes/exitMenu/dim.png", "scenes/exitMenu/panel.png", "scenes/exitMenu/yes.png", "scenes/exitMenu/no.png"};
// The interstitial overlay.
const List kAdLoading = {
    "Adloading/bg.png", "Adloading/textBg.png", "Adloading/pub.png", "Adloading/title.png", "Adloading/strip.png",
    "Adloading/bar.png", "Adloading/sparkle.png"};
// The coin bucket and its popup.
const List kCoins = {
    "coins/basket/basket.png", "coins/basket/bar.png", "coins/popup.png", "coins/text/congrats.png",
    "coins/text/youEarn.png", "coins/text/countPlist.png", "coins/complitionStar.png"};
// The completion popup.
const List kLevelUp = {"scenes/levelUp/panel.png", "scenes/levelUp/welldone.png", "scenes/levelUp/star.png"};
// Separate from kActivityFrame because the hub takes these two without the rest of the frame. It
// has to stay above kActivityFrame: constants in one file are initialised from top to bottom and
// join copies its parts at once, so a piece defined further down would be read before it is built.
const List kBand = {"back_btn.png", "next_btn.png"};   // back and next
// What the activity frame builds around every activity.
const List kActivityFrame =
    join({kBand, kAdLoading, kCoins, kLevelUp, kExitDialog,
          {"particles/star.png", "particles/spark.png", "hand-XS.png", "black.png"}});

// A key has to be spelled exactly like the class, since HOTEL_SCENE passes the class name as text,
// and like the name in Route.h, since createScene also looks up the names likelyNext returns. A
// misspelt key raises no error here: the lookup gives an empty list and the scene merely loses its
// head start.
const std::map<std::string_view, List>& lists() {
    // Filled once, on the first call, and constant afterwards, so references into it stay good
    // while the game runs. The first call copies the shared pieces above, so it has to come after
    // this file's constants are initialised, not from another file's static initialiser. Each list
    // holds its own copy of the pieces: the passport scene has the 27 names of kActivityFrame (2 +
    // 7 + 7 + 3 + 4 + 4) and 19 of its own, 46 in all.
    static const std::map<std::string_view, List> all = {
        {"MainMenu",
         join({kExitDialog, {
                   "mainMenu/bg.png", "mainMenu/play_btn.png", "mainMenu/more_fun.png", "particles/spark.png",
                   "mainMenu/boy/boy.png", "mainMenu/boy/white.png", "mainMenu/boy/lens.png",
                   "eyeBlinks/mian/eye-close-boy.png", "mainMenu/boy-lips/0.png", "mainMenu/girl/girl.png",
                   "mainMenu/girl/white.png", "mainMenu/girl/lens.png", "eyeBlinks/mian/eye-close-girl.png",
                   "mainMenu/girl-lips/0.png", "mainMenu/title.png", "mainMenu/pFront.png", "particles/star.png",
                   "black.png", "scenes/mainAd/privacy.png", "scenes/mainAd/newImg.png", "scenes/mainAd/newFrame.png",
                   "scenes/mainAd/ad.png", "scenes/mainAd/cross.png", "scenes/mainAd/dim.png",
                   "scenes/mainAd/modal.png", "scenes/mainAd/link.png", "scenes/mainAd/ok.png"}})},
        {"Splash",
         {"scenes/splash/bg.png", "scenes/splash/podium.png", "scenes/splash/logo.png", "scenes/splash/name.png",
          "scenes/splash/sub.png", "particles/star.png", "particles/candy.png"}},
        {"GamePlaySceneSelect",
         join({kExitDialog, kBand, {
                   "selection/bg.png", "particles/flower.png", "selection/tree.png", "selection/cloud.png",
                   "selection/btn_0.png", "selection/btn_1.png", "selection/btn_2.png", "selection/btn_3.png",
                   "selection/btn_4.png", "selection/btn_5.png", "selection/btn_6.png", "black.png"}})},
        {"GamePlayScenePassport",
         join({kActivityFrame, {
                   "passport/bg.png", "passport/machine.png", "passport/bag.png", "passport/bag-2.png",
                   "passport/bag-3.png", "passport/boy.png", "passport/girl.png", "passport/table.png",
                   "passport/back.png", "passport/passport.png", "passport/passportStuff/passportBack.png",
                   "passport/passportStuff/passport.png", "passport/passportStuff/stumpBtn.png",
                   "passport/passportStuff/approved.png", "passport/passportStuff/stump.png", "passport/key.png",
                   "passport/popup.png", "eyeBlinks/reseption/eye-close-boy.png",
                   "eyeBlinks/reseption/eye-close-girl.png"}})},
        {"GamePlaySceneRoomOutClean",
         join({kActivityFrame, {
                   "roomOutsideClean/bg.png", "roomOutsideClean/Door/0.png", "roomOutsideClean/paint.png",
                   "roomOutsideClean/boy/boy.png", "roomOutsideClean/boy/eyeWhite.png",
                   "roomOutsideClean/boy/lenz.png", "roomOutsideClean/boy/lips/0.png",
                   "roomOutsideClean/girl/girl.png", "roomOutsideClean/girl/whitePart.png",
                   "roomOutsideClean/girl/lenz.png", "roomOutsideClean/girl/lips/0.png",
                   "roomOutsideClean/spider1.png", "roomOutsideClean/spider2.png", "roomOutsideClean/brushBtn.png",
                   "roomOutsideClean/brush.png", "roomOutsideClean/tree.png", "roomOutsideClean/showerBtn.png",
                   "roomOutsideClean/sweeper.png", "roomOutsideClean/keyBtn.png", "roomOutsideClean/key/bg.png",
                   "roomOutsideClean/key/btn.png", "roomOutsideClean/key/rotate.png", "roomOutsideClean/key/lock.png",
                   "roomOutsideClean/key/0.png", "roomOutsideClean/key/1.png", "roomOutsideClean/key/2.png",
                   "eyeBlinks/room out side/eye-close-boy.png", "eyeBlinks/room out side/eye-close-girl.png",
                   "particles/drop.png"}})},
        {"GamePlaySceneRoomInClean",
         join({kActivityFrame, {
                   "roomInsideClean/bg.png", "roomInsideClean/basket.png", "roomInsideClean/Dust/5.png",
                   "roomInsideClean/Dust/7.png", "roomInsideClean/Dust/6.png", "roomInsideClean/chair.png",
                   "roomInsideClean/redBedSheet.png", "roomInsideClean/pillow_cut.png",
                   "roomInsideClean/pilloow/bg.png", "roomInsideClean/pilloow/pillow.png",
                   "roomInsideClean/pilloow/btn.png", "roomInsideClean/pilloow/cut.png",
                   "roomInsideClean/pilloow/stitches.png", "roomInsideClean/pilloow/needle.png",
                   "roomInsideClean/Dust/1.png", "roomInsideClean/Dust/2.png", "roomInsideClean/Dust/3.png",
                   "roomInsideClean/Dust/4.png", "roomInsideClean/cleaning_machine.png"}})},
        {"GamePlaySceneWashRoom",
         join({kActivityFrame, {
                   "washRoom/bg.png", "washRoom/button/back.png", "washRoom/button/0.png", "washRoom/button/1.png",
                   "washRoom/button/2.png", "diningClean/dirt/1.png", "diningClean/dirt/2.png",
                   "diningClean/dirt/3.png", "washRoom/floorCrack.png", "washRoom/besanDirt.png",
                   "washRoom/bug/0.png", "washRoom/wiper.png", "washRoom/magnifier.png", "washRoom/glass.png",
                   "washRoom/basket1.png", "washRoom/basket2.png", "washRoom/floor/bg.png",
                   "washRoom/floor/floor.png", "washRoom/floor/crack2.png", "washRoom/floor/crack1.png",
                   "washRoom/floor/table.png", "washRoom/floor/cementBox.png", "washRoom/floor/balti.png",
                   "washRoom/floor/bowl.png", "washRoom/floor/cement.png", "washRoom/floor/krandi2.png",
                   "washRoom/bug/1.png", "washRoom/bug/2.png", "washRoom/bug/3.png", "washRoom/bug/4.png",
                   "washRoom/bug/5.png", "washRoom/bug/6.png", "washRoom/bug/7.png", "washRoom/bug/8.png",
                   "washRoom/bug/9.png", "washRoom/bug/10.png", "washRoom/bug/11.png", "washRoom/bug/12.png",
                   "washRoom/bug/13.png"}})},
        {"GamePlaySceneDiningClean",
         join({kActivityFrame, {
                   "diningClean/bg.png", "diningClean/wall paint/paint.png", "diningClean/Painting-1.png",
                   "diningClean/Button/back.png", "diningClean/Button/0.png", "diningClean/Button/1.png",
                   "diningClean/Button/2.png", "diningClean/Button/3.png", "diningClean/light.png",
                   "roomOutsideClean/boy/boy.png", "roomOutsideClean/boy/eyeWhite.png",
                   "roomOutsideClean/boy/lenz.png", "roomOutsideClean/boy/lips/0.png",
                   "eyeBlinks/room out side/eye-close-boy.png", "roomOutsideClean/girl/girl.png",
                   "roomOutsideClean/girl/whitePart.png", "roomOutsideClean/girl/lenz.png",
                   "roomOutsideClean/girl/lips/0.png", "eyeBlinks/room out side/eye-close-girl.png",
                   "diningClean/Chair/chair.png", "diningClean/Chair/crack.png", "diningClean/dirt/1.png",
                   "diningClean/dirt/2.png", "diningClean/dirt/3.png", "diningClean/Painting/bg.png",
                   "diningClean/spider1.png", "diningClean/spider2.png", "diningClean/Painting/colorPainting.png",
                   "diningClean/Painting/blackWhite.png", "diningClean/Painting/frame.png",
                   "diningClean/Painting/button.png", "diningClean/Painting/brush_button.png"}})},
        {"GamePlaySceneSwimmingPool",
         join({kActivityFrame, {
                   "swinmingPool/floor.png", "swinmingPool/water.png", "swinmingPool/bg.png",
                   "swinmingPool/Button/back.png", "swinmingPool/Button/0.png", "swinmingPool/Button/1.png",
                   "swinmingPool/Button/2.png", "swinmingPool/Button/3.png", "swinmingPool/Button/4.png",
                   "swinmingPool/swiing/girl-2.png", "swinmingPool/boy 2.png",
                   "eyeBlinks/swiming pool/eye-close-boy.png", "eyeBlinks/swiming pool/eye-close-girl.png",
                   "swinmingPool/swiing/Ball/ball-1.png", "swinmingPool/swiing/Ball/ball.png",
                   "swinmingPool/tube.png", "swinmingPool/wall/floor.png", "swinmingPool/extraWater.png",
                   "swinmingPool/pipe.png", "washRoom/floor/bg.png", "swinmingPool/wall/floor2.png",
                   "washRoom/floor/table.png", "washRoom/floor/cementBox.png", "washRoom/floor/balti.png",
                   "washRoom/floor/bowl.png", "washRoom/floor/cement.png", "washRoom/floor/krandi2.png",
                   "swinmingPool/swiing/unambrela/break.png", "swinmingPool/chair/back.png",
                   "swinmingPool/chair/hammerBtn.png", "swinmingPool/chair/breakChair.png",
                   "swinmingPool/swiing/chair/glue button.png", "swinmingPool/swiing/chair/glue.png",
                   "swinmingPool/swiing/chair/glue-tube.png"}})},
        {"GamePlaySceneDress",
         join({kExitDialog, kAdLoading, {
                   "particles/spark.png", "black.png", "Dress/bg.png", "roomOutsideClean/boy/boy.png",
                   "roomOutsideClean/boy/eyeWhite.png", "roomOutsideClean/boy/lenz.png",
                   "roomOutsideClean/boy/lips/0.png", "roomOutsideClean/girl/girl.png",
                   "roomOutsideClean/girl/whitePart.png", "roomOutsideClean/girl/lenz.png",
                   "roomOutsideClean/girl/lips/0.png", "eyeBlinks/room out side/eye-close-boy.png",
                   "eyeBlinks/room out side/eye-close-girl.png", "back.png", "Dress/wall/1.png", "Dress/floor/1.png",
                   "Dress/blankit/1.png", "Dress/pilow/1.png", "Dress/deco.png", "Dress/frame.png", "star.png",
                   "Dress/home.png", "Dress/refresh.png", "Dress/camera.png", "Dress/back.png", "Dress/Button/0.png",
                   "Dress/Button/1.png", "Dress/Button/2.png", "Dress/Button/3.png"}})},
        {"GamePlaySceneSnapShot",
         join({kExitDialog, kCoins, {
                   "Dress/home.png", "Dress/save.png", "black.png"}})},
    };
    return all;
}

// Dress thumbnails, all twelve of a category (the grid scrolls through them).
List thumbnails(std::string_view family) {   // "<folder>/t%d.png"
    List all;
    // For "Dress/wall/t%d.png" the position is 12: the name is put together from "Dress/wall/t",
    // the number and what follows from 14 on, ".png". Nothing is formatted printf style, so a
    // width such as "%02d" is not understood. The pattern must contain "%d": without it find
    // returns npos, at + 2 wraps round to 1, and the names come out wrong with no error.
    const size_t at = family.find("%d");
    // Files are numbered from 1 without leading zeros, t1.png to t12.png. The four calls in
    // playLists give 48 names, which with the three grid pictures make 51 for GamePlaySceneDress.
    for (int i = 1; i <= 12; ++i)
        all.push_back(std::string(family.substr(0, at)) + std::to_string(i) + std::string(family.substr(at + 2)));
    return all;
}

// Loaded in play: tools picked up, particles started, the coin flight. The
// child's own choices (a decoration picked) are left to load when chosen.
const List kCoinFlight = {"coins/coins/coinPlist.png"};
// Shared by the wash room and the pool, so a change here reaches both play lists. The build lists
// of both scenes already have cementBox.png and balti.png; the pictures ending in 90 are separate
// files and have to be named on their own.
const List kCementCloseUp = {"washRoom/floor/cementBox90.png", "particles/cement.png", "washRoom/floor/balti90.png"};

// Kept apart from lists() because createScene uses the two at different moments: the build list
// goes to preload before the layer is created, this one to prefetch after it. Moving a picture
// from one to the other changes when it is decoded. Splash and GamePlaySceneSnapShot have a build
// list but no entry here.
const std::map<std::string_view, List>& playLists() {
    // The six scenes that take kActivityFrame in lists() also take kCoinFlight here, since the
    // frame brings the coin bucket with it; a new activity needs an entry in both maps. The pieces
    // again add up in order: the wash room has 5 tools and particles, 3 from kCementCloseUp, 2
    // more and the coin picture, 11 names.
    static const std::map<std::string_view, List> all = {
        {"MainMenu", {"mainMenu/boy-lips/1.png", "mainMenu/boy-lips/2.png"}},
        {"GamePlaySceneSelect", {"particles/spark.png"}},
        {"GamePlayScenePassport", join({{"passport/passportStuff/girlPassport.png"}, kCoinFlight})},
        {"GamePlaySceneRoomOutClean",
         join({{"particles/dust.png", "particles/paint.png", "roomOutsideClean/Door/1.png"}, kCoinFlight})},
        {"GamePlaySceneRoomInClean", join({{"particles/bubble.png", "roomInsideClean/pillow.png"}, kCoinFlight})},
        {"GamePlaySceneWashRoom",
         join({{"washRoom/cleaner.png", "washRoom/cleanerWithGlass.png", "washRoom/tiltBottle.png",
                "particles/drop.png", "washRoom/brush.png"},
               kCementCloseUp, {"washRoom/cementOnCrack.png", "particles/dust.png"}, kCoinFlight})},
        {"GamePlaySceneDiningClean",
         join({{"diningClean/sponge.png", "diningClean/cleaner.png", "diningClean/hammer.png",
                "diningClean/wall paint/brush.png", "diningClean/Painting/brush.png", "diningClean/Painting-2.png"},
               kCoinFlight})},
        {"GamePlaySceneSwimmingPool",
         join({{"particles/drop.png", "swinmingPool/sponge.png"}, kCementCloseUp,
               {"swinmingPool/chair/hammer.png", "swinmingPool/swiing/unambrela/umbrella.png",
                "swinmingPool/chair/chair.png"},
               kCoinFlight})},
        {"GamePlaySceneDress",
         join({{"Dress/grid/grid.png", "Dress/grid/up_btn.png", "Dress/grid/down-btn.png"},
               thumbnails("Dress/wall/t%d.png"), thumbnails("Dress/floor/t%d.png"),
               thumbnails("Dress/blankit/t%d.png"), thumbnails("Dress/pilow/t%d.png")})},
    };
    return all;
}

using Lists = std::map<std::string_view, List>;

// A miss is an ordinary result, not an error: Policy has no entry in either map, and the name
// createScene takes is empty by default. Callers can therefore loop over the result without a
// check.
const List& listOf(const Lists& all, std::string_view sceneClass) {
    // Static, so that the reference returned on a miss still refers to a living list after the
    // call; every miss shares this one.
    static const List none;
    // Uses find because at would throw for a class without a list.
    auto it = all.find(sceneClass);
    return it == all.end() ? none : it->second;
}

// The names come in the map's order, sorted by text: for lists() GamePlaySceneDiningClean is first
// and Splash last, whatever the order of the entries above. The views point at the string literals
// used as keys and so outlast both the vector and the call; a key made from a temporary string
// would break that.
std::vector<std::string_view> namesOf(const Lists& all) {
    std::vector<std::string_view> names;
    // Having an entry is what counts: a class entered with an empty list would be named too,
    // although listOf gives the same empty result for it as for an unknown class.
    for (const auto& [name, list] : all) names.push_back(name);
    return names;
}
} // namespace

// One list serves two moments. The scene's own createScene preloads it, and the createScene of a
// scene that likelyNext places before it prefetches it earlier. For GamePlaySceneSnapShot
// likelyNext gives MainMenu, so the title's build list is fetched once the photo scene has been
// built.
const std::vector<std::string>& scenePictures(std::string_view sceneClass) { return listOf(lists(), sceneClass); }
// Makes a new vector on each call, unlike scenePictures, which returns a reference to the stored
// list.
std::vector<std::string_view> scenesWithPictures() { return namesOf(lists()); }
// createScene asks for this only under the scene's own name. For the scenes likely to follow it
// fetches their build lists instead, so a picture listed only here gets no head start from the
// scene before.
const std::vector<std::string>& scenePicturesInPlay(std::string_view sceneClass) { return listOf(playLists(), sceneClass); }
// Nine classes, against eleven from scenesWithPictures, so the names from one call do not stand in
// for those of the other.
std::vector<std::string_view> scenesWithPicturesInPlay() { return namesOf(playLists()); }

} // namespace shell
