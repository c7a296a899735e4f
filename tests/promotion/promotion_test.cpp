#include "promotion_fixture.h"
#include "engine/media/texture.h"
#include "game/promotion/ExitPrompt.h"

using engine::Settings;

namespace {

// The four ids in their published form; the exit texts below add an image part to it.
const char* kIds = "<ids>com.a.one,com.b.two,com.c.three,com.d.four</ids>";

TEST(PromotionSplit, FollowsTheSplitRuleWithinItsCapacity) {
    using V = std::vector<std::string>;
    // `cap` limits how many pieces are returned, not how long they are.
    struct Case { std::string text, delim; size_t cap; V want; };
    // A delimiter at either end yields an empty piece, so "a,b," gives three, and an empty text
    // still gives one. Only an empty delimiter gives none.
    const Case cases[] = {
        {"a,b", ",", 9, {"a", "b"}},
        {"a,b,", ",", 9, {"a", "b", ""}},
        {"", ",", 9, {""}},
        {",", ",", 9, {"", ""}},
        {"a,b,c,d", ",", 2, {"a", "b"}},               // extra pieces ignored
        {"u</img>\n", "</img>", 9, {"u", "\n"}},
        {"x</im", "</img>", 9, {"x</im"}},             // rest shorter than the delimiter
        {"a,b", "", 9, {}},                            // empty delimiter: no pieces
    };
    for (const Case& c : cases) EXPECT_EQ(Promotion::split(c.text, c.delim, c.cap), c.want) << c.text;
}

TEST(PromotionExitText, ReadsIdsAndImageSafely) {
    struct Case { const char* name; std::string text; std::array<std::string, 4> ids; std::string url; };
    const std::array<std::string, 4> four{"com.a.one", "com.b.two", "com.c.three", "com.d.four"};
    // The address is replaced only when its closing tag is present. Without any tags the first
    // three ids are still read, but the fourth comes out empty.
    const Case cases[] = {
        {"as published", std::string(kIds) + "<img>http://h/e.png</img>", four, "http://h/e.png"},
        {"line break after </img>", std::string(kIds) + "<img>http://h/e.png</img>\n", four, "http://h/e.png"},
        {"more than nine fields", std::string(kIds) + "<img>http://h/e.png</img>" + std::string(40, ','), four,
         "http://h/e.png"},
        {"repeated tags", "<ids><ids><ids><ids>com.a.one,com.b.two,com.c.three,com.d.four</ids></ids></ids></ids>"
                          "<img><img><img><img>http://h/e.png</img>", four, "http://h/e.png"},
        {"no </img> keeps the address", std::string(kIds) + "<img>http://h/e.png", four, "previous"},
        {"no tags at all", "a,b,c,d", {"a", "b", "c", ""}, "previous"},
        {"empty", "", {"", "", "", ""}, "previous"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Promotion::ExitText t;
        // A marker value: it shows whether the reader left the address alone or overwrote it with
        // an empty one.
        t.imageUrl = "previous";
        Promotion::readExitText(c.text, t);
        EXPECT_EQ(t.ids, c.ids);
        EXPECT_EQ(t.imageUrl, c.url);
    }
}

TEST(PromotionStartText, ReadsNumbersAndAddresses) {
    Promotion::StartText t;
    // Fields count by position, not by name: the third to fifth are the numbers, the seventh the
    // thumbnail, the ninth the ad. A value starts after the last equals sign, so "a=b=c=3" gives
    // 3; " 4" has none and gives 4, and "show=-2x" stops at the x and gives -2.
    Promotion::readStartText("p=on|q=off|a=b=c=3| 4|show=-2x|ids=x,y|thumb=http://h/t.png|link=z|ad=|extra=9|more", t);
    EXPECT_EQ(t.numbers, (std::array<int, 3>{3, 4, -2}));
    EXPECT_EQ(t.numberValid, (std::array<bool, 3>{true, true, true}));
    EXPECT_EQ(t.thumbUrl, "http://h/t.png");
    EXPECT_EQ(t.adImageUrl, "");
    EXPECT_EQ(t.fields[8], "ad=");   // the tenth field and later are ignored

    // The same object is read into again, so flags that were true must turn false. A word, an
    // empty value and 99999999999, which is beyond a 32-bit int, are all invalid.
    Promotion::readStartText("a|b|useCase=one|load=|show=99999999999|f|g|h|ad=x=y=z=http://h/a.png", t);
    EXPECT_EQ(t.numberValid, (std::array<bool, 3>{false, false, false}));
    EXPECT_EQ(t.adImageUrl, "http://h/a.png");
}

TEST_F(PromotionTest, ExitFileGivesIdsAddressAndOneDownload) {
    serve("pics/exit.png", "PNGDATA");
    const std::string text = std::string(kIds) + "<img>{{BASE}}/pics/exit.png</img>\n";
    // The start file is not served in this test, so its request fails and must not disturb the
    // exit data.
    serve(kExitFile, text);
    Promotion* p = Promotion::instance();
    p->callForLinks();
    settle();
    EXPECT_EQ(p->exitIds, (std::array<std::string, 4>{"com.a.one", "com.b.two", "com.c.three", "com.d.four"}));
    EXPECT_EQ(p->exitImageUrl, server->url("/pics/exit.png"));
    auto& s = Settings::instance();
    // The answer is stored whole, with the placeholder already replaced by the server and the
    // final line break kept.
    EXPECT_EQ(s.getString(key::rulesExitMetaResponce), std::string(kIds) + "<img>" + server->url("/pics/exit.png") + "</img>\n");
    EXPECT_EQ(s.getString(key::exitImagePath), tempDir + "exitImage.png");
    EXPECT_TRUE(s.getBool(key::downloadExitImageComplete));
    EXPECT_EQ(traced("download", "exitImage.png"), 1);
    // Compares the bytes, since the completion flag alone would not show that the right content
    // was saved.
    EXPECT_EQ(readFile(tempDir + "exitImage.png"), "PNGDATA");
}

TEST_F(PromotionTest, StartFileStoresNumbersAndDownloadsOnlyNamedPictures) {
    serve("pics/thumb.png", "THUMB");
    // The ad field is present but empty, which must start no download and leave its path at the
    // "NULL" text.
    serve(kStartFile, "p=on|q=off|useCase=3|load=4|show=2|ids=a,b,c,d|thumb={{BASE}}/pics/thumb.png|link=app|ad=");
    Promotion::instance()->callForLinks();
    settle();
    auto& s = Settings::instance();
    EXPECT_EQ(s.getInt(key::useCase), 3);
    EXPECT_EQ(s.getInt(key::load), 4);
    EXPECT_EQ(s.getInt(key::show), 2);
    EXPECT_TRUE(s.getBool(key::downloadThumbImageComplete));
    EXPECT_EQ(s.getString(key::newImagePath), tempDir + "newImage.png");
    EXPECT_EQ(readFile(tempDir + "newImage.png"), "THUMB");
    EXPECT_EQ(traced("download", "adImage.png"), 0);
    EXPECT_EQ(s.getString(key::adImagePath), "NULL");
    EXPECT_FALSE(s.getBool(key::downloadAdImageComplete));
}

TEST_F(PromotionTest, NonNumericStartFieldsKeepTheirSettings) {
    serve(kStartFile, "p|q|useCase=x|load=|show=7|f|g|h|i");
    auto& s = Settings::instance();
    // Values the file does not contain, so keeping them can be told apart from storing a default.
    // The valid fifth field is still stored although its neighbours are not numbers.
    s.setInt(key::useCase, 2);
    s.setInt(key::load, 5);
    Promotion::instance()->callForLinks();
    settle();
    EXPECT_EQ(s.getInt(key::useCase), 2);
    EXPECT_EQ(s.getInt(key::load), 5);
    EXPECT_EQ(s.getInt(key::show), 7);
}

// A failed answer to either file changes "laodingImages" and nothing else.
TEST_F(PromotionTest, FailedAnswersOnlyClearTheLoadingFlag) {
    struct Case { const char* name; int status; bool refused; };
    // The client reports 404 and 500 as successful transfers, so the promotion has to look at the
    // status as well. The refused case has no status at all.
    const Case cases[] = {{"not found", 404, false}, {"server error", 500, false}, {"refused", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case cleared the loading flag, so both the object and the settings go back
        // to their starting state first.
        Promotion::resetForTests();
        splashResets();
        auto& s = Settings::instance();
        s.setInt(key::useCase, 1);
        s.setString(key::rulesMetaResponce, "earlier");
        // For the refused case this is 0, which puts the server back to normal; that case fails
        // through its address instead.
        server->failEverything(c.status);
        Promotion::setServerBase(c.refused ? TestServer::refusedUrl("") : server->base());
        auto before = promotionSettings();
        Promotion::instance()->callForLinks();
        settle();
        auto after = promotionSettings();
        // Only this entry of the earlier snapshot is changed, so comparing the whole maps reveals
        // any other setting that a failure touched.
        before[key::laodingImages] = "false";
        EXPECT_EQ(after, before);
        EXPECT_EQ(traced("download", ""), 0);
    }
}

TEST_F(PromotionTest, BodyOverTheCapIsAFailedAnswer) {
    // The padding alone fills the cap, so the ids and the address in front push the body over it.
    // The text is otherwise well formed, which leaves size as the reason for the failure.
    serve(kExitFile, std::string(kIds) + "<img>{{BASE}}/x.png</img>" + std::string(engine::HttpClient::kBodyCap, ' '));
    Promotion::instance()->callForLinks();
    settle();
    EXPECT_EQ(Settings::instance().getString(key::rulesExitMetaResponce), "NULL");
    EXPECT_FALSE(Settings::instance().getBool(key::laodingImages));
    EXPECT_EQ(traced("download", ""), 0);
}

TEST_F(PromotionTest, CallForLinksAsksOnlyForWhatIsMissing) {
    // With loading set, each file is asked for only while its picture is missing. With loading
    // clear, the start file is requested even though the ad is done, as the fourth row shows.
    struct Case { bool exitDone, adDone, loading; int exitAsked, startAsked; };
    const Case cases[] = {
        {false, false, true, 1, 1}, {true, false, true, 0, 1}, {false, true, true, 1, 0},
        {false, true, false, 1, 1}, {true, true, true, 0, 0},
    };
    for (const Case& c : cases) {
        // The counts below must belong to this row alone.
        engine::Trace::instance().clearLines();
        auto& s = Settings::instance();
        s.setBool(key::downloadExitImageComplete, c.exitDone);
        s.setBool(key::downloadAdImageComplete, c.adDone);
        s.setBool(key::laodingImages, c.loading);
        Promotion::instance()->callForLinks();
        // No frame has run yet: the request is traced as soon as it is sent.
        EXPECT_EQ(traced("http", Promotion::kExitPath), c.exitAsked) << c.exitDone << c.adDone << c.loading;
        EXPECT_EQ(traced("http", Promotion::kStartPath), c.startAsked) << c.exitDone << c.adDone << c.loading;
        // Lets the requests finish before the next row. Their failed answers clear the loading
        // flag, which is why each row writes all three flags again.
        settle();
    }
}

TEST_F(PromotionTest, EachPictureIsDownloadedOncePerProcess) {
    serve("e.png", "E");
    serve(kExitFile, std::string(kIds) + "<img>{{BASE}}/e.png</img>");
    Promotion::instance()->callForLinks();
    settle();
    Settings::instance().setBool(key::downloadExitImageComplete, false);   // so the file is fetched again
    Promotion::instance()->callForLinks();
    settle();
    // The trace covers both calls: the text was fetched twice, the picture once, although its
    // completion flag had been cleared in between.
    EXPECT_EQ(traced("http", Promotion::kExitPath), 2);
    EXPECT_EQ(traced("download", "exitImage.png"), 1);
}

// The batch report follows a failed picture too; that must not mark it present.
TEST_F(PromotionTest, FailedPictureIsNotMarkedPresent) {
    struct Case { const char* name; std::string img; };
    // Three ways to get no picture: a 404, a connection dropped after 100 of 4096 bytes, and an
    // empty address.
    const Case cases[] = {{"missing", "{{BASE}}/none.png"}, {"truncated", "{{BASE}}/fail/truncated.png"}, {"empty", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Promotion::resetForTests();
        splashResets();
        serve(kExitFile, std::string(kIds) + "<img>" + c.img + "</img>");
        Promotion::instance()->callForLinks();
        settle();
        auto& s = Settings::instance();
        EXPECT_FALSE(s.getBool(key::downloadExitImageComplete));
        // The text must not stay stored without its picture.
        EXPECT_EQ(s.getString(key::rulesExitMetaResponce), "NULL");
        // The truncated case did receive bytes, and they must not appear under the final name.
        EXPECT_FALSE(std::filesystem::exists(tempDir + "exitImage.png"));
    }
}

TEST_F(PromotionTest, AnswerArrivingAfterThePromotionIsGoneIsDropped) {
    serve("e.png", "E");
    serve(kExitFile, std::string(kIds) + "<img>{{BASE}}/e.png</img>");
    Promotion::instance()->callForLinks();
    networkFrame();
    // Only the promotion goes; the client stays alive, so the answer can still arrive and has to
    // find nobody to act on it.
    Promotion::resetForTests();
    // Taken after the reset, so a difference can only come from the late answer.
    auto before = promotionSettings();
    settle();
    EXPECT_EQ(promotionSettings(), before);
    EXPECT_EQ(traced("download", ""), 0);
}

TEST_F(PromotionTest, SampleFolderGivesAllThreePictures) {
    const std::string sample = std::string(HOTEL_SOURCE_DIR) + "/promo";
    ASSERT_TRUE(std::filesystem::is_directory(sample)) << "the repository's promo/ folder is missing";
    // Replaces the fixture's server, whose destructor stops and joins it. The new one has its own
    // port, so the base address must be set again.
    server = std::make_unique<TestServer>();
    server->start(sample);
    Promotion::setServerBase(server->base());
    Promotion::instance()->callForLinks();
    settle();
    auto& s = Settings::instance();
    struct Pic { const char* done; const char* path; int size; };
    // A size of 0 means that any size will do; the other two pictures must be squares of that
    // side.
    const Pic pics[] = {{key::downloadExitImageComplete, key::exitImagePath, 400},
                        {key::downloadThumbImageComplete, key::newImagePath, 300},
                        {key::downloadAdImageComplete, key::adImagePath, 0}};
    for (const Pic& p : pics) {
        SCOPED_TRACE(p.path);
        EXPECT_TRUE(s.getBool(p.done));
        std::string bytes = readFile(s.getString(p.path));
        int w = 0, h = 0;
        std::vector<uint8_t> rgba;
        // Decoding shows that the sample files are real PNGs, which the completion flag does not.
        ASSERT_TRUE(engine::decodePng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), w, h, rgba, p.path));
        if (p.size) {
            EXPECT_EQ(w, p.size);
            EXPECT_EQ(h, p.size);
        }
    }
}

// A failed picture clears its own data only: the unit's identifier tells which.
TEST_F(PromotionTest, FailedPictureClearsOnlyItsOwnData) {
    // The last two flags say whether each stored text survives. A failed thumbnail leaves the
    // start text in place, while a failed panel clears it.
    struct Case { const char* name; std::string exitImg, thumb, ad; bool exitDone, thumbDone, adDone; bool exitText, startText; };
    const Case cases[] = {
        {"thumbnail fails", "{{BASE}}/e.png", "{{BASE}}/none.png", "{{BASE}}/a.png", true, false, true, true, true},
        {"panel fails", "{{BASE}}/e.png", "{{BASE}}/t.png", "{{BASE}}/none.png", true, true, false, true, false},
        {"exit icons fail", "{{BASE}}/none.png", "{{BASE}}/t.png", "{{BASE}}/a.png", false, true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Promotion::resetForTests();
        splashResets();
        // Files from the previous case would otherwise still lie in the folder.
        for (const char* f : {"exitImage.png", "newImage.png", "adImage.png"}) std::filesystem::remove(tempDir + f);
        for (const char* f : {"e.png", "t.png", "a.png"}) serve(f, "P");
        serve(kExitFile, std::string(kIds) + "<img>" + c.exitImg + "</img>");
        serve(kStartFile, "p=on|q=on|u=2|l=5|s=1|ids=x|thumb=" + c.thumb + "|link=z|ad=" + c.ad);
        Promotion::instance()->callForLinks();
        settle();
        auto& s = Settings::instance();
        EXPECT_EQ(s.getBool(key::downloadExitImageComplete), c.exitDone);
        EXPECT_EQ(s.getBool(key::downloadThumbImageComplete), c.thumbDone);
        EXPECT_EQ(s.getBool(key::downloadAdImageComplete), c.adDone);
        EXPECT_EQ(s.getString(key::rulesExitMetaResponce) != "NULL", c.exitText);
        EXPECT_EQ(s.getString(key::rulesMetaResponce) != "NULL", c.startText);
        // Three pictures give three unit reports and three batch reports, 3 + 3 = 6, and a failed
        // picture counts like the others.
        EXPECT_EQ(Promotion::instance()->reportCount, 6);   // each unit and each batch once
    }
}

TEST_F(PromotionTest, HalfDownloadsOfAKilledRunAreSweptAtStart) {
    // The sweep runs when the object is created, so the one made in SetUp has to go before the
    // files are laid out.
    Promotion::resetForTests();
    // A leftover is one of the three picture names, then ".part" and six characters.
    const char* stale[] = {"exitImage.png.partAb12Cd", "newImage.png.part000000", "adImage.png.partzzzzzz"};
    // Near misses that must survive: a finished picture, a suffix with too few characters, a name
    // that is not a promotion picture, and an unrelated file.
    const char* kept[] = {"adImage.png", "exitImage.png.partial", "other.png.partAb12Cd", "settings.json"};
    for (const char* f : stale) writeFile(tempDir, f, "half");
    for (const char* f : kept) writeFile(tempDir, f, "keep");
    Promotion::instance();
    for (const char* f : stale) EXPECT_FALSE(std::filesystem::exists(tempDir + f)) << f;
    for (const char* f : kept) EXPECT_TRUE(std::filesystem::exists(tempDir + f)) << f;
}

// The ids come from the server: whatever they hold stays inside the address.
TEST(PromotionStorePage, EncodesTheAppId) {
    struct Case { std::string id, page; };
    // Letters, dots, hyphens, underscores and tildes pass unchanged. Everything else is encoded
    // byte by byte: the ampersand becomes %26 so that it cannot begin a second parameter, the
    // accented letter takes two codes, and the line break keeps its leading zero as %0A.
    const Case cases[] = {
        {"net.vizuvuduvizudovare.Marivelle", "market://details?id=net.vizuvuduvizudovare.Marivelle"},
        {"com.a_b-c~d", "market://details?id=com.a_b-c~d"},
        {"x&referrer=evil", "market://details?id=x%26referrer%3Devil"},
        {"a b/c?d#e", "market://details?id=a%20b%2Fc%3Fd%23e"},
        {"\xc3\xa9\n", "market://details?id=%C3%A9%0A"},
    };
    for (const Case& c : cases) EXPECT_EQ(promo::storePage(c.id), c.page) << c.id;
}

// A picture must fit its use on each side; one too large is refused before it
// is decoded.
TEST_F(PromotionTest, PicturesMustFitTheirUseOnEachSide) {
    struct Case { int w, h; bool usable; };
    // Each side must lie between 400 and 800, both ends included. The picture need not be square,
    // so 400 x 800 is usable.
    const Case cases[] = {
        {400, 400, true}, {800, 800, true}, {400, 800, true},
        {399, 400, false}, {400, 399, false},     // too small, one side at a time
        {801, 400, false}, {400, 801, false},     // too large, one side at a time
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        std::string path = tempDir + "p" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".png";
        std::vector<uint8_t> rgba(size_t(c.w) * c.h * 4, 200);
        ASSERT_TRUE(engine::encodePng(path, c.w, c.h, rgba.data()));
        EXPECT_EQ(promo::picture(path, promo::kExitIcons) != nullptr, c.usable);
    }
    // A header claiming 4096 x 4096 (what a hostile server sends) is refused unread.
    std::string head = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x10\0\0\0\x10\0", 24) + std::string(100, 'x');
    // The header string is given its length of 24 because it contains zero bytes, which would
    // otherwise end it early. It stops after width and height, each 0x1000 = 4096, and the filler
    // behind it is no image data.
    writeFile(tempDir, "huge.png", head);
    engine::Trace::instance().clearLines();
    size_t cached = engine::TextureCache::instance().count();
    EXPECT_EQ(promo::picture(tempDir + "huge.png", promo::kThumbnails), nullptr);
    // A refused picture must leave no entry in the texture cache either.
    EXPECT_EQ(engine::TextureCache::instance().count(), cached);
    // The logged reason proves that the size check refused it, not a decoder failing on the
    // filler.
    EXPECT_EQ(traced("log", "4096 x 4096 is over 600 x 600"), 1);
}

} // namespace
