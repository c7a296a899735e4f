// What moves between the key moments: each activity played through, every
// node of its layer sampled on the virtual clock at eight points along each
// stage (from its pass to a second after its steps end, off the half-second grid), along the scene's
// opening and along the next button's leaving; each sample that differs from
// the node's state at the stage's start is compared with the scene's table
// in tests/activities/motions/. A path, a fade, a growth, a turn or a jump
// that goes another way, or late, or not at all, shows there.
// HOTEL_MOTION_UPDATE=1 writes the tables anew from what is played, for review.
#include "activity_list.h"
#include "stage_play.h"
#include "engine/base/ref.h"
#include "engine/media/menu.h"
#include "engine/media/sprite.h"
#include "engine/media/texture.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kSamples = 8;

std::string tablePath(const char* activity) {
    std::string file = activity;
    for (char& c : file)
        if (c == ' ') c = '-';
    return std::string(HOTEL_SOURCE_DIR) + "/tests/activities/motions/" + file + ".txt";
}

// Names by the picture a node showed when first seen, numbered in the order seen.
class Names {
public:
    const std::string& of(engine::Node* n) {
        auto it = names_.find(n);
        if (it != names_.end()) return it->second.name;
        std::string base = "node";
        if (auto* s = dynamic_cast<engine::Sprite*>(n); s && s->getTexture()) {
            base = s->getTexture()->path();
            const size_t at = base.rfind("assets/");
            if (at != std::string::npos) base = base.substr(at + 7);
        } else if (dynamic_cast<engine::MenuItem*>(n)) {
            base = "button";
        }
        for (char& c : base)
            if (c == ' ') c = '_';
        const int k = ++count_[base];
        return names_.emplace(n, Entry{engine::RefPtr<engine::Node>(n), base + "#" + std::to_string(k)}).first->second.name;
    }
private:
    struct Entry {
        engine::RefPtr<engine::Node> keep;   // no address is reused while the play lasts
        std::string name;
    };
    std::map<engine::Node*, Entry> names_;
    std::map<std::string, int> count_;
};

// Printed to a hundredth (scales to a thousandth); no "-0.00".
float plain(float v) { return std::fabs(v) < 0.0005f ? 0.0f : v; }

std::string stateOf(const engine::Node* n) {
    char line[256];
    std::snprintf(line, sizeof line, "%.2f %.2f %.3f %.3f %.2f %.2f %.2f %d %d", plain(n->getPositionX()),
                  plain(n->getPositionY()), plain(n->getScaleX()), plain(n->getScaleY()), plain(n->getRotation()),
                  plain(n->getSkewX()), plain(n->getSkewY()), int(n->getOpacity()), int(n->isVisible()));
    return line;
}

// The same stage, moment and node, and the same state but for the last printed digit.
bool same(const std::string& a, const std::string& b) {
    std::istringstream x(a), y(b);
    std::string xs, ys;
    for (int k = 0; k < 3; ++k) {
        if (!(x >> xs) || !(y >> ys) || xs != ys) return false;
    }
    double u, v;
    while (x >> u) {
        if (!(y >> v) || std::fabs(u - v) > 0.0101) return false;
    }
    return !(y >> v);
}

void collect(engine::Node* n, std::vector<engine::Node*>& out) {
    out.push_back(n);
    for (engine::Node* c : n->getChildren()) collect(c, out);
}

} // namespace

class Motions : public StagePlayTest {
protected:
    Names names;
    // Held, so that no node made later takes the address of one that went.
    std::map<engine::Node*, std::pair<engine::RefPtr<engine::Node>, std::string>> before;
    std::vector<std::string> lines;

    void mark(engine::Node* layer) {
        std::vector<engine::Node*> all;
        collect(layer, all);
        before.clear();
        for (engine::Node* n : all) before[n] = {engine::RefPtr<engine::Node>(n), stateOf(n)};
    }
    // Samples every node under `layer` at kSamples points over `window` seconds from `from`.
    void sampleAlong(const std::string& stage, engine::Node* layer, double from, double window) {
        for (int k = 1; k <= kSamples; ++k) {
            // Off the half-second grid the motions are timed on, where most of them rest.
            const double at = std::round(window * (k - 0.3) / kSamples * 60) / 60;
            runUntil(from + at);
            std::vector<engine::Node*> all;
            collect(layer, all);
            for (engine::Node* n : all) {
                const std::string now = stateOf(n);
                auto was = before.find(n);
                if (was != before.end() && was->second.second == now) continue;
                char head[64];
                std::snprintf(head, sizeof head, "%.3f", at);
                lines.push_back(stage + " " + head + " " + names.of(n) + " " + now);
            }
        }
    }

    std::vector<std::string> play(const Activity& a) {
        lines.clear();
        names = Names{};
        ActivityScene* scene = enterAfresh(a.make);
        dropAt = [&](const Stage&) { return centre(a.dropOnto(scene)); };
        mark(scene);
        sampleAlong("opening", scene, 0, 4);
        playEach(scene, [&](const Stage& s, double) {
            mark(scene);
            const double passed = pass(scene, s);
            EXPECT_GE(passed, 0) << s.name;
            sampleAlong(s.name, scene, passed, scene->stepsDuration(s.name) + 1);
            return true;
        });
        runUntil(now() + 4);   // the completion popup
        mark(scene);
        engine::RefPtr<engine::Node> keep(scene);
        const double left = now();
        const engine::Rect next = scene->nextButton->getBoundingBox();
        tap({next.origin.x + next.size.width / 2, next.origin.y + next.size.height / 2});
        sampleAlong("leaving", scene, left, 0.45);
        return lines;
    }
};

TEST_F(Motions, EveryActivityMovesAsItsTableSays) {
    const char* update = std::getenv("HOTEL_MOTION_UPDATE");
    for (const Activity& a : kActivities) {
        SCOPED_TRACE(a.name);
        const std::vector<std::string> got = play(a);
        EXPECT_GT(got.size(), 100u);
        if (update && *update && *update != '0') {
            std::ofstream out(tablePath(a.name));
            out << "# stage  seconds-from-its-start  node  x y scaleX scaleY rotation skewX skewY opacity visible\n";
            for (const std::string& l : got) out << l << '\n';
            continue;
        }
        std::ifstream in(tablePath(a.name));
        ASSERT_TRUE(in) << tablePath(a.name);
        std::vector<std::string> want;
        for (std::string l; std::getline(in, l);)
            if (!l.empty() && l[0] != '#') want.push_back(l);
        int shown = 0;
        for (size_t i = 0; i < std::max(got.size(), want.size()) && shown < 8; ++i) {
            const std::string g = i < got.size() ? got[i] : "(nothing)", w = i < want.size() ? want[i] : "(nothing)";
            if (same(g, w)) continue;
            ADD_FAILURE() << "sample " << i << "\n  played: " << g << "\n  table:  " << w;
            ++shown;
        }
    }
}
