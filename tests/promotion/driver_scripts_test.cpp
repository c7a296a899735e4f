// The committed driver scripts, run by the real hotel-driver against a real
// promotion server serving the sample folder.
#include "promo_server_fixture.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <sstream>
#include <sys/wait.h>

namespace {

// One trace line: its time in seconds, and the whole text for searching.
struct Line { double t; std::string text; };

struct DriverScripts : ::testing::Test {
    std::string dir;
    TestServer server;

    void SetUp() override {
        char tmpl[] = "/tmp/hotel-scripts-XXXXXX";
        dir = std::string(mkdtemp(tmpl)) + "/";
        server.start(std::string(HOTEL_SOURCE_DIR) + "/promo");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Runs one script in the shared writable directory; the trace lines and the exit status.
    std::vector<Line> run(const std::string& script, int& status) {
        // The writable directory "w" is the same for each run within a test, which is how pictures
        // fetched by downloadPromotions() are there for the script that follows. The trace goes to
        // a file that is read once the driver has ended.
        std::string cmd = std::string(HOTEL_DRIVER) + " --seed 1 --start ExitDialogRoom --promo-server " + server.base() +
                          " --writable " + dir + "w --trace " + dir + "trace.jsonl --script " + HOTEL_SOURCE_DIR +
                          "/tests/promotion/scripts/" + script + " 2>/dev/null";
        int rc = std::system(cmd.c_str());
        // A driver ended by a signal gives -1, which cannot be mistaken for an exit status.
        status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        std::vector<Line> lines;
        std::istringstream in(readFile(dir + "trace.jsonl"));
        // Skips the five characters {"t": so that stod starts at the number and stops at the comma
        // after it. A line that does not begin this way would make stod throw or read a wrong
        // time.
        for (std::string l; std::getline(in, l);) lines.push_back({std::stod(l.substr(5)), l});
        return lines;
    }
    // For scripts expected to end normally: a nonzero status is reported, but the lines are still
    // returned for the checks that follow.
    std::vector<Line> run(const std::string& script) {
        int status = 0;
        auto lines = run(script, status);
        EXPECT_EQ(status, 0);
        return lines;
    }
    // The first run downloads the pictures; later runs in the same directory show them.
    void downloadPromotions() {
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before the driver reads it.
        std::ofstream(dir + "fetch.script") << "wait 1\n";
        std::string cmd = std::string(HOTEL_DRIVER) + " --start ExitDialogRoom --promo-server " + server.base() +
                          " --writable " + dir + "w --trace none --script " + dir + "fetch.script 2>/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }

    static std::vector<Line> matching(const std::vector<Line>& lines, const std::string& needle) {
        std::vector<Line> out;
        for (const Line& l : lines)
            if (l.text.find(needle) != std::string::npos) out.push_back(l);
        return out;
    }
    static std::vector<std::string> urls(const std::vector<Line>& lines) {
        std::vector<std::string> out;
        for (const Line& l : matching(lines, "\"ev\":\"url\"")) {
            // Seven is the length of "url":" with its quotes. The event's own name is followed by
            // a comma, not a colon, so the search passes over it and finds the address.
            size_t at = l.text.find("\"url\":\"") + 7;
            out.push_back(l.text.substr(at, l.text.find('"', at) - at));
        }
        return out;
    }
};

// Times are compared to within one frame at 60 frames per second, since actions take effect on
// frame boundaries.
constexpr double kFrame = 1.0 / 60;

TEST_F(DriverScripts, BackKeyTwice) {
    auto lines = run("exit_back_twice.script");
    auto hide = matching(lines, "\"name\":\"hideAd\"");
    auto show = matching(lines, "\"name\":\"showAd\"");
    auto gate = matching(lines, "\"key\":\"touchState\"");
    ASSERT_EQ(hide.size(), 1u);
    EXPECT_NEAR(hide[0].t, 1.0, kFrame);
    ASSERT_EQ(show.size(), 2u);   // at creation and at the close
    EXPECT_NEAR(show[1].t, 2.0, kFrame);
    // Startup may write the gate as well, so only the last two writes are checked: shut when the
    // dialog opens at 1.0 s, open again half a second after the close at 2.0 s.
    ASSERT_GE(gate.size(), 2u);
    EXPECT_NE(gate[gate.size() - 2].text.find("false"), std::string::npos);
    EXPECT_NEAR(gate[gate.size() - 2].t, 1.0, kFrame);
    EXPECT_NE(gate.back().text.find("true"), std::string::npos);
    EXPECT_NEAR(gate.back().t, 2.5, 2 * kFrame);
}

TEST_F(DriverScripts, RateUsOpensTheGamesOwnStorePage) {
    downloadPromotions();
    auto lines = run("exit_rate_us.script");
    EXPECT_EQ(urls(lines), std::vector<std::string>{"market://details?id=net.vizuvuduvizudovare.Marivelle"});
}

TEST_F(DriverScripts, PromotedIconsOfRowOneOpenIdsTwoAndThree) {
    downloadPromotions();
    auto lines = run("exit_promo_icons.script");
    // Row one holds the third and fourth promoted games, counted from zero as 2 and 3.
    EXPECT_EQ(urls(lines), (std::vector<std::string>{"market://details?id=net.vizuvuduvizudovare.PrincessSalon",
                                                     "market://details?id=net.vizuvuduvizudovare.FarmFun"}));
}

TEST_F(DriverScripts, YesEndsWithStatusZeroAndNothingSent) {
    int status = -1;
    auto lines = run("exit_yes.script", status);
    EXPECT_EQ(status, 0);
    auto exits = matching(lines, "\"ev\":\"exit\"");
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_NEAR(exits[0].t, 2.0, kFrame);
    EXPECT_NE(exits[0].text.find("\"status\":0"), std::string::npos);
    auto sends = matching(lines, "\"ev\":\"send\"");
    ASSERT_FALSE(sends.empty());
    // Half a frame of margin keeps a message sent in the exit's own frame, at 2.0 s, from passing
    // as an earlier one.
    EXPECT_LT(sends.back().t, 2.0 - kFrame / 2) << "the last message is the opening's hideAd";
    EXPECT_EQ(lines.back().text, exits[0].text) << "nothing after the end";
}

} // namespace
