// The committed reception script, run by the real headless driver in a
// scratch directory: it plays to the end and its three pictures come out.
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

TEST(ReceptionScript, PlaysToTheLevelCompletePopupAndTakesItsPictures) {
    namespace fs = std::filesystem;
    char tmpl[] = "/tmp/hotel-reception-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    fs::create_directory(dir / "docs");
    const std::string cmd = "cd " + dir.string() + " && " + HOTEL_DRIVER + " --start GamePlayScenePassport --script " +
                            HOTEL_SOURCE_DIR + "/tests/activities/scripts/reception.script --trace trace.jsonl 2>/dev/null";
    const int rc = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), 0) << "a script line was not understood";

    for (const char* png : {"reception-start.png", "reception-passport.png", "reception-complete.png"})
        EXPECT_GT(fs::file_size(dir / "docs" / png), 1000u) << png;
    std::ifstream in(dir / "trace.jsonl");
    std::stringstream trace;
    trace << in.rdbuf();
    EXPECT_NE(trace.str().find(R"("key":"totalCoins","type":"int","value":30)"), std::string::npos);
    EXPECT_EQ(trace.str().find(R"("ok":false)"), std::string::npos);
    fs::remove_all(dir);
}
