#include "promo_server_fixture.h"
#include "support/harness.h"
#include "support/watched_store.h"
#include <algorithm>
#include <vector>

using engine::DownloadError;
using engine::Downloader;
using engine::DownloadUnits;

namespace {

struct DownloadTest : EngineTest {
    std::string root;
    TestServer server;
    std::shared_ptr<Downloader> dl;
    std::vector<std::string> log;   // "ok <id>", "error <id>", "batch <id>"

    void SetUp() override {
        EngineTest::SetUp();
        root = tempDir + "www";
        writeFile(root, "a.png", "AAAA");
        writeFile(root, "b.png", "BBBBBB");
        server.start(root);
        dl = Downloader::create();
        // Short limits let the stalled transfer fail well within the ten seconds run() allows by
        // default.
        dl->setConnectionTimeout(1);
        dl->setTransferTimeout(1);
        dl->setSuccessCallback([this](const std::string& url, const std::string& path, const std::string& id) {
            // One callback serves both reports: a finished batch arrives with url and path empty
            // and the batch's id.
            log.push_back(url.empty() && path.empty() ? "batch " + id : "ok " + id);
        });
        dl->setErrorCallback([this](const DownloadError& e) { log.push_back("error " + e.customId); });
    }
    void TearDown() override {
        // The callbacks write to this fixture's log, so the downloader goes before the rest is
        // torn down.
        dl.reset();
        EngineTest::TearDown();
    }

    void unit(DownloadUnits& units, const std::string& url, const std::string& file) {
        // Units are keyed by address, so the same address added twice leaves one unit. The id is
        // the part after the last slash: ".../a.png" gives "a.png".
        units[url] = {url, tempDir + file, url.substr(url.rfind('/') + 1)};
    }
    void run(float seconds = 10) {
        // Stops when idle or after 60 frames per second asked for, 600 by default. It returns
        // quietly at the limit, so a test that cares checks busy() itself.
        for (int i = 0; i < static_cast<int>(seconds * 60) && dl->busy(); ++i) networkFrame();
    }
    // Nothing but the final files in the writable directory.
    std::vector<std::string> leftovers() {
        std::vector<std::string> out;
        for (auto& e : std::filesystem::directory_iterator(tempDir))
            if (e.path().filename().string().find(".part") != std::string::npos) out.push_back(e.path().string());
        return out;
    }
};

TEST_F(DownloadTest, BatchWritesEveryFileThenReportsTheBatchLast) {
    WatchedStore store;
    DownloadUnits units;
    unit(units, server.url("/a.png"), "a.png");
    unit(units, server.url("/b.png"), "b.png");
    dl->batchDownloadAsync(units, "both");
    run(1.0f);
    EXPECT_FALSE(dl->busy());
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log.back(), "batch both");
    EXPECT_NE(std::find(log.begin(), log.end(), "ok a.png"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "ok b.png"), log.end());
    EXPECT_EQ(readFile(tempDir + "a.png"), "AAAA");
    EXPECT_EQ(readFile(tempDir + "b.png"), "BBBBBB");
    EXPECT_TRUE(leftovers().empty());
    std::sort(store.placed.begin(), store.placed.end());
    EXPECT_EQ(store.placed, (std::vector<std::string>{tempDir + "a.png", tempDir + "b.png"})) << "through the store";
}

// A broken transfer leaves the previous file under the final name and no temporary file.
TEST_F(DownloadTest, FailedUnitsNeverTouchTheDestination) {
    struct Case { const char* name; std::string url; };
    const Case cases[] = {
        {"not found", server.url("/missing.png")},
        {"server error", server.url("/fail/500")},
        {"truncated", server.url("/fail/truncated.png")},
        {"over the size cap", server.url("/fail/huge.png")},
        {"refused", TestServer::refusedUrl("/x.png")},
        {"stall past the timeout", server.url("/fail/stall")},
        {"empty address", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        writeFile(tempDir, "keep.png", "previous");
        DownloadUnits units;
        units[c.url] = {c.url, tempDir + "keep.png", "u"};
        dl->batchDownloadAsync(units, "b");
        run();
        // A failed unit still lets the batch finish, with its report after the error.
        EXPECT_EQ(log, (std::vector<std::string>{"error u", "batch b"}));
        EXPECT_EQ(readFile(tempDir + "keep.png"), "previous");
        EXPECT_TRUE(leftovers().empty());
    }
}

TEST_F(DownloadTest, DestroyedDownloaderDropsItsReportsAndTemporaryFiles) {
    DownloadUnits units;
    unit(units, server.url("/fail/stall"), "stalled.png");
    dl->batchDownloadAsync(units, "b");
    networkFrame();   // the transfer is in flight, writing nothing yet
    dl.reset();
    // Half a second of frames gives a late report the chance to show up in the log.
    networkSeconds(0.5f);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(leftovers().empty());
    EXPECT_FALSE(std::filesystem::exists(tempDir + "stalled.png"));
    EXPECT_FALSE(engine::Director::instance().servicesBusy());
}

TEST(PromoServerRoute, ServesOnlyRegularFilesInsideTheRoot) {
    char tmpl[] = "/tmp/hotel-root-XXXXXX";
    // mkdtemp fills in the X's in place, so the template has to be a writable array.
    std::string base = mkdtemp(tmpl);
    std::string root = base + "/www";
    writeFile(root, "in/file.txt", "x");
    writeFile(base, "secret.txt", "s");
    // The link's own path lies inside the root but its target does not, so checking the path text
    // alone would let it through.
    std::filesystem::create_symlink(base + "/secret.txt", root + "/link.txt");
    struct Case { const char* path; bool served; };
    // Dots are judged by where they end: "/in/../in/file.txt" stays inside and is served,
    // "/in/../../secret.txt" climbs out and is not.
    const Case cases[] = {
        {"/in/file.txt", true}, {"/in/../in/file.txt", true}, {"/../secret.txt", false},
        {"/in/../../secret.txt", false}, {"/link.txt", false}, {"/in", false}, {"/", false},
        {"relative.txt", false}, {"/nothing.txt", false},
    };
    for (const Case& c : cases) EXPECT_EQ(promo_server::resolve(root, c.path).has_value(), c.served) << c.path;
    std::filesystem::remove_all(base);
}

} // namespace
