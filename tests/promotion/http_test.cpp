#include "promo_server_fixture.h"
#include "engine/platform/platform.h"
#include "support/harness.h"
#include <csignal>
#include <cstdio>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>

using engine::HttpClient;
using engine::HttpResponse;

namespace {

// The server is a member, so it stops only after TearDown has destroyed the client that talks to
// it.
struct HttpTest : EngineTest {
    std::string root;
    TestServer server;

    void SetUp() override {
        EngineTest::SetUp();
        root = tempDir + "www";
        writeFile(root, "hello.txt", "hi from {{BASE}}");
        server.start(root);
        // One second is well under the stall route's 3000 ms, so that route has to end in a
        // timeout.
        HttpClient::getInstance()->setTimeoutForConnect(1);
        HttpClient::getInstance()->setTimeoutForRead(1);
    }
    void TearDown() override {
        // The client is a singleton; dropping it keeps these short timeouts out of the next test.
        HttpClient::destroyInstance();
        EngineTest::TearDown();
    }

    // Sends a GET and steps up to `seconds` of virtual time for its answer.
    std::optional<HttpResponse> get(const std::string& url, float seconds) {
        std::optional<HttpResponse> got;
        HttpClient::getInstance()->send({url, "t", 0, [&](const HttpResponse& r) { got = r; }});
        // Counts frames, not real time: 1.0f allows 60 frames, and each may wait up to about half
        // a second while the network is busy.
        for (int i = 0; i < static_cast<int>(seconds * 60) && !got; ++i) networkFrame();
        return got;
    }
};

TEST_F(HttpTest, AnswersWithinTheVirtualSecondAfterSending) {
    auto r = get(server.url("/hello.txt"), 1.0f);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->succeeded);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->tag, "t");
    // The file on disk holds the placeholder, so this also checks that the server put its own
    // address in.
    EXPECT_EQ(r->body, "hi from " + server.base());
    bool traced = false;
    for (const auto& l : engine::Trace::instance().lines())
        traced |= l.find("\"http\"") != std::string::npos && l.find(server.url("/hello.txt")) != std::string::npos;
    EXPECT_TRUE(traced);
}

// A headless run's frame waits for the network until every transfer in flight
// has ended, and takes the answers in the order the transfers started,
// whichever the network delivered first: the trace does not depend on which
// answer came in first.
TEST_F(HttpTest, AWaitEndsEveryTransferAndAnswersComeInStartingOrder) {
    std::unique_ptr<engine::platform::Transport> net = engine::platform::makeTransport();
    std::vector<int> ids;
    for (int i = 0; i < 6; ++i) {
        std::string why;
        ids.push_back(net->start({server.url(i % 2 ? "/hello.txt" : "/fail/500"), 5, 10, 0},
                                 [](const char*, size_t) { return true; }, why));
        ASSERT_GT(ids.back(), 0) << why;
    }
    net->wait(10000);   // returns once all have ended
    EXPECT_EQ(net->active(), 0u);
    std::vector<int> ended;
    for (const engine::platform::Finished& f : net->poll()) ended.push_back(f.id);
    EXPECT_EQ(ended, ids);
}

// What a real network gives: every case answers (no hang), failures say why.
TEST_F(HttpTest, FailuresAreReportedNotHung) {
    // `succeeded` means a whole answer arrived, whatever its status: 404 and 500 succeed, while a
    // body over the cap fails although its status was already 200.
    struct Case { const char* name; std::string url; bool succeeded; long status; };
    const Case cases[] = {
        {"not found", server.url("/missing.txt"), true, 404},
        {"server error", server.url("/fail/500"), true, 500},
        {"refused", TestServer::refusedUrl(), false, 0},
        {"stall past the timeout", server.url("/fail/stall"), false, 0},
        {"body over the cap", server.url("/fail/big.txt"), false, 200},
        {"other scheme", "file:///etc/passwd", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = get(c.url, 10.0f);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->succeeded, c.succeeded);
        EXPECT_EQ(r->status, c.status);
        if (!c.succeeded) {
            EXPECT_TRUE(r->body.empty());
            EXPECT_FALSE(r->error.empty());
            // Real time ("after 2 ms") would make the logged trace differ run to run.
            EXPECT_EQ(r->error.find(" after "), std::string::npos) << r->error;
        }
    }
}

TEST_F(HttpTest, DestroyingTheClientCancelsPendingCallbacks) {
    int calls = 0;
    HttpClient::getInstance()->send({server.url("/hello.txt"), "t", 0, [&](const HttpResponse&) { ++calls; }});
    networkFrame();   // started, not yet answered
    HttpClient::destroyInstance();
    // Sixty more frames give a late answer its chance to reach the callback.
    networkSeconds(1.0f);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(HttpClient::hasInstance());
    EXPECT_FALSE(engine::Director::instance().servicesBusy());

    // Created again on next use, and works.
    auto r = get(server.url("/hello.txt"), 1.0f);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
}

TEST_F(HttpTest, CallbackMayDestroyTheClient) {
    int calls = 0;
    // Valid only until the frames run, because the first callback destroys the object.
    auto* http = HttpClient::getInstance();
    http->send({server.url("/hello.txt"), "a", 0, [&](const HttpResponse&) { ++calls; HttpClient::destroyInstance(); }});
    http->send({server.url("/hello.txt"), "b", 0, [&](const HttpResponse&) { ++calls; HttpClient::destroyInstance(); }});
    networkSeconds(1.0f);
    // Whichever answer comes first must drop the other, even from inside its own delivery.
    EXPECT_EQ(calls, 1);
}

} // namespace

// The program itself, as the run script starts it: a free port, the listening
// line, and the sample texts pointing back at its own address.
TEST(PromoServerProgram, ServesTheSampleFolderOnAFreePort) {
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    std::string root = std::string(HOTEL_SOURCE_DIR) + "/promo";
    // Port 0 asks for a free port; the number chosen is known only from the line the program
    // prints.
    const char* argv[] = {HOTEL_PROMO_SERVER_BIN, "--root", root.c_str(), "--port", "0", nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &fa, nullptr, const_cast<char**>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    // The parent's write end is closed by now, so a child that dies early gives end of file here
    // instead of a read that blocks.
    FILE* lines = ::fdopen(out[0], "r");
    char buf[128] = {};
    ASSERT_NE(std::fgets(buf, sizeof buf, lines), nullptr);
    std::string line(buf);
    const std::string prefix = "listening on http://127.0.0.1:";
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    // Skips the 13 characters of "listening on " and drops the line break: 13 + 1 = 14.
    std::string base = line.substr(13, line.size() - 14);

    std::optional<HttpResponse> got;
    HttpClient::getInstance()->send({base + "/vizuvuduvizudovare_extra/universal/back_exit.xml", "t", 0,
                                     [&](const HttpResponse& r) { got = r; }});
    for (int i = 0; i < 120 && !got; ++i) networkFrame();
    HttpClient::destroyInstance();
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::fclose(lines);
    // Checked only once the child has been reaped, so a missing answer leaves no process behind.
    ASSERT_TRUE(got);
    EXPECT_EQ(got->status, 200);
    EXPECT_NE(got->body.find("<img>" + base + "/"), std::string::npos) << got->body;
    EXPECT_EQ(got->body.find("{{BASE}}"), std::string::npos);
    // Death by the signal itself would make WIFEXITED false, so the program has to catch SIGTERM
    // and return 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// https is spoken, and a certificate nobody vouches for is refused.
TEST_F(HttpTest, HttpsRefusesAnUntrustedCertificate) {
    const std::string key = tempDir + "key.pem", cert = tempDir + "cert.pem";
    std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " +
                      key + " -out " + cert + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "openssl (scripts/setup.sh installs it) made no certificate";
    httplib::SSLServer tls(cert.c_str(), key.c_str());
    ASSERT_TRUE(tls.is_valid());
    tls.Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("secret", "text/plain"); });
    int port = tls.bind_to_any_port("127.0.0.1");
    std::thread loop([&] { tls.listen_after_bind(); });
    while (!tls.is_running()) std::this_thread::yield();
    auto r = get("https://127.0.0.1:" + std::to_string(port) + "/", 10.0f);
    // Stop and join come before the ASSERT: returning early with a joinable thread would terminate
    // the test program.
    tls.stop();
    loop.join();
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->succeeded);
    EXPECT_TRUE(r->body.empty());
    // Asks for the reason, so that a timeout or a refused connection cannot pass as a refused
    // certificate.
    EXPECT_NE(r->error.find("certificate"), std::string::npos) << r->error;
}
