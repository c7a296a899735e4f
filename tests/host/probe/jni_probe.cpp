// Plays the game's part in the JVM test: registers handlers and sends
// messages through libhotel's own bridge (this library links against it, so
// there is one bridge, one director and one settings store).
#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/platform/settings.h"
#include "host/bridge.h"
#include <jni.h>
#include <string>

namespace {
std::string utf8(JNIEnv* e, jstring s) {
    const char* c = e->GetStringUTFChars(s, nullptr);
    std::string out(c ? c : "");
    if (c) e->ReleaseStringUTFChars(s, c);
    return out;
}
} // namespace

extern "C" {

// Without its own, the JVM would find libhotel's through the dependency and run it twice.
JNIEXPORT jint JNI_OnLoad(JavaVM*, void*) { return JNI_VERSION_1_6; }

// A handler on a fresh node in the running scene; when it runs it sends
// "heard" with what it got, plus "from" (the name) and "had_params".
JNIEXPORT void JNICALL Java_net_vizuvuduvizudovare_Marivelle_test_JniProbe_listen(JNIEnv* e, jclass, jstring group, jstring name) {
    engine::Scene* scene = engine::Director::instance().getRunningScene();
    if (!scene) return;
    engine::Node* target = engine::Node::create();
    scene->addChild(target);
    host::addHandler(utf8(e, group), utf8(e, name), target, [n = utf8(e, name)](engine::Node*, const host::Params* p) {
        host::Params out = p ? *p : host::Params{};
        out["from"] = n;
        out.insert_or_assign("had_params", std::string(1, p ? '1' : '0'));
        host::send("heard", &out);
    });
}

JNIEXPORT void JNICALL Java_net_vizuvuduvizudovare_Marivelle_test_JniProbe_send(JNIEnv* e, jclass, jstring name) {
    host::send(utf8(e, name));
}

JNIEXPORT jint JNICALL Java_net_vizuvuduvizudovare_Marivelle_test_JniProbe_intSetting(JNIEnv* e, jclass, jstring key) {
    return engine::Settings::instance().getInt(utf8(e, key), -1);
}

} // extern "C"
