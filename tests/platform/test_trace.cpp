#include "support/harness.h"
#include "trace_events.h"
#include "engine/platform/platform.h"
#include "engine/base/chars.h"
#include <charconv>
#include <cmath>
#include <cstring>
#include <cctype>

using engine::Trace;
using engine::TraceField;

TEST(JsonQuote, EscapesToPureAscii) {
    struct Case { std::string in, out; } cases[] = {
        {"plain /", "\"plain /\""},
        {"q\"b\\", "\"q\\\"b\\\\\""},
        {"\n\r\t\x01\x1f\x7f", "\"\\n\\r\\t\\u0001\\u001F\\u007F\""},
        {std::string("a\0b", 3), "\"a\\u0000b\""},
        {"\xc3\xa9\xe2\x82\xac", "\"\\u00E9\\u20AC\""},                 // é €
        {"\xf0\x9f\x98\x80", "\"\\uD83D\\uDE00\""},                      // above the BMP
        {"\xf4\x8f\xbf\xbf", "\"\\uDBFF\\uDFFF\""},                      // U+10FFFF
        {"\x80x", "\"\\uFFFDx\""},                                       // stray continuation
        {"\xe2\x82x", "\"\\uFFFD\\uFFFDx\""},                            // truncated, resyncs
        {"\xc0\xaf", "\"\\uFFFD\\uFFFD\""},                              // overlong '/'
        {"\xed\xa0\x80", "\"\\uFFFD\\uFFFD\\uFFFD\""},                   // encoded surrogate
        {"\xf4\x90\x80\x80", "\"\\uFFFD\\uFFFD\\uFFFD\\uFFFD\""},        // beyond U+10FFFF
        {"\xe2\x82", "\"\\uFFFD\\uFFFD\""},                              // cut at the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        std::string q = engine::jsonQuote(c.in);
        EXPECT_EQ(q, c.out);
        Json back = parseJson(q);
        ASSERT_TRUE(json_is_string(back.get()));
        EXPECT_EQ(std::string(json_string_value(back.get()), json_string_length(back.get())), engine::validUtf8(c.in));
    }
}

TEST(JsonNumber, ShortestTextAndNullForNonFinite) {
    EXPECT_EQ(engine::jsonNumber(0.1f), "0.1");
    EXPECT_EQ(engine::jsonNumber(0.1), "0.1");
    EXPECT_EQ(engine::jsonNumber(1.0), "1");
    EXPECT_EQ(engine::jsonNumber(NAN), "null");
    EXPECT_EQ(engine::jsonNumber(-INFINITY), "null");
}

struct TraceTest : EngineTest {};

// "{\"t\":<3 decimals>," then the rest; the stamp is checked against the clock.
std::string afterStamp(const std::string& line, double wantT) {
    const std::string head = "{\"t\":";
    size_t dot = line.find('.');
    if (line.compare(0, head.size(), head) != 0 || dot == std::string::npos || line.size() < dot + 5 ||
        line[dot + 4] != ',')
        return "bad stamp: " + line;
    for (size_t i = head.size(); i < dot + 4; ++i)
        if (i != dot && !std::isdigit(static_cast<unsigned char>(line[i]))) return "bad stamp: " + line;
    if (std::abs(std::stod(line.substr(head.size())) - wantT) > 0.0006) return "wrong time: " + line;
    return line.substr(dot + 5);
}

TEST_F(TraceTest, LinesCarryVirtualTimeEventAndFields) {
    double t0 = engine::Director::instance().getTotalTime();
    frames(90);
    Trace::instance().record("demo", {TraceField::str("s", "\xc3\xa9"), TraceField::integer("n", -3),
                                      TraceField::boolean("b", true), TraceField::num("x", 0.25),
                                      TraceField::raw("o", "{\"k\":[1]}")});
    ASSERT_EQ(Trace::instance().lines().size(), 1u);
    EXPECT_EQ(afterStamp(Trace::instance().lines()[0], t0 + 1.5),
              "\"ev\":\"demo\",\"s\":\"\\u00E9\",\"n\":-3,\"b\":true,\"x\":0.25,\"o\":{\"k\":[1]}}");
}

TEST_F(TraceTest, SinksGetEveryLineAndMayRemoveThemselves) {
    std::vector<std::string> a, b;
    int idA = Trace::instance().addSink([&](const std::string& l) { a.push_back(l); });
    int idB = 0;
    idB = Trace::instance().addSink([&](const std::string& l) {
        b.push_back(l);
        Trace::instance().removeSink(idB);
    });
    Trace::instance().record("one", {});
    Trace::instance().record("two", {});
    Trace::instance().removeSink(idA);
    Trace::instance().record("three", {});
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(afterStamp(a[0], engine::Director::instance().getTotalTime()), "\"ev\":\"one\"}");
    EXPECT_EQ(afterStamp(a[1], engine::Director::instance().getTotalTime()), "\"ev\":\"two\"}");
    EXPECT_EQ(b.size(), 1u);
    EXPECT_EQ(Trace::instance().lines().size(), 3u);
}

TEST_F(TraceTest, LogGoesToStderrAndTrace) {
    testing::internal::CaptureStderr();
    engine::log("ad size form java %f", 50.0);
    engine::log("error: on line %d: %s\n", 3, "bad");   // one trailing newline is dropped
    engine::log("two\n\n");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "ad size form java 50.000000\nerror: on line 3: bad\ntwo\n\n");
    EXPECT_EQ(logLines(), (std::vector<std::string>{"ad size form java 50.000000", "error: on line 3: bad", "two\n"}));
}

// Batched, lines reach standard error together, in order, and none is lost:
// not when batching ends, not past the buffer, not when the program crashes.
TEST_F(TraceTest, BatchedLinesAreHeldThenWrittenInOrder) {
    engine::setLogBatching(true);
    testing::internal::CaptureStderr();
    engine::log("one");
    engine::log("two");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(logLines().size(), 2u);   // the trace has them at once
    testing::internal::CaptureStderr();
    engine::flushLog();
    engine::log("%s", std::string(20000, 'x').c_str());   // longer than the buffer
    engine::log("three");
    engine::setLogBatching(false);
    engine::log("four");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "one\ntwo\n" + std::string(20000, 'x') + "\nthree\nfour\n");
}

TEST(TraceDeathTest, AFatalSignalWritesTheHeldLinesFirst) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            engine::platform::installCrashFlush();
            engine::setLogBatching(true);
            engine::log("the last words");
            std::abort();
        },
        "the last words");
}

// The browser build's stand-in for floating-point std::to_chars writes the
// same characters as the real one: edge values and a seeded sweep of bit patterns.
TEST(NumbersAsText, ThePortableFallbackWritesWhatToCharsWrites) {
    auto same = [](auto v) {
        char a[64], b[64];
        std::string want(a, std::to_chars(a, a + sizeof a, v).ptr);
        std::string got(b, engine::shortestCharsPortable(b, b + sizeof b, v));
        EXPECT_EQ(got, want) << "shortest";
        if constexpr (sizeof(v) == sizeof(double)) {
            char c[400], d[400];
            std::string fixedWant(c, std::to_chars(c, c + sizeof c, v, std::chars_format::fixed, 6).ptr);
            std::string fixedGot(d, engine::fixedCharsPortable(d, d + sizeof d, v, 6));
            EXPECT_EQ(fixedGot, fixedWant) << "fixed";
        }
    };
    for (double v : {0.0, -0.0, 1.0, -1.0, 0.5, 0.1, 1.0 / 3, 480.5, 16.666666666666668, 1e21, 1e22, 123456789012345680000.0,
                     1e-7, 5e-324, 2.2250738585072014e-308, 1.7976931348623157e308, 0.016666666666666666, 302.467})
        same(v);
    for (float v : {0.0f, 1.0f, 0.1f, 480.5f, 1e-7f, 3.4028235e38f, 1.4e-45f, 182.115677f, 16.6666f})
        same(v);
    uint64_t s = 1;
    for (int i = 0; i < 10000; ++i) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        double d;
        float f;
        uint64_t bits = s;
        uint32_t fbits = uint32_t(s >> 32);
        std::memcpy(&d, &bits, sizeof d);
        std::memcpy(&f, &fbits, sizeof f);
        if (std::isfinite(d)) same(d);
        if (std::isfinite(f)) same(f);
        same(double(int64_t(s >> 40)) / 1000.0);   // the trace's kind of number
    }
}
