// Runs the game for a program: options, launch, the virtual clock, the
// script language and the trace sink. Shared by hotel-driver, hotel-desktop
// and the Java desktop host (through its JNI natives).
//
// Script, one command a line ('#' starts a comment; points are design points):
//   wait S                      advance S virtual seconds in 1/60 s frames
//   tap X Y                     down, one frame, up
//   down|move|up|cancel X Y     one touch phase (finger 0), no frame
//   drag X1 Y1 X2 Y2 N          down; N times: one frame, a move 1/N further; one frame; up
//   key back|escape|backspace   press and release
//   host JSON                   the rest of the line is an inbound envelope (host::receive)
//   background | foreground     the app lifecycle
//   capture FILE                the current frame as PNG at FILE (relative to the cwd)
//   mute                        all sound off / back on (the desktop's M key)
#pragma once
#include "engine/platform/audio.h"
#include "engine/platform/platform.h"
#include "engine/core/event.h"
#include "engine/media/capture_job.h"
#include "engine/media/renderer.h"
#include "engine/base/types.h"
#include "game/app/AppDelegate.h"
#include <cstdint>
#include <cstdio>
#include <iosfwd>
#include <memory>
#include <string>

namespace engine { class Renderer; }

namespace shell {

struct RunOptions {
    std::string writable;            // empty: a new temporary directory, removed at the end
    uint64_t seed = 1;
    std::string start;               // scene class name; empty: the normal launch
    engine::Size screen{960, 640};   // view size in pixels
    std::string promoServer;         // empty: the build's default
    std::string script;              // empty or "-": standard input
    std::string trace;               // empty or "-": standard output; "none": no trace
    bool render = false;             // draw every frame (captures draw on their own)
    int frames = -1;                 // desktop runner: end after N frames (-1: never)
    bool parentalGate = false;       // the grown-ups' gate on (it may also be on by the build)
    std::string lang;                // a language tag ("es", "de_DE.UTF-8"); empty: the one already chosen
};

// Fills `out` from argv; false with `error` set on an unknown or bad option.
bool parseOptions(int argc, char** argv, RunOptions& out, std::string& error);
std::string usage(const char* program);

enum class TouchPhase { Down, Move, Up, Cancel };

class GameRunner {
public:
    explicit GameRunner(RunOptions options);
    ~GameRunner();    // removes the trace sink; removes the temporary writable dir
    GameRunner(const GameRunner&) = delete;
    GameRunner& operator=(const GameRunner&) = delete;

    // Writable dir, settings, seed, trace sink, audio (null: recording), then the
    // launch steps. False with `error` set when the run cannot start.
    bool launch(std::string& error, std::unique_ptr<engine::AudioBackend> audio = nullptr);

    // One 1/60 s frame. Before it, waits (bounded) while network work is in flight,
    // so answers from a responsive server land on a reproducible frame.
    void frame();
    void advance(double seconds);    // whole frames; stops early when the game ends
    bool ended() const;              // the main loop has been ended (exit dialog, ...)

    // Input, in design points.
    void touch(TouchPhase phase, engine::Vec2 design);
    void key(engine::KeyCode code);  // press and release
    void background() { settleCapture(); app_.applicationDidEnterBackground(); }
    void foreground() { settleCapture(); app_.applicationWillEnterForeground(); }
    // Draws the frame and starts encoding it; the file and its "capture" event
    // follow before the next frame, input or line. False for an empty path.
    bool capture(const std::string& path);

    // One script line; false (and a log line, nothing run) when it is not understood.
    bool runLine(const std::string& line);
    // Lines until the stream ends or the game ends.
    void runScript(std::istream& in);
    // Ends the main loop if the game has not (which flushes settings and
    // records "exit") and returns the status: 3 with one line on standard
    // error when the trace could not be written (a failed write also ends
    // the run at that frame), else the game's own when it ended, else 2 when
    // a script line was rejected, else 0. Call once, at the end.
    int finish();
    static constexpr int kTraceFailed = 3;

    const RunOptions& options() const { return opts_; }
    const std::string& writableDir() const { return writable_; }
    engine::Renderer* renderer() const { return renderer_.get(); }
    // Hands the last drawn frame to whoever shows it; nothing before the first.
    void present(engine::platform::Surface& to) const;

private:
    engine::Renderer& ensureRenderer();
    void settleCapture();
    RunOptions opts_;
    AppDelegate app_;
    std::string writable_;
    bool ownsWritable_ = false;
    int lock_ = -1;                  // the writable directory's lock, held to the end
    std::FILE* traceOut_ = nullptr;
    int sink_ = 0;
    int traceError_ = 0;             // errno of the first failed trace write
    std::unique_ptr<engine::Renderer> renderer_;
    engine::CaptureJob shot_;
    std::string shotPath_, shotFile_;
    int rejected_ = 0;
};

} // namespace shell
