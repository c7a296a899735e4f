// The guests' idle chatter, shared by the activity frame and the decoration:
// wait 10 s, a random girl sound (0 to 9), wait 5 s, a random boy sound
// (0 to 3), for ever. Run on the scene layer, so stopping the layer's actions
// ends it.
#pragma once

namespace engine { class Action; }
class loadAd;

engine::Action* expressionLoop(loadAd* scene);
