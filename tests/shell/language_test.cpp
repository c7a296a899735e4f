// Languages: which one a device's settings choose, the folder laid over the
// game's files, the text drawn at run time, and a scene played in every
// language: each hears and shows its own files and leaves the trace English
// leaves, but for the one line that names the language.
#include "engine/platform/http.h"
#include "engine/platform/language.h"
#include "engine/media/label.h"
#include "game/app/GameRunner.h"
#include "game/promotion/Promotion.h"
#include "shell_fixture.h"
#include "support/gate.h"
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;
using engine::Files;
using engine::Language;

namespace {

const std::string kAssets = std::string(HOTEL_SOURCE_DIR) + "/assets/";

void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Speaks `lang` for one test, English again after it.
struct Speaking {
    explicit Speaking(const std::string& lang) { engine::chooseLanguage(lang); }
    ~Speaking() { engine::chooseLanguage("en"); }
};

// The locale variables, set for one test and put back after it.
struct LocaleVars {
    static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"};
    std::optional<std::string> saved[4];
    LocaleVars() {
        for (int i = 0; i < 4; ++i)
            if (const char* v = std::getenv(kNames[i])) saved[i] = v;
    }
    ~LocaleVars() {
        for (int i = 0; i < 4; ++i) set(i, saved[i] ? saved[i]->c_str() : nullptr);
    }
    static void set(int i, const char* v) {
        if (v) setenv(kNames[i], v, 1);
        else unsetenv(kNames[i]);
    }
};

} // namespace

TEST(Language, DeviceTagsChooseOneOfOursOrEnglish) {
    struct Case {
        const char* tag;
        const char* code;     // spoken
        const char* missed;   // asked for and not had
    };
    const Case cases[] = {
        {"es", "es", ""},           {"es_ES.UTF-8", "es", ""}, {"de-AT", "de", ""},   {"fr_CA.utf8@euro", "fr", ""},
        {"DE_de", "de", ""},        {"en_GB.UTF-8", "en", ""}, {"pt_BR.UTF-8", "en", "pt"},
        {"C", "en", ""},            {"POSIX", "en", ""},       {"", "en", ""},
        {"../../etc", "en", ""},    {"es/../de", "en", ""},
    };
    const std::string huge(4096, 'a');   // from a hostile environment: no 4 KiB trace field
    for (const Case& c : cases) {
        Speaking s(c.tag);
        EXPECT_EQ(Language::instance().code(), c.code) << c.tag;
        EXPECT_EQ(Language::instance().missed(), c.missed) << c.tag;
        EXPECT_EQ(Files::instance().overlay(), std::string(c.code) == "en" ? "" : "lang/" + std::string(c.code) + "/");
    }
    {
        Speaking s(huge);
        EXPECT_EQ(Language::instance().code(), "en");
        EXPECT_EQ(Language::instance().missed(), "");
    }
    const auto have = Language::instance().available();
    for (const char* code : {"de", "en", "es", "fr"}) EXPECT_NE(std::find(have.begin(), have.end(), code), have.end()) << code;
}

TEST(Language, LocaleVariablesAreReadTheWayGettextReadsThem) {
    LocaleVars keep;
    struct Case {
        const char* vars[4];   // LC_ALL, LC_MESSAGES, LANG, LANGUAGE (null: unset)
        const char* asked;
    };
    const Case cases[] = {
        {{nullptr, nullptr, "de_DE.UTF-8", nullptr}, "de_DE.UTF-8"},
        {{"fr_FR.UTF-8", "es_ES", "de_DE", nullptr}, "fr_FR.UTF-8"},
        {{nullptr, "es_ES", "de_DE", nullptr}, "es_ES"},
        {{nullptr, nullptr, "de_DE.UTF-8", "pt:fr:es"}, "fr"},        // the first of LANGUAGE we have
        {{nullptr, nullptr, "de_DE.UTF-8", "pt:it"}, "de_DE.UTF-8"},  // none of them: the locale
        {{nullptr, nullptr, "C", "fr"}, "C"},                         // C ignores LANGUAGE
        {{nullptr, nullptr, nullptr, "fr"}, ""},
        {{"", "", "", ""}, ""},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 4; ++i) LocaleVars::set(i, c.vars[i]);
        EXPECT_EQ(Language::fromEnvironment(), c.asked) << c.asked;
    }
}

// A resource root of our own: the game's files and two languages over them.
struct LanguageFolder : EngineTest {
    std::string oldRoot;
    void SetUp() override {
        EngineTest::SetUp();
        oldRoot = Files::instance().resourceRoot();
        const fs::path r = tempDir + "root";
        for (const char* p : {"a.png", "sounds/say.mp3", "sounds/only-en.mp3", "lang/es/a.png",
                              "lang/es/sounds/say.mp3", "lang/xx/a.png"})
            write(r / p, p);
        write(r / "lang/es/words.json", R"({"Hello": "Hola", "Bad": 7})");
        write(r / "lang/xx/words.json", "not json");
        Files::instance().setResourceRoot(r.string());
        Files::instance().setSearchPaths({"sounds"});
    }
    void TearDown() override {
        engine::chooseLanguage("en");
        Files::instance().setResourceRoot(oldRoot);
        Files::instance().setSearchPaths({});
        EngineTest::TearDown();
    }
    static std::string read(const std::string& name) {
        return Files::instance().readText(name).value_or("(none)");
    }
};

TEST_F(LanguageFolder, TheLanguagesCopyWinsAndTheGamesOwnFillsIn) {
    const std::string root = Files::instance().resourceRoot();
    EXPECT_EQ(read("a.png"), "a.png");
    {
        Speaking es("es");
        EXPECT_EQ(read("a.png"), "lang/es/a.png");
        EXPECT_EQ(read("say.mp3"), "lang/es/sounds/say.mp3");            // through a search path
        EXPECT_EQ(read(root + "sounds/say.mp3"), "lang/es/sounds/say.mp3");  // named by its full path
        EXPECT_EQ(read("only-en.mp3"), "sounds/only-en.mp3");
        EXPECT_EQ(read("lang/es/missing.png"), "(none)");
        EXPECT_EQ(Language::instance().words("Hello"), "Hola");
        EXPECT_EQ(Language::instance().words("Bad"), "Bad");             // not a string: English
        EXPECT_EQ(Language::instance().words("Goodbye"), "Goodbye");
    }
    EXPECT_EQ(read("a.png"), "a.png");   // remembered answers went with the language
    EXPECT_EQ(Language::instance().words("Hello"), "Hello");

    Speaking xx("xx");
    EXPECT_EQ(read("a.png"), "lang/xx/a.png");
    engine::Trace::instance().clearLines();
    EXPECT_EQ(Language::instance().words("Hello"), "Hello");
    EXPECT_EQ(Language::instance().words("Again"), "Again");
    int logged = 0;
    for (const std::string& l : engine::Trace::instance().lines()) logged += l.find("words.json") != std::string::npos;
    EXPECT_EQ(logged, 1) << "an unreadable table is said once";
}

struct GateInLanguage : ShellTest {};

TEST_F(GateInLanguage, TheTaskIsWrittenInTheLanguageSpoken) {
    GateSwitch on(true);
    struct Case {
        const char* lang;
        const char* words[10];
        const char* pattern;   // %s: the first three, then the last
    };
    const Case cases[] = {
        {"en", {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"}, "Tap %s, %s, %s and %s"},
        {"de", {"null", "eins", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun"}, "Tippe %s, %s, %s und %s"},
        {"fr", {"zéro", "un", "deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf"}, "Touche %s, %s, %s et %s"},
    };
    engine::Director::instance().runWithScene(engine::Scene::create());
    frames(1);
    for (const Case& c : cases) {
        Speaking s(c.lang);
        ParentalGate::openURL("market://details?id=net.example.app");
        ParentalGate* g = ParentalGate::current();
        ASSERT_NE(g, nullptr);
        const auto& a = g->answer();
        char want[200];
        std::snprintf(want, sizeof want, c.pattern, c.words[a[0]], c.words[a[1]], c.words[a[2]], c.words[a[3]]);
        bool found = false;
        for (engine::Node* n : g->getChildren())
            if (auto* l = dynamic_cast<engine::Label*>(n)) found = found || l->getString() == want;
        EXPECT_TRUE(found) << c.lang << ": " << want;
        gateTap(g->closeCentre());
        EXPECT_EQ(ParentalGate::current(), nullptr);
    }
}

// The recording backend, keeping every file it was asked to play.
class HeardAudio : public engine::RecordingAudio {
public:
    explicit HeardAudio(std::vector<std::string>& heard) : heard_(heard) {}
    unsigned playEffect(const std::string& absPath, bool loop, float pitch, float pan, float gain, unsigned id) override {
        heard_.push_back(absPath);
        return RecordingAudio::playEffect(absPath, loop, pitch, pan, gain, id);
    }
private:
    std::vector<std::string>& heard_;
};

struct Played {
    std::vector<std::string> trace, heard;
    std::string dir;   // its captures
};

// The committed reception script, in-process, its captures in `dir` (taken
// in scratch/shots, one name for every language, as the trace names them).
Played playReception(const std::string& lang, const std::string& scratch) {
    const std::string shots = scratch + "/shots", dir = scratch + "/" + lang;
    engine::Director::resetForTests();
    host::resetForTests();
    Promotion::resetForTests();
    engine::HttpClient::destroyInstance();
    engine::Audio::instance().reset();   // effect ids from 1
    Files::instance().setSearchPaths({});
    engine::Trace::instance().setRecording(true);
    engine::Trace::instance().clearLines();
    Played out;
    out.dir = dir;
    fs::create_directories(shots);
    shell::RunOptions o;
    o.start = "GamePlayScenePassport";
    o.trace = "none";
    o.lang = lang;
    o.promoServer = "http://127.0.0.1:1";   // no promotions
    {
        shell::GameRunner runner(o);
        std::string error;
        EXPECT_TRUE(runner.launch(error, std::make_unique<HeardAudio>(out.heard))) << error;
        std::ifstream in(std::string(HOTEL_SOURCE_DIR) + "/tests/activities/scripts/reception.script");
        std::stringstream script;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("capture docs/", 0) == 0) line = "capture " + shots + "/" + line.substr(13);
            script << line << "\n";
        }
        runner.runScript(script);
        EXPECT_EQ(runner.finish(), 0);
    }
    fs::rename(shots, dir);
    out.trace = engine::Trace::instance().lines();
    engine::Trace::instance().setRecording(false);
    engine::Trace::instance().clearLines();
    engine::Director::resetForTests();
    engine::chooseLanguage("en");
    return out;
}

std::string bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(LanguagePlay, TheReceptionSpeaksAndShowsEachLanguageWithEnglishsTrace) {
    char tmpl[] = "/tmp/hotel-lang-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string scratch = tmpl;
    const Played en = playReception("en", scratch);
    ASSERT_GT(en.trace.size(), 50u);
    EXPECT_NE(std::find_if(en.trace.begin(), en.trace.end(),
                           [](const std::string& l) { return l.find(R"("key":"totalCoins","type":"int","value":30)") != l.npos; }),
              en.trace.end())
        << "played to the level-complete popup";
    EXPECT_EQ(en.trace.front(), R"({"t":0.000,"ev":"lang","code":"en"})");
    // Sounds are heard by asset path.
    for (const std::string& heard : en.heard) EXPECT_NE(heard.rfind("lang/", 0), 0u) << heard;

    for (const std::string& lang : Language::instance().available()) {
        if (lang == "en") continue;
        SCOPED_TRACE(lang);
        const Played p = playReception(lang, scratch);
        ASSERT_FALSE(p.trace.empty());
        EXPECT_EQ(p.trace.front(), R"({"t":0.000,"ev":"lang","code":")" + lang + R"("})");
        ASSERT_EQ(p.trace.size(), en.trace.size());
        for (size_t i = 1; i < p.trace.size(); ++i) ASSERT_EQ(p.trace[i], en.trace[i]) << "line " << i + 1;

        // Every voice heard is the language's own where it has one.
        const std::string over = "lang/" + lang + "/";
        int own = 0;
        for (const std::string& heard : p.heard) {
            if (heard.rfind(over, 0) == 0) {
                ++own;
            } else if (!heard.empty() && heard[0] != '/') {
                EXPECT_FALSE(fs::exists(kAssets + over + heard)) << heard << " has a translation not used";
            }
        }
        EXPECT_GE(own, 7) << "the reception's prompts";
        EXPECT_NE(std::find(p.heard.begin(), p.heard.end(), over + "sounds/reception/speaking/on-pasport-touch.mp3"),
                  p.heard.end());

        // The pictures with words: the passport's labels and the room-number popup are drawn from the language's.
        for (const char* shot : {"reception-passport.png", "reception-complete.png"}) {
            const std::string mine = bytes(p.dir + "/" + shot);
            EXPECT_GT(mine.size(), 1000u) << shot;
            EXPECT_NE(mine, bytes(en.dir + "/" + shot)) << shot << " looks as it does in English";
        }
    }
    std::error_code ec;
    fs::remove_all(scratch, ec);
}

#ifdef HOTEL_DRIVER
// The program itself: --lang, else the locale variables it was started with.
TEST(LanguageDriver, TheOptionElseTheLocaleVariablesChoose) {
    char tmpl[] = "/tmp/hotel-lang-driver-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    struct Case {
        const char* env;    // for env(1), after clearing the locale variables
        const char* args;
        const char* first;  // the trace's first line
    };
    const Case cases[] = {
        {"LANG=fr_FR.UTF-8", "", R"({"t":0.000,"ev":"lang","code":"fr"})"},
        {"LANG=fr_FR.UTF-8", "--lang de", R"({"t":0.000,"ev":"lang","code":"de"})"},
        {"LANG=de_DE.UTF-8 LANGUAGE=es:fr", "", R"({"t":0.000,"ev":"lang","code":"es"})"},
        {"LC_ALL=C LANGUAGE=de", "", R"({"t":0.000,"ev":"lang","code":"en"})"},
        {"LANG=pt_BR.UTF-8", "", R"({"t":0.000,"ev":"lang","code":"en","asked":"pt"})"},
        {"", "--lang xx", R"({"t":0.000,"ev":"lang","code":"en","asked":"xx"})"},
    };
    for (const Case& c : cases) {
        const std::string cmd = "echo 'wait 0.1' | env -u LC_ALL -u LC_MESSAGES -u LANG -u LANGUAGE " + std::string(c.env) +
                                " " + HOTEL_DRIVER + " --start MainMenu " + c.args + " --trace " + dir +
                                "/trace.jsonl >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::ifstream in(dir + "/trace.jsonl");
        std::string first;
        std::getline(in, first);
        EXPECT_EQ(first, c.first) << c.env << " " << c.args;
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}
#endif
