// The game runner behind the desktop Java host: one run per process, driven
// from Java frame by frame so the host's answers land on the virtual clock.
#include "engine/core/director.h"
#include "engine/base/trace.h"
#include "game/app/GameRunner.h"
#include <jni.h>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Null before nativeStart, after a failed launch and after nativeFinish.
std::unique_ptr<shell::GameRunner> gRunner;

// A null string or a failed conversion gives an empty one. The characters are copied before they
// are handed back to the JVM.
std::string utf8(JNIEnv* e, jstring s) {
    if (!s) return {};
    const char* c = e->GetStringUTFChars(s, nullptr);   // options and script lines: no NULs
    if (!c) return {};
    std::string out(c);
    e->ReleaseStringUTFChars(s, c);
    return out;
}

} // namespace

extern "C" {

JNIEXPORT jboolean JNICALL
Java_net_vizuvuduvizudovare_Marivelle_AndroidNDKHelper_nativeStart(JNIEnv* e, jclass, jobjectArray args) {
    if (gRunner) {
        std::fprintf(stderr, "hotel: the game is already running\n");
        return JNI_FALSE;
    }
    // The first word takes the place of the program name, because parseOptions() reads an ordinary
    // argument vector.
    std::vector<std::string> words{"hotel-java-host"};
    const jsize n = args ? e->GetArrayLength(args) : 0;
    for (jsize i = 0; i < n; ++i) {
        auto s = static_cast<jstring>(e->GetObjectArrayElement(args, i));
        words.push_back(utf8(e, s));
        // Released in each round, so that a long argument list does not fill the JVM's table of
        // local references.
        e->DeleteLocalRef(s);
    }
    std::vector<char*> argv;
    // These pointers lead into the strings of `words`, which must not grow or change until parsing
    // is done. The closing null is not part of the count passed below.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    shell::RunOptions opts;
    std::string error;
    if (!shell::parseOptions(int(words.size()), argv.data(), opts, error)) {
        std::fprintf(stderr, "hotel: %s\n%s", error.c_str(), shell::usage("hotel-java-host").c_str());
        return JNI_FALSE;
    }
    gRunner = std::make_unique<shell::GameRunner>(std::move(opts));
    if (!gRunner->launch(error)) {
        std::fprintf(stderr, "hotel: %s\n", error.c_str());
        // Dropped after a failed launch, so that nativeStart can be tried again and the other
        // calls see no run.
        gRunner.reset();
        return JNI_FALSE;
    }
    return JNI_TRUE;
}

JNIEXPORT jboolean JNICALL
Java_net_vizuvuduvizudovare_Marivelle_AndroidNDKHelper_nativeRunLine(JNIEnv* e, jclass, jstring line) {
    return gRunner && gRunner->runLine(utf8(e, line)) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_net_vizuvuduvizudovare_Marivelle_AndroidNDKHelper_nativeFrame(JNIEnv*, jclass) {
    if (gRunner && !gRunner->ended()) gRunner->frame();
}

JNIEXPORT jdouble JNICALL Java_net_vizuvuduvizudovare_Marivelle_AndroidNDKHelper_nativeTime(JNIEnv*, jclass) {
    return engine::Director::instance().getTotalTime();
}

JNIEXPORT jboolean JNICALL Java_net_vizuvuduvizudovare_Marivelle_AndroidNDKHelper_nativeEnded(JNIEnv*, jclass) {
    // No run counts as ended, so a loop that waits for this also stops after a failed start.
    return !gRunner || gRunner->ended() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jint JNICALL Java_net_vizuvuduvizudovare_Marivelle_AndroidNDKHelper_nativeFinish(JNIEnv*, jclass) {
    // Without a run there is no status to report, so the result is 1.
    if (!gRunner) return 1;
    int status = gRunner->finish();
    gRunner.reset();
    return status;
}

} // extern "C"
