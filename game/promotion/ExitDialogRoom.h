// A bare room that attaches the exit dialog the way every room does: the
// background and the dialog, nothing else. Lets scripts and screenshots use
// the dialog before (and apart from) the game's own rooms.
#pragma once
#include "game/shell/SceneFactory.h"
#include "game/shell/loadAd.h"

class ExitDialogRoom : public loadAd {
public:
    HOTEL_SCENE(ExitDialogRoom, route::kExitDialogRoom)
    bool init() override;
};
