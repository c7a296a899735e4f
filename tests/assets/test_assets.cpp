// The shipped files: every entry of the generator's manifest loads with the
// engine's own loaders, and every asset name written in the game's code
// resolves through the engine's search order to a file that loads, in every
// language: a language's own files load too, and what it lacks falls back.
#include "support/harness.h"
#include "engine/platform/files.h"
#include "engine/platform/language.h"
#include "engine/media/layout.h"
#include "engine/media/particle.h"
#include "engine/media/sprite.h"
#include "engine/media/texture.h"
#include <jansson.h>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using engine::Files;

namespace {

// Reads the manifest once into a static list and feeds its entries to small checkers, which return
// an empty string for a good file and a short phrase for a bad one. The same checkers serve two
// routes: the manifest tests pick entries by kind, while the last test collects quoted names from
// the game sources, resolves them through Files and picks a checker by extension. The fixture must
// set the resource root and search paths before a bare name can resolve. Failures are gathered as
// text and asserted at the end, so one run lists the bad files together. Two further tests pose
// dialog timelines at chosen frames.
const std::string kSource = HOTEL_SOURCE_DIR;
const std::vector<std::string> kSearch = {"Armatures", "misc", "scenes", "sounds"};

// One manifest asset. The three lists stay empty when the manifest has no such key for it.
struct Entry {
    std::string path, kind;
    std::vector<std::string> nodes, animations, frames;
};

// A missing key arrives here as null, which jansson treats as an array of size zero, so the result
// is empty. The elements must be JSON strings: json_string_value gives null for other types, and a
// std::string cannot be built from that.
std::vector<std::string> strings(json_t* arr) {
    std::vector<std::string> out;
    size_t i;
    json_t* v;
    json_array_foreach(arr, i, v) out.emplace_back(json_string_value(v));
    return out;
}

// Parsed on the first call and kept for the whole run, so pointers to entries, as entryFor returns
// them, stay valid. A manifest that cannot be read gives an empty list rather than an error here;
// eachOfKind turns that into a failure by demanding at least one entry.
const std::vector<Entry>& manifest() {
    static const std::vector<Entry> entries = [] {
        std::vector<Entry> out;
        json_error_t err;
        json_t* doc = json_load_file((kSource + "/tools/assetgen/manifest.json").c_str(), 0, &err);
        if (!doc) return out;
        size_t i;
        json_t* e;
        json_array_foreach(json_object_get(doc, "assets"), i, e) {
            if (json_object_get(e, "root")) continue;      // promotion samples live outside assets/
            Entry x{json_string_value(json_object_get(e, "path")), json_string_value(json_object_get(e, "kind")), {}, {}, {}};
            x.nodes = strings(json_object_get(e, "nodes"));
            x.animations = strings(json_object_get(e, "animations"));
            const char* key;
            json_t* v;
            // Frames are an object keyed by frame name, unlike the two arrays above; only the keys
            // are kept.
            json_object_foreach(json_object_get(e, "frames"), key, v) x.frames.emplace_back(key);
            out.push_back(std::move(x));
        }
        // The values fetched above are borrowed from the document, so it may be released only now
        // that their text has been copied into the entries.
        json_decref(doc);
        return out;
    }();
    return entries;
}

// A file that cannot be opened reads as an empty string, which the checkers below then report as a
// bad format.
std::string readAll(const std::string& abs) {
    std::ifstream f(abs, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Each checker answers "" when the file is fine, else what is wrong.
std::string checkImage(const std::string& abs) {
    std::string bytes = readAll(abs);
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    if (!engine::decodePng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), w, h, px, abs))
        return "does not decode";
    return w > 0 && h > 0 ? "" : "is empty";
}

std::string checkSound(const std::string& abs) {
    std::string b = readAll(abs);
    bool id3 = b.size() > 3 && b.compare(0, 3, "ID3") == 0;
    // An MP3 without an ID3 tag starts with a frame header, whose first eleven bits are set: a
    // full 0xFF, then the top three bits of the next byte. For example 0xFB & 0xE0 is 0xE0 and
    // passes. The casts matter where char is signed, since a raw 0xFF byte would compare as -1.
    bool sync = b.size() > 2 && uint8_t(b[0]) == 0xFF && (uint8_t(b[1]) & 0xE0) == 0xE0;
    if (!id3 && !sync) return "is not MP3";
    // The limit is exclusive: 204799 bytes pass, 204800 do not.
    return b.size() < 200 * 1024 ? "" : "is over 200 KB";
}

std::string checkFont(const std::string& abs) {
    std::string b = readAll(abs);
    // The explicit length is needed because the literal begins with a zero byte; without it the
    // string would end there and compare as empty.
    bool ttf = b.size() > 4 && (b.compare(0, 4, std::string("\0\1\0\0", 4)) == 0 || b.compare(0, 4, "true") == 0);
    return ttf ? "" : "is not a TrueType font";
}

std::string checkParticle(const std::string& abs) {
    engine::ParticleConfig cfg;
    if (!engine::parseParticlePlist(readAll(abs), cfg)) return "does not parse as a particle description";
    if (cfg.texture.empty()) return "names no texture";
    // The texture is looked for in the particle file's own folder, not through the search paths.
    fs::path tex = fs::path(abs).parent_path() / cfg.texture;
    return fs::exists(tex) ? checkImage(tex.string()) : "has no texture beside it (" + cfg.texture + ")";
}

// The frame cache is one shared instance, so it is emptied first: otherwise frames left by an
// earlier list could satisfy a name this list lacks. That also covers the early returns, which
// leave their frames behind for the next call to clear.
std::string checkFrameList(const std::string& path, const std::vector<std::string>& frames) {
    auto& cache = engine::SpriteFrameCache::instance();
    cache.removeSpriteFrames();
    if (!cache.addSpriteFramesWithFile(path)) return "does not load as a frame list";
    for (auto& f : frames) {
        auto* fr = cache.getSpriteFrameByName(f);
        // A frame that exists but whose texture holds no image counts as lacking too.
        if (!fr || !fr->getTexture() || fr->getTexture()->empty()) return "lacks frame " + f;
    }
    cache.removeSpriteFrames();
    return "";
}

// Every sprite in the tree shows a real image (a missing one loads empty).
std::string emptySprites(engine::Node* n, const std::string& path) {
    // Walks the tree depth first and joins one " path" per bad sprite. The root's own name is left
    // out, so a path reads as Layout::find takes it, such as "modal/btnOk".
    std::string out;
    if (auto* s = dynamic_cast<engine::Sprite*>(n); s && (!s->getTexture() || s->getTexture()->empty()))
        out += " " + (path.empty() ? "(root)" : path);
    for (auto* c : n->getChildren())
        out += emptySprites(c, path.empty() ? c->getName() : path + "/" + c->getName());
    return out;
}

// Either member may be null after load, so callers test both before posing the tree.
struct Posed {
    engine::RefPtr<engine::Node> root;
    engine::RefPtr<engine::Timeline> timeline;
};

// The tree placed as the dialogs place it: centred on the design area.
Posed load(const std::string& path) {
    Posed p{engine::Layout::createNode(path), engine::Layout::createTimeline(path)};
    if (p.root) {
        // With the anchor in the middle, (480, 320) puts the tree's centre on the centre of the
        // 960 by 640 design area. The on-screen test below depends on this placement.
        p.root->setAnchorPoint({0.5f, 0.5f});
        p.root->setPosition(480, 320);
    }
    if (p.root && p.timeline) p.timeline->startWithTarget(p.root.get());
    return p;
}

// With a null entry, as for a layout the manifest does not list, only loading and sprite images
// are checked; required nodes and animations are known solely from the manifest.
std::string checkLayout(const std::string& path, const Entry* e) {
    Posed p = load(path);
    if (!p.root) return "gives no node tree";
    if (!p.timeline) return "gives no timeline";
    std::string bad = emptySprites(p.root.get(), "");
    if (!bad.empty()) return "has sprites without an image:" + bad;
    if (!e) return "";
    for (auto& n : e->nodes)
        if (!engine::Layout::find(p.root.get(), n)) return "lacks node " + n;
    for (auto& a : e->animations)
        if (!p.timeline->hasAnimation(a)) return "lacks animation " + a;
    return "";
}

// Search-path folders a file may sit in while the code names it without them.
std::string logicalName(const std::string& path) {
    for (auto& s : kSearch)
        if (path.rfind(s + "/", 0) == 0) return path.substr(s.size() + 1);
    return path;
}

const Entry* entryFor(const std::string& abs) {
    for (auto& e : manifest())
        if (fs::equivalent(kSource + "/assets/" + e.path, abs)) return &e;
    return nullptr;
}

// Loads a resolved file by its extension.
std::string checkByName(const std::string& abs) {
    // The extension keeps its case, so ".ttf" or ".PNG" ends in the unknown-extension answer.
    std::string ext = fs::path(abs).extension().string();
    if (ext == ".png") return checkImage(abs);
    if (ext == ".mp3") return checkSound(abs);
    if (ext == ".TTF") return checkFont(abs);
    if (ext == ".csb") return checkLayout(abs, entryFor(abs));
    if (ext == ".plist") {
        const Entry* e = entryFor(abs);
        // Frame lists and particle descriptions share the .plist extension; a "frames" key in the
        // text tells them apart. Without a manifest entry the frame list only has to load, as no
        // names are known to look for.
        if (readAll(abs).find("<key>frames</key>") != std::string::npos)
            return checkFrameList(abs, e ? e->frames : std::vector<std::string>{});
        return checkParticle(abs);
    }
    return "has an unknown extension";
}

struct AssetsTest : EngineTest {
    // The base SetUp runs first so that nothing it does to Files can replace the root and search
    // paths set here.
    void SetUp() override {
        EngineTest::SetUp();
        Files::instance().setResourceRoot(kSource + "/assets");
        Files::instance().setSearchPaths(kSearch);
    }

    // Runs `check` on every manifest entry of `kind`; one failure line per bad file.
    template <class Fn>
    void eachOfKind(const std::string& kind, Fn check) {
        // Counts the entries seen, so that a misspelt kind or an unread manifest fails instead of
        // passing on nothing.
        int n = 0;
        std::string failures;
        for (auto& e : manifest()) {
            if (e.kind != kind) continue;
            ++n;
            std::string abs = kSource + "/assets/" + e.path;
            // A missing file is reported here and never reaches the checker.
            std::string why = fs::exists(abs) ? check(e, abs) : "is missing";
            if (!why.empty()) failures += "\n  " + e.path + " " + why;
        }
        EXPECT_GT(n, 0) << "no " << kind << " in the manifest";
        EXPECT_EQ(failures, "") << kind << " failures:";
    }
};

TEST_F(AssetsTest, ManifestImagesDecode) {
    eachOfKind("image", [](const Entry&, const std::string& abs) { return checkImage(abs); });
}

TEST_F(AssetsTest, ManifestSoundsAreSmallMp3) {
    eachOfKind("sound", [](const Entry&, const std::string& abs) { return checkSound(abs); });
}

TEST_F(AssetsTest, ManifestParticlesParseWithTextures) {
    eachOfKind("particle", [](const Entry&, const std::string& abs) { return checkParticle(abs); });
}

TEST_F(AssetsTest, ManifestFrameListsGiveTheirFrames) {
    eachOfKind("framelist", [](const Entry& e, const std::string& abs) {
        // An empty list must fail by itself, because checkFrameList would have no name to look for
        // and would pass.
        return e.frames.empty() ? "lists no frames" : checkFrameList(abs, e.frames);
    });
}

TEST_F(AssetsTest, ManifestLayoutsHaveTheirNodesAndAnimations) {
    eachOfKind("layout", [](const Entry& e, const std::string& abs) { return checkLayout(abs, &e); });
}

TEST_F(AssetsTest, ManifestFontIsTrueType) {
    eachOfKind("font", [](const Entry&, const std::string& abs) { return checkFont(abs); });
}

// A closed dialog's buttons are hit-tested all the same, so frame 0 must hold
// them where no finger reaches; the open pose must bring them on screen.
TEST_F(AssetsTest, DialogButtonsAreOutOfReachWhenClosedAndOnScreenWhenOpen) {
    struct Case { const char* file; const char* open; std::vector<std::string> buttons; };
    const Case cases[] = {
        {"exitMenu.csb", "exitIn", {"text/yes", "text/no"}},
        {"exitMenuLand.csb", "exitIn", {"text/yes", "text/no", "text/rateus", "text/exitAd_0", "text/exitAd_1"}},
        {"mainAd.csb", "policyInComing", {"modal/cross", "modal/link", "modal/btnOk"}},
    };
    // The same 960 by 640 area whose centre load uses.
    const engine::Rect screen(0, 0, 960, 640);
    for (auto& c : cases) {
        Posed p = load(c.file);
        ASSERT_TRUE(p.root && p.timeline) << c.file;
        const engine::Timeline::AnimationInfo* open = nullptr;
        for (auto& a : p.timeline->animations())
            if (a.name == c.open) open = &a;
        ASSERT_NE(open, nullptr) << c.file;
        // Looks at the closed pose, frame 0, and at the last frame of the opening animation.
        for (int frame : {0, open->end}) {
            p.timeline->gotoFrameAndPause(frame);
            for (auto& b : c.buttons) {
                engine::Node* n = engine::Layout::find(p.root.get(), b);
                ASSERT_NE(n, nullptr) << c.file << " " << b;
                // A bounding box is in the parent's coordinates, so the parent's transform takes
                // it to the world. The node's own transform would apply its position and scale a
                // second time.
                engine::Rect box = n->getParent()->getNodeToWorldTransform().applyRect(n->getBoundingBox());
                bool visible = screen.intersectsRect(box);
                // Any overlap counts as visible, so at frame 0 even a corner of a button on the
                // screen fails.
                EXPECT_EQ(visible, frame != 0) << c.file << " " << b << " at frame " << frame;
            }
        }
    }
}

// The more-apps panel's tap tests accept the promotion picture only above
// opacity 250, so "adIncoming" must end above it and frame 0 below it.
TEST_F(AssetsTest, PromotionPictureFadesInAbove250) {
    Posed p = load("mainAd.csb");
    ASSERT_TRUE(p.root && p.timeline);
    engine::Node* ad = engine::Layout::find(p.root.get(), "ad");
    ASSERT_NE(ad, nullptr);
    // The end of each animation is tried, not just the fade-in: wherever another one comes to
    // rest, the picture must stay at 250 or below, where taps are refused.
    for (auto& a : p.timeline->animations()) {
        p.timeline->gotoFrameAndPause(a.end);
        if (a.name == "adIncoming") EXPECT_GT(ad->getOpacity(), 250);
        else EXPECT_LE(ad->getOpacity(), 250) << "after " << a.name;
    }
    p.timeline->gotoFrameAndPause(0);
    EXPECT_LE(ad->getOpacity(), 250);
}

// --- names written in the game's code -------------------------------------------

struct CodeName {
    std::string text, file;
    bool pattern;      // a "%d"/"%i" family or a prefix + number + extension concatenation
};

// Names not expected among the assets: the four listed ones, empty text, text starting with a dot,
// and text starting with "%s", whose beginning is known only at run time.
bool skipped(const std::string& s) {
    static const std::set<std::string> writable = {"exitImage.png", "adImage.png", "newImage.png",
                                                   "GalleryImageName.png"};
    return writable.count(s) || s.empty() || s[0] == '.' || s.rfind("%s", 0) == 0;
}

bool hasAssetExtension(const std::string& s) {
    for (const char* ext : {".png", ".mp3", ".plist", ".csb", ".TTF"}) {
        size_t n = std::strlen(ext);
        // The text must be longer than the extension, so a bare ".png" used in a concatenation is
        // not taken for a name.
        if (s.size() > n && s.compare(s.size() - n, n, ext) == 0) return true;
    }
    return false;
}

struct Literal { std::string text; size_t begin, end; };   // [begin, end) covers the quotes

// A single pass that steps over line comments and char literals, so quotes inside them do not open
// a string. Each branch leaves i on the last character it used and the loop moves past it.
std::vector<Literal> literals(const std::string& src) {
    std::vector<Literal> out;
    for (size_t i = 0; i < src.size(); ++i) {
        if (src[i] == '/' && i + 1 < src.size() && src[i + 1] == '/') {          // line comment
            i = src.find('\n', i);
            // Without this break the loop's increment would wrap npos to 0 and the scan would
            // start over for ever.
            if (i == std::string::npos) break;
        } else if (src[i] == '\'' ) {                                            // char literal
            // The search starts past the quoted character, or one further after a backslash. In
            // '\'' the quotes are at offsets 0, 2 and 3; starting at 3 skips the escaped one.
            i = src.find('\'', i + 2 + (i + 1 < src.size() && src[i + 1] == '\\'));
            if (i == std::string::npos) break;
        } else if (src[i] == '"') {
            std::string text;
            size_t j = i + 1;
            for (; j < src.size() && src[j] != '"' && src[j] != '\n'; ++j) {
                // The backslash is dropped and the next character kept as it is, so an escaped
                // quote does not end the literal.
                if (src[j] == '\\' && j + 1 < src.size()) ++j;
                text += src[j];
            }
            // For "ab" starting at 10 the closing quote is at 13, so the range is [10, 14).
            out.push_back({text, i, j + 1});
            i = j;
        }
    }
    return out;
}

// "prefix" + <expression> + ".png" on one statement: a numbered family.
bool concatenation(const std::string& src, const Literal& a, const Literal& b) {
    // The first literal must come before the second. Two separate plus signs are required, which
    // shows that something stands between the literals; a semicolon or newline there means they do
    // not belong together.
    std::string between = src.substr(a.end, b.begin - a.end);
    size_t first = between.find('+'), last = between.rfind('+');
    return (b.text == ".png" || b.text == ".mp3") && first != std::string::npos && first != last &&
           between.find_first_of(";\n") == std::string::npos;
}

std::vector<CodeName> namesIn(const std::string& src, const std::string& file) {
    std::vector<CodeName> out;
    std::vector<Literal> lits = literals(src);
    for (size_t i = 0; i < lits.size(); ++i) {
        const std::string& s = lits[i].text;
        // The expression between the literals is written as "%d", so "selection/btn_" and ".png"
        // become "selection/btn_%d.png", a form matchesFamily can read.
        if (i + 1 < lits.size() && concatenation(src, lits[i], lits[i + 1]))
            out.push_back({s + "%d" + lits[i + 1].text, file, true});
        if (hasAssetExtension(s) && !skipped(s)) out.push_back({s, file, s.find('%') != std::string::npos});
    }
    return out;
}

std::vector<CodeName> namesInCode() {
    std::vector<CodeName> out;
    for (auto& f : fs::recursive_directory_iterator(kSource + "/game")) {
        auto ext = f.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        for (auto& n : namesIn(readAll(f.path().string()), fs::relative(f.path(), kSource).string())) out.push_back(n);
    }
    return out;
}

// The Coins layer names its files relative to "coins/" (sounds to "coins/sounds/").
std::vector<std::string> candidates(const CodeName& n) {
    // The plain name goes first and so wins when several resolve. In a source containing the
    // literal "coins/", "a.mp3" also gives "coins/a.mp3" and "coins/sounds/a.mp3".
    std::vector<std::string> out = {n.text};
    if (readAll(kSource + "/" + n.file).find("\"coins/\"") != std::string::npos) {
        out.push_back("coins/" + n.text);
        if (n.text.size() > 4 && n.text.substr(n.text.size() - 4) == ".mp3") out.push_back("coins/sounds/" + n.text);
    }
    return out;
}

// A family pattern ("%d" / "%i" stand for a run of digits) against a name.
bool matchesFamily(const std::string& pattern, const std::string& name) {
    // Walks both strings together. A placeholder takes the whole run of digits and never gives any
    // back: for "t%i.png" against "t12.png" it takes "12", then ".png" must match exactly.
    size_t p = 0, n = 0;
    while (p < pattern.size()) {
        if (pattern[p] == '%' && p + 1 < pattern.size() && (pattern[p + 1] == 'd' || pattern[p + 1] == 'i')) {
            size_t start = n;
            while (n < name.size() && std::isdigit(static_cast<unsigned char>(name[n]))) ++n;
            // At least one digit is required, so "t.png" is no member of "t%i.png".
            if (n == start) return false;
            p += 2;
        } else {
            if (n >= name.size() || name[n] != pattern[p]) return false;
            ++p;
            ++n;
        }
    }
    // Text left over in the name, such as a trailing ".bak", is a mismatch.
    return n == name.size();
}

// The scan itself: a miss here would let the next test pass on nothing.
TEST(AssetNameScan, FindsLiteralsFamiliesAndConcatenations) {
    // Each line holds something the scan must step over or keep: a commented name, quotes inside
    // char literals, a skipped name and a bare extension. The expected list below follows source
    // order.
    const std::string src = R"src(// "commented.png" is not code
        auto q = '"'; auto e = '\'';
        auto a = Sprite::create("selection/btn_" + std::to_string(i) + ".png");
        playEffect("sounds/expressions-sound/girl/%i.mp3");
        load("levelUp.csb"); write("exitImage.png"); std::string ext = ".png";
    )src";
    std::vector<std::string> got;
    for (auto& n : namesIn(src, "x.cpp")) got.push_back(n.text + (n.pattern ? " *" : ""));
    EXPECT_EQ(got, (std::vector<std::string>{"selection/btn_%d.png *", "sounds/expressions-sound/girl/%i.mp3 *",
                                             "levelUp.csb"}));
    struct Case { const char* pattern; const char* name; bool match; };
    const Case cases[] = {
        {"Dress/wall/t%i.png", "Dress/wall/t12.png", true},
        {"Dress/wall/t%i.png", "Dress/wall/t.png", false},
        {"Dress/wall/%i.png", "Dress/wall/t1.png", false},
        {"selection/btn_%d.png", "selection/btn_3.png.bak", false},
    };
    for (auto& c : cases) EXPECT_EQ(matchesFamily(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

// One line per name that does not resolve to a file that loads, in the language spoken now.
std::string unresolvedNames() {
    std::string failures;
    std::set<std::string> done;
    for (auto& n : namesInCode()) {
        if (!done.insert(n.file + "|" + n.text).second) continue;
        std::vector<std::string> members;
        if (n.pattern) {
            for (auto& c : candidates(n))
                for (auto& e : manifest()) {
                    std::string logical = logicalName(e.path);
                    if (matchesFamily(c, logical)) members.push_back(logical);
                    else if (matchesFamily(c, e.path)) members.push_back(e.path);
                }
            if (members.empty()) failures += "\n  " + n.file + ": \"" + n.text + "\" matches no asset";
        } else {
            std::string found;
            for (auto& c : candidates(n))
                if (found.empty()) found = Files::instance().fullPathFor(c);
            if (found.empty()) {
                failures += "\n  " + n.file + ": \"" + n.text + "\" is not found";
                continue;
            }
            members.push_back(found);
        }
        for (auto& m : members) {
            std::string found = Files::isAbsolute(m) ? m : Files::instance().fullPathFor(m);
            std::string abs = found.empty() || Files::isAbsolute(found) ? found : kSource + "/assets/" + found;
            std::string why = abs.empty() ? "is not found" : checkByName(abs);
            if (!why.empty()) failures += "\n  " + n.file + ": \"" + m + "\" " + why;
        }
    }
    return failures;
}

TEST_F(AssetsTest, EveryNameInTheGameCodeResolvesToAFileThatLoads) {
    const std::vector<std::string> langs = engine::Language::instance().available();
    EXPECT_GE(langs.size(), 4u) << "English, Spanish, French and German at least";
    for (const std::string& lang : langs) {
        EXPECT_EQ(engine::chooseLanguage(lang), lang);
        EXPECT_EQ(unresolvedNames(), "") << "speaking " << lang;
    }
    engine::chooseLanguage("en");
}

// A language's folder holds only copies of the game's own files (a name the
// game never asks for would never be heard), each loading like the original,
// and a words table of strings. What one language has and another lacks is a
// fallback to English: listed once here, not an error.
TEST_F(AssetsTest, EveryLanguageFileStandsInForOneOfTheGamesOwn) {
    const std::string root = kSource + "/assets/";
    std::map<std::string, std::set<std::string>> has;   // language -> paths under its folder
    std::set<std::string> all;
    std::string failures;
    for (const std::string& lang : engine::Language::instance().available()) {
        if (lang == "en") continue;
        const fs::path dir = root + "lang/" + lang;
        for (auto& f : fs::recursive_directory_iterator(dir)) {
            if (!f.is_regular_file()) continue;
            const std::string rel = fs::relative(f.path(), dir).string();
            if (rel == "words.json") {
                json_error_t err;
                json_t* doc = json_load_file(f.path().c_str(), 0, &err);
                const char* key;
                json_t* v;
                bool strings = json_is_object(doc);
                json_object_foreach(doc, key, v) strings = strings && json_is_string(v);
                if (!strings) failures += "\n  lang/" + lang + "/words.json is not an object of strings";
                json_decref(doc);
                continue;
            }
            has[lang].insert(rel);
            const bool own = fs::is_regular_file(root + rel);
            if (own) all.insert(rel);
            std::string why = own ? checkByName(f.path().string()) : "stands in for no file of the game";
            if (!why.empty()) failures += "\n  lang/" + lang + "/" + rel + " " + why;
        }
    }
    EXPECT_EQ(failures, "");
    EXPECT_GT(all.size(), 50u) << "the voices and the pictures with words";
    for (auto& [lang, paths] : has) {
        std::string missing;
        for (const std::string& p : all)
            if (!paths.count(p)) missing += "\n  " + p;
        if (!missing.empty()) std::cout << "lang/" << lang << " falls back to English for:" << missing << "\n";
    }
}

}  // namespace
