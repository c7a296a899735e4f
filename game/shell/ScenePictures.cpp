// The pictures each scene class loads while it is built, decoded side by side
// before it is (SceneFactory.h). A list is only a head start: a picture left
// out decodes as before, one listed but not used is let go after the build.
// tests/shell/scene_pictures_test.cpp says when a list no longer matches.
// Adding a scene is one line: {"ClassName", {"folder/picture.png", ...}},
#include "game/shell/ScenePictures.h"
#include <map>

namespace shell {

namespace {
using List = std::vector<std::string>;
const std::map<std::string_view, List>& lists() {
    static const std::map<std::string_view, List> all = {
        {"MainMenu",
         {"mainMenu/bg.png", "mainMenu/play_btn.png", "mainMenu/more_fun.png", "particles/spark.png", "mainMenu/boy/boy.png",
          "mainMenu/boy/white.png", "mainMenu/boy/lens.png", "eyeBlinks/mian/eye-close-boy.png", "mainMenu/boy-lips/0.png",
          "mainMenu/girl/girl.png", "mainMenu/girl/white.png", "mainMenu/girl/lens.png", "eyeBlinks/mian/eye-close-girl.png",
          "mainMenu/girl-lips/0.png", "mainMenu/title.png", "mainMenu/pFront.png", "particles/star.png", "black.png",
          "scenes/mainAd/privacy.png", "scenes/mainAd/newImg.png", "scenes/mainAd/newFrame.png", "scenes/mainAd/ad.png",
          "scenes/mainAd/cross.png", "scenes/mainAd/dim.png", "scenes/mainAd/modal.png", "scenes/mainAd/link.png",
          "scenes/mainAd/ok.png", "scenes/exitMenu/dim.png", "scenes/exitMenu/panel.png", "scenes/exitMenu/yes.png",
          "scenes/exitMenu/no.png"}},
        {"GamePlaySceneSelect",
         {"back_btn.png", "next_btn.png", "selection/bg.png", "particles/flower.png", "selection/tree.png",
          "selection/cloud.png", "selection/btn_0.png", "selection/btn_1.png", "selection/btn_2.png", "selection/btn_3.png",
          "selection/btn_4.png", "selection/btn_5.png", "selection/btn_6.png", "black.png", "scenes/exitMenu/dim.png",
          "scenes/exitMenu/panel.png", "scenes/exitMenu/yes.png", "scenes/exitMenu/no.png"}},
    };
    return all;
}
} // namespace

const std::vector<std::string>& scenePictures(std::string_view sceneClass) {
    static const List none;
    auto it = lists().find(sceneClass);
    return it == lists().end() ? none : it->second;
}

std::vector<std::string_view> scenesWithPictures() {
    std::vector<std::string_view> names;
    for (const auto& [name, list] : lists()) names.push_back(name);
    return names;
}

} // namespace shell
