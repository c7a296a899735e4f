// libhotel.so's face to Java: the inbound entry the host calls with each
// envelope, and the outbound transport that calls the host's static
// "RecieveCppMessage". Everything runs on the thread that drives the game.
#include "host/bridge.h"
#include "engine/base/trace.h"
#include "engine/platform/language.h"
#include <jni.h>
#include <optional>
#include <string>

namespace {

constexpr const char* kHelperClass = "net/vizuvuduvizudovare/Marivelle/AndroidNDKHelper";

JavaVM* gVm = nullptr;
jclass gHelper = nullptr;   // global ref, found once

JNIEnv* env() {
    JNIEnv* e = nullptr;
    if (!gVm) return nullptr;
    if (gVm->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_6) == JNI_EDETACHED &&
        gVm->AttachCurrentThread(reinterpret_cast<void**>(&e), nullptr) != JNI_OK)
        return nullptr;
    return e;
}

// FindClass uses the caller's class loader: from JNI_OnLoad that is the
// loader of the class that loaded us, so look there first and retry later.
jclass helperClass(JNIEnv* e) {
    if (gHelper) return gHelper;
    jclass local = e->FindClass(kHelperClass);
    if (!local) {
        e->ExceptionClear();
        return nullptr;
    }
    gHelper = static_cast<jclass>(e->NewGlobalRef(local));
    e->DeleteLocalRef(local);
    return gHelper;
}

// Missing class or method: the message is dropped without a word, as a host
// without the bridge would drop it.
void callJava(const std::string& text) {
    JNIEnv* e = env();
    if (!e) return;
    jclass cls = helperClass(e);
    if (!cls) return;
    jmethodID m = e->GetStaticMethodID(cls, "RecieveCppMessage", "(Ljava/lang/String;)V");
    if (!m) {
        e->ExceptionClear();
        return;
    }
    // Envelopes are ASCII (non-ASCII is escaped), so modified UTF-8 is plain UTF-8 here.
    jstring s = e->NewStringUTF(text.c_str());
    if (!s) {
        e->ExceptionClear();
        return;
    }
    e->CallStaticVoidMethod(cls, m, s);
    if (e->ExceptionCheck()) {
        e->ExceptionClear();
        engine::log("RecieveCppMessage threw; message dropped");
    }
    e->DeleteLocalRef(s);
}

// UTF-16 rather than GetStringUTFChars: modified UTF-8 would smuggle
// 0xC0 0x80 and surrogate halves into the parser.
std::optional<std::string> utf8Of(JNIEnv* e, jstring s) {
    const jsize n = e->GetStringLength(s);
    const jchar* chars = e->GetStringChars(s, nullptr);
    if (!chars) return std::nullopt;
    std::string utf8 = host::utf8FromUtf16(reinterpret_cast<const char16_t*>(chars), size_t(n));
    e->ReleaseStringChars(s, chars);
    return utf8;
}

} // namespace

extern "C" {

JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    gVm = vm;
    if (JNIEnv* e = env()) helperClass(e);
    host::setOutbound(callJava);
    engine::log("main: library loaded");
    return JNI_VERSION_1_6;
}

JNIEXPORT void JNICALL
Java_net_vizuvuduvizudovare_Marivelle_AndroidNDKHelper_CPPNativeCallHandler(JNIEnv* e, jclass, jstring text) {
    if (!text) {
        engine::log("CPPNativeCallHandler: null envelope ignored");
        return;
    }
    if (auto utf8 = utf8Of(e, text)) host::receive(*utf8);
}

JNIEXPORT void JNICALL
Java_net_vizuvuduvizudovare_Marivelle_AndroidNDKHelper_nativeSetLanguage(JNIEnv* e, jclass, jstring tag) {
    if (!tag) return;
    if (auto utf8 = utf8Of(e, tag)) engine::chooseLanguage(*utf8);
}

} // extern "C"
