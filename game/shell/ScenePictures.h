// The pictures a scene loads while it is built (`built`), decoded side by side
// before it is, and those it loads later in play (`inPlay`), decoded on free
// workers while it plays (SceneFactory.h). Each scene declares its own lists in
// its own source file, X::pictures(), beside its stages. A list is only a
// head start: a picture left out decodes as before, one listed but not used is
// let go after the build. tests/shell/scene_pictures_test.cpp says when a list
// no longer matches.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

using PictureList = std::vector<std::string>;

struct ScenePictures {
    PictureList built;
    PictureList inPlay;   // tools picked up, particles started, the coin flight
};

// A registered scene's lists (empty for a name that is not registered), and
// the registered scenes that have one.
const PictureList& scenePictures(std::string_view scene);
const PictureList& scenePicturesInPlay(std::string_view scene);
std::vector<std::string_view> scenesWithPictures();
std::vector<std::string_view> scenesWithPicturesInPlay();

// Pieces several scenes load.
namespace pictures {
PictureList join(std::initializer_list<PictureList> parts);
// "<folder>/t%d.png": all twelve thumbnails of a decoration category.
PictureList thumbnails(std::string_view family);
extern const PictureList kExitDialog;      // every scene's back key
extern const PictureList kAdLoading;       // the interstitial overlay
extern const PictureList kCoins;           // the coin bucket and its popup
extern const PictureList kLevelUp;         // the completion popup
extern const PictureList kBand;            // back and next
extern const PictureList kActivityFrame;   // what the activity frame builds around every activity
extern const PictureList kCoinFlight;      // in play: the coins flying to the bucket
extern const PictureList kCementCloseUp;   // in play: the repair close-up's tools
} // namespace pictures

} // namespace shell
