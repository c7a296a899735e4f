#include "game/shell/ScenePictures.h"
#include "game/shell/Route.h"

namespace shell {

namespace pictures {

PictureList join(std::initializer_list<PictureList> parts) {
    PictureList all;
    for (const PictureList& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

PictureList thumbnails(std::string_view family) {
    PictureList all;
    const size_t at = family.find("%d");
    for (int i = 1; i <= 12; ++i)
        all.push_back(std::string(family.substr(0, at)) + std::to_string(i) + std::string(family.substr(at + 2)));
    return all;
}

const PictureList kExitDialog = {
    "scenes/exitMenu/dim.png", "scenes/exitMenu/panel.png", "scenes/exitMenu/yes.png", "scenes/exitMenu/no.png"};
const PictureList kAdLoading = {
    "Adloading/bg.png", "Adloading/textBg.png", "Adloading/pub.png", "Adloading/title.png", "Adloading/strip.png",
    "Adloading/bar.png", "Adloading/sparkle.png"};
const PictureList kCoins = {
    "coins/basket/basket.png", "coins/basket/bar.png", "coins/popup.png", "coins/text/congrats.png",
    "coins/text/youEarn.png", "coins/text/countPlist.png", "coins/complitionStar.png"};
const PictureList kLevelUp = {"scenes/levelUp/panel.png", "scenes/levelUp/welldone.png", "scenes/levelUp/star.png"};
const PictureList kBand = {"back_btn.png", "next_btn.png"};
const PictureList kActivityFrame =
    join({kBand, kAdLoading, kCoins, kLevelUp, kExitDialog,
          {"particles/star.png", "particles/spark.png", "hand-XS.png", "black.png"}});
// The child's own choices (a decoration picked) are left to load when chosen.
const PictureList kCoinFlight = {"coins/coins/coinPlist.png"};
const PictureList kCementCloseUp = {"washRoom/floor/cementBox90.png", "particles/cement.png", "washRoom/floor/balti90.png"};

} // namespace pictures

namespace {
template <class Pick>
std::vector<std::string_view> scenesWith(Pick pick) {
    std::vector<std::string_view> names;
    for (std::string_view name : route::names())
        if (!pick(route::pictures(name)).empty()) names.push_back(name);
    return names;
}
} // namespace

const PictureList& scenePictures(std::string_view scene) { return route::pictures(scene).built; }
const PictureList& scenePicturesInPlay(std::string_view scene) { return route::pictures(scene).inPlay; }
std::vector<std::string_view> scenesWithPictures() { return scenesWith([](const ScenePictures& p) -> const PictureList& { return p.built; }); }
std::vector<std::string_view> scenesWithPicturesInPlay() {
    return scenesWith([](const ScenePictures& p) -> const PictureList& { return p.inPlay; });
}

} // namespace shell
