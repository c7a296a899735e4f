// The grown-ups' gate. Off by default (CMake HOTEL_PARENTAL_GATE, or
// --parental-gate at run time). With it on, every address the game opens
// waits behind a small panel over the running scene: four digits written as
// words ("seven, two, five and one", from the seeded random source) to tap
// on a row of number buttons, a close button and a time limit. Words, so a
// pre-reader cannot match shapes; four, so a child mashing the screen does
// not get through by chance. Passing it opens the address; closing it, a
// wrong digit, a tap outside the panel, the back key or the time limit
// return to the game with nothing opened. While it is up every touch and the
// back key reach only the gate.
//
// Traced as "gate" events: state "shown" and "passed" (with the url),
// "cancelled" (with why: close, wrong, outside, back, time, or left when its
// scene goes first).
#pragma once
#include "engine/core/event.h"
#include "engine/core/node.h"
#include "engine/base/ref.h"
#include <array>
#include <string>

class ParentalGate : public engine::Layer {
public:
    static constexpr int kDigits = 4;
    static constexpr float kTimeLimit = 15;

    static void setEnabled(bool on);
    static bool enabled();
    // The one way the game opens an address: at once with the gate off,
    // after the gate is passed with it on. An address asked for while a gate
    // is already up is dropped (logged).
    static void openURL(const std::string& url);
    // The gate on screen, or null.
    static ParentalGate* current();

    // --- what tests look at -------------------------------------------------
    const std::array<int, kDigits>& answer() const { return answer_; }
    const std::string& url() const { return url_; }
    // Design-point centre of a number button / the close button.
    engine::Vec2 buttonCentre(int digit) const;
    engine::Vec2 closeCentre() const;

    void onExit() override;

private:
    bool start(const std::string& url);
    void build();
    void onTap(engine::Vec2 p);
    void cancel(const char* why);
    void finish();
    engine::Node* panel_ = nullptr;
    engine::Node* close_ = nullptr;
    std::array<engine::Node*, 10> buttons_{};
    std::array<int, kDigits> answer_{};
    int entered_ = 0;
    bool answered_ = false;
    std::string url_;
    engine::RefPtr<engine::EventListener> touches_, keys_;   // fixed priority: removed on exit
};
