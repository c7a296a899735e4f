#include "bridge_fixture.h"
#include "engine/core/director.h"

namespace {

// Both arguments are pasted in unescaped, so the name must not need JSON escaping, while
// paramsJson can be any JSON value: envelope("ping", "5") gives
// {"calling_method_name":"ping","calling_method_params":5}.
std::string envelope(const std::string& name, const std::string& paramsJson) {
    return R"({"calling_method_name":")" + name + R"(","calling_method_params":)" + paramsJson + "}";
}

} // namespace

// ---------------------------------------------------------------- outbound

TEST_F(BridgeTest, SendBuildsCompactAsciiEnvelopes) {
    // No params and empty params are different cases: nullopt leaves the params member out of the
    // envelope, an empty map sends it as {}.
    struct Case {
        std::string name;
        std::optional<host::Params> params;
        std::string text;
    } cases[] = {
        {"showAd", std::nullopt, R"({"calling_method_name":"showAd"})"},
        {"loadAdMobBanner", host::Params{{"bundleid", "loadADMob"}},
         R"({"calling_method_name":"loadAdMobBanner","calling_method_params":{"bundleid":"loadADMob"}})"},
        // keys sorted, non-ASCII escaped, quotes and controls escaped
        {"x", host::Params{{"b", "\xC3\xA9\xF0\x9F\x98\x80"}, {"a", "q\"\n"}},
         R"({"calling_method_name":"x","calling_method_params":{"a":"q\"\n","b":"\u00E9\uD83D\uDE00"}})"},
        {"empty", host::Params{}, R"({"calling_method_name":"empty","calling_method_params":{}})"},
    };
    for (const Case& c : cases) {
        // Only `sent` starts afresh for each case; the trace keeps growing, so the checks after
        // the loop see all four sends in order.
        sent.clear();
        host::send(c.name, c.params ? &*c.params : nullptr);
        ASSERT_EQ(sent.size(), 1u) << c.name;
        EXPECT_EQ(sent[0], c.text) << c.name;
    }
    // the trace carries name, params (absent when none) and the exact text
    EXPECT_EQ(traced("send", "name"), (std::vector<std::string>{"showAd", "loadAdMobBanner", "x", "empty"}));
    // Four sends give three values because traced() skips events that lack the field, and "showAd"
    // had no params. Positions in this list therefore do not line up with positions in `cases`.
    EXPECT_EQ(traced("send", "params"), (std::vector<std::string>{R"({"bundleid":"loadADMob"})",
                                                                  R"({"a":"q\"\n","b":"\u00E9\uD83D\uDE00"})", "{}"}));
    EXPECT_EQ(traced("send", "text")[1], cases[1].text);
}

TEST_F(BridgeTest, SendDropsWhatCannotGoOut) {
    host::send("");
    // The byte 0xFF cannot occur in UTF-8, so this value has no JSON string form. The whole
    // message is dropped, and like the one with an empty name it leaves no trace event.
    const host::Params badUtf8{{"k", "\xFF"}};
    host::send("x", &badUtf8);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(traced("send", "name").empty());

    // without a transport the message is recorded and dropped
    host::setOutbound(nullptr);
    // The list checked next holds this name alone, because the two refused messages above were
    // never traced.
    host::send("showAd");
    EXPECT_EQ(traced("send", "name"), std::vector<std::string>{"showAd"});
}

// ------------------------------------------------------------------ reports

TEST_F(BridgeTest, AReportParameterGoesToTheReportNotTheHandler) {
    listenAll();
    // Each pair is the params sent and the JSON text the report must get. A string keeps its
    // quotes there, so "100" and 100 stay distinguishable.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"bundleid":"100"})", R"("100")"},
        {R"({"bundleid":120,"other":"x"})", "120"},
        {R"({"bundleid":null})", "null"},
        {R"({"bundleid":{"h":[90]}})", R"({"h":[90]})"},
    };
    // Whichever registration matched: the overlay's names too.
    for (const char* name : {"returnFromBanner", "onCloseReturn"})
        for (auto [params, value] : cases) {
            reports.clear();
            // No frame runs between this call and the check, so the report has to be made inside
            // receive. The extra "other" member in the second case does not bring the handler into
            // play either.
            host::receive(envelope(name, params));
            EXPECT_EQ(reports, std::vector<std::string>{value}) << name << " " << params;
        }
    // Gives a queued handler time to run, so that an empty `calls` means none was queued and not
    // merely that none has run yet.
    frames(2);
    EXPECT_TRUE(calls.empty());

    // No registration of the name: nobody is listening, not even the report.
    reports.clear();
    host::receive(envelope("nobody", R"({"bundleid":"1"})"));
    EXPECT_TRUE(reports.empty());

    // Without a rule it is an ordinary message.
    host::setReport("bundleid", nullptr);
    // With the rule taken away by the null callback, the same envelope waits for a frame and
    // reaches the handler, which sees the bare text 100 without the JSON quotes the report had.
    host::receive(envelope("returnFromBanner", R"({"bundleid":"100"})"));
    frames(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].params->at("bundleid"), "100");
}

// ----------------------------------------------------------------- dispatch

TEST_F(BridgeTest, HandlerRunsOnItsTargetInTheNextUpdate) {
    listenAll();
    host::receive(R"({"calling_method_name":"returnFromBanner"})");
    EXPECT_TRUE(calls.empty());
    frames(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "returnFromBanner");
    EXPECT_EQ(calls[0].target, layer);
    // A missing params member reaches the handler as a null pointer, which the fixture records as
    // nullopt.
    EXPECT_FALSE(calls[0].params.has_value());
    // and nothing else happened
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(reports.empty());
}

TEST_F(BridgeTest, ParamsReachTheHandlerAsStrings) {
    listenAll();
    host::receive(envelope("returnFromAD", R"({"s":"x","i":42,"neg":-7,"r":1.5,"t":true,"f":false,"n":null,)"
                                           R"("o":{"a":[1,"b"]},"l":[],"u":"\u00e9","k\u00e9":"v"})"));
    frames(1);
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_TRUE(calls[0].params.has_value());
    // The comparison covers the whole map, so "n" being absent here is a check too: a null member
    // is dropped and not passed as an empty string. Booleans become "1" and "0", and nested values
    // become compact JSON text.
    const host::Params want{{"s", "x"},     {"i", "42"},  {"neg", "-7"},
                            {"r", "1.5"},   {"t", "1"},   {"f", "0"},
                            {"o", R"({"a":[1,"b"]})"}, {"l", "[]"}, {"u", "\xC3\xA9"}, {"k\xC3\xA9", "v"}};
    EXPECT_EQ(*calls[0].params, want);
}

TEST_F(BridgeTest, ParamsThatAreNotAnObjectCountAsNone) {
    listenAll();
    // All five are valid JSON, so the envelope itself parses and the handler still runs, only with
    // a null params pointer.
    for (const char* params : {"5", "\"x\"", "[1,2]", "null", "true"}) {
        calls.clear();
        host::receive(envelope("returnFromAD", params));
        frames(1);
        ASSERT_EQ(calls.size(), 1u) << params;
        EXPECT_FALSE(calls[0].params.has_value()) << params;
    }
}

TEST_F(BridgeTest, FirstLiveRegistrationOnly) {
    engine::Node* doomed = child();
    engine::Node* other = child();
    listen("g1", "ping", doomed);
    listen("g2", "ping", layer);
    listen("g3", "ping", other);
    // child() has already run a frame, so the layer held the last reference and the node dies
    // here, before the message arrives. The g1 entry is then passed over, g2 takes the call, and
    // g3 must stay silent even though its target is alive.
    doomed->removeFromParent();
    host::receive(R"({"calling_method_name":"ping"})");
    frames(2);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].target, layer);
    // a dead entry stays listed, it is only never used
    EXPECT_EQ(host::handlerCount("g1"), 1u);
}

TEST_F(BridgeTest, DeadTargetsGetNoCallButReportsStillCount) {
    engine::Node* gone = child();
    listen("g", "ping", gone);
    listen("g", "returnFromBanner", gone);
    // Both registrations lose their target before anything is received. The name still matches for
    // the report, while the plain "ping" leads to no call.
    gone->removeFromParent();
    host::receive(R"({"calling_method_name":"ping"})");
    // The scene that asked for the banner is gone (hub, then back to the
    // main menu): its answer is still the height of the banner.
    host::receive(envelope("returnFromBanner", R"({"bundleid":"90"})"));
    frames(2);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(reports, std::vector<std::string>{R"("90")"});

    // a target released while its handler is queued
    engine::Node* doomed = child();
    listen("h", "late", doomed);
    host::receive(R"({"calling_method_name":"late"})");
    // The order matters: the target is alive when receive matches the name and dead by the next
    // frame, so being alive has to be checked again when the queued handler is due.
    doomed->removeFromParent();
    frames(2);
    EXPECT_TRUE(calls.empty());
}

TEST_F(BridgeTest, RemoveGroupLeavesOthers) {
    listenAll();
    // Repeats a registration from listenAll() exactly. It is added and not merged, so the group
    // counts 2 + 1 = 3, and removeGroup must take out the duplicate as well.
    listen("AdSelectors", "returnFromAD", layer);
    EXPECT_EQ(host::handlerCount("AdSelectors"), 3u);
    host::removeGroup("AdSelectors");
    EXPECT_EQ(host::handlerCount("AdSelectors"), 0u);
    EXPECT_EQ(host::handlerCount("bannerSel"), 1u);
    host::receive(R"({"calling_method_name":"returnFromAD"})");
    host::receive(R"({"calling_method_name":"returnFromBanner"})");
    frames(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "returnFromBanner");
}

// ---------------------------------------------------------------- bad input

TEST_F(BridgeTest, ParseErrorsGoToStandardError) {
    listenAll();
    testing::internal::CaptureStderr();
    // The line break puts the stray 1 on the second line, which is where the expected message gets
    // its line number.
    host::receive("{\"calling_method_name\":\n\"returnFromBanner\" 1}");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "error: on line 2: '}' expected near '1'\n");
    EXPECT_EQ(traced("log", "line"), std::vector<std::string>{"error: on line 2: '}' expected near '1'"});
    // Text is traced on arrival, even when it does not parse.
    EXPECT_EQ(traced("receive", "text").size(), 1u);
}

TEST_F(BridgeTest, MalformedEnvelopesChangeNothing) {
    listenAll();
    // The cases run from broken JSON through wrong top-level types and unusable names to near
    // misses in case, spaces, NUL bytes and bad UTF-8. Nearly all carry a "bundleid", so a name
    // matched too loosely would show up in `reports`.
    const std::string cases[] = {
        "",
        "not json",
        R"({"calling_method_name":"returnFromBanner")",
        R"(["returnFromBanner",{"bundleid":"90"}])",
        R"("returnFromBanner")",
        R"({"calling_method_params":{"bundleid":"90"}})",
        R"({"calling_method_name":7,"calling_method_params":{"bundleid":"90"}})",
        R"({"calling_method_name":null,"calling_method_params":{"bundleid":"90"}})",
        R"({"calling_method_name":"ReturnFromBanner","calling_method_params":{"bundleid":"90"}})",
        R"({"calling_method_name":"returnFromBanner ","calling_method_params":{"bundleid":"90"}})",
        std::string(R"({"calling_method_name":"returnFromBanner)") + '\0' + R"(","calling_method_params":{"bundleid":"90"}})",
        std::string(R"({"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":"90"}})") + '\0',
        R"({"calling_method_name":"returnFromBanner\u0000x","calling_method_params":{"bundleid":"90"}})",
        "{\"calling_method_name\":\"returnFromBanner\xFF\",\"calling_method_params\":{\"bundleid\":\"90\"}}",
    };
    testing::internal::CaptureStderr();
    for (const std::string& text : cases) host::receive(text);
    testing::internal::GetCapturedStderr();
    frames(2);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(traced("receive", "text").size(), std::size(cases));
}

// An unpaired surrogate becomes U+FFFD, bytes EF BF BD, and conversion goes on with the next unit:
// D83D followed by 'x' keeps the 'x'. A proper pair such as D83D DE00 becomes one four-byte
// sequence.
TEST(Utf16, ConvertsWhatJavaStringsHold) {
    struct Case {
        std::u16string in;
        std::string out;
    } cases[] = {
        {u"abc", "abc"},
        {std::u16string(u"a\0b", 3), std::string("a\0b", 3)},    // a real NUL, not 0xC0 0x80
        {u"\u00e9\u20ac", "\xC3\xA9\xE2\x82\xAC"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},                     // surrogate pair
        {std::u16string{char16_t(0xD83D), u'x'}, "\xEF\xBF\xBDx"},  // lone high half
        {std::u16string{char16_t(0xDE00)}, "\xEF\xBF\xBD"},         // lone low half
        {std::u16string{char16_t(0xD83D)}, "\xEF\xBF\xBD"},         // high half at the end
    };
    // The length is passed along, so the embedded NUL does not end the input.
    for (const Case& c : cases) EXPECT_EQ(host::utf8FromUtf16(c.in.data(), c.in.size()), c.out);
}
