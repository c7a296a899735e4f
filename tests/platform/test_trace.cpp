#include "support/harness.h"
#include "trace_events.h"
#include "engine/platform/platform.h"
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
        // Reading the text back must give what validUtf8 makes of the input, so both have to
        // repair bad bytes alike. The length is passed because a string may contain a zero byte.
        EXPECT_EQ(std::string(json_string_value(back.get()), json_string_length(back.get())), engine::validUtf8(c.in));
    }
}

TEST(JsonNumber, ShortestTextAndNullForNonFinite) {
    // The float needs its own shortest form: widened to double it would print as
    // 0.10000000149011612.
    EXPECT_EQ(engine::jsonNumber(0.1f), "0.1");
    EXPECT_EQ(engine::jsonNumber(0.1), "0.1");
    EXPECT_EQ(engine::jsonNumber(1.0), "1");
    // JSON has no way to write NaN or infinity.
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
    // Rounding to three decimals is off by up to 0.0005; the remainder is slack for floating
    // point.
    if (std::abs(std::stod(line.substr(head.size())) - wantT) > 0.0006) return "wrong time: " + line;
    return line.substr(dot + 5);
}

TEST_F(TraceTest, LinesCarryVirtualTimeEventAndFields) {
    double t0 = engine::Director::instance().getTotalTime();
    // 90 frames of 1/60 s move the clock on by 1.5 s.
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
    // Declared before the sink is added because the lambda captures it by reference and reads it
    // only when a line arrives.
    int idB = 0;
    idB = Trace::instance().addSink([&](const std::string& l) {
        b.push_back(l);
        // Removes the sink while it is being called; delivery must cope with its list changing at
        // that moment.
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
    // The trace keeps all three lines whether or not a sink was listening.
    EXPECT_EQ(Trace::instance().lines().size(), 3u);
}

TEST_F(TraceTest, LogGoesToStderrAndTrace) {
    testing::internal::CaptureStderr();
    engine::log("ad size form java %f", 50.0);
    engine::log("error: on line %d: %s\n", 3, "bad");   // one trailing newline is dropped
    // Of two newlines the trace loses one, and standard error gets it back as the line end.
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
    // Reading a capture also ends it, so a new one has to start before the held lines are let out.
    testing::internal::CaptureStderr();
    engine::flushLog();
    engine::log("%s", std::string(20000, 'x').c_str());   // longer than the buffer
    engine::log("three");
    // Ending the batch must write out "three" first, or "four" would overtake it.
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
