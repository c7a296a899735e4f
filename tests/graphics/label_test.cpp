#include "gfx_fixture.h"
#include "engine/media/label.h"

using namespace engine;

namespace {

// The game's own font, shipped under assets/.
const std::string kFont = std::string(HOTEL_ASSETS_DIR) + "/coins/fonts/ARLRDBD_0.TTF";

struct LabelTest : GfxTest {};

// Bounding box of the pixels with any coverage.
Rect inked(const Texture& t) {
    // The box starts inside out, so the first inked pixel sets all four edges. x1 stays -1 when
    // nothing is inked, which returns an empty Rect. Both edges are inclusive, hence the + 1: ink
    // from x 3 to 5 is 3 wide.
    int x0 = t.width(), y0 = t.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x)
            if (t.pixels()[(size_t(y) * t.width() + x) * 4 + 3]) {
                x0 = std::min(x0, x); y0 = std::min(y0, y); x1 = std::max(x1, x); y1 = std::max(y1, y);
            }
    return x1 < 0 ? Rect() : Rect(float(x0), float(y0), float(x1 - x0 + 1), float(y1 - y0 + 1));
}

TEST_F(LabelTest, RendersTextInItsColourAndFollowsTheString) {
    Label* l = Label::createWithTTF("42", kFont, 18);
    ASSERT_NE(l->getTexture(), nullptr);
    Size two = l->getContentSize();
    EXPECT_GT(two.width, 10);
    EXPECT_GE(two.height, 18);
    EXPECT_EQ(two, Size(float(l->getTexture()->width()), float(l->getTexture()->height())));
    Rect ink = inked(*l->getTexture());
    EXPECT_GT(ink.size.width, two.width / 2);
    EXPECT_LE(ink.maxY(), two.height);

    l->setTextColor({0, 0, 0, 255});
    l->setString("4242");
    Size four = l->getContentSize();
    EXPECT_NEAR(four.width, two.width * 2, 2);
    EXPECT_EQ(four.height, two.height);
    const uint8_t* p = l->getTexture()->pixels();
    bool sawInk = false;
    for (size_t i = 0; i < size_t(l->getTexture()->width() * l->getTexture()->height()); ++i, p += 4) {
        if (!p[3]) continue;
        sawInk = true;
        ASSERT_EQ(p[0] | p[1] | p[2], 0) << "black text has no colour, only coverage";
    }
    EXPECT_TRUE(sawInk);

    l->setString("4242\n42");
    EXPECT_EQ(l->getContentSize().height, two.height * 2);
    l->setString("");
    EXPECT_EQ(l->getContentSize(), Size(0, 0));
    EXPECT_TRUE(logLines().empty());
}

TEST_F(LabelTest, MissingFontGivesAnEmptyLabelAndOneLogLine) {
    Label* l = Label::createWithTTF("10", "fonts/none.TTF", 18);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getContentSize(), Size(0, 0));
    // Setting the string again must keep the text but not log the missing font a second time.
    l->setString("20");
    EXPECT_EQ(l->getString(), "20");
    auto logs = logLines();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("fonts/none.TTF"), std::string::npos);
}

} // namespace
