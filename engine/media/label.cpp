#include "engine/media/label.h"
#include "engine/platform/files.h"
#include "engine/base/trace.h"
#include <ft2build.h>
#include FT_FREETYPE_H
#include <cmath>
#include <map>
#include <optional>

namespace engine {

namespace {

// One face per (font file, pixel size), kept for the whole run.
class Faces {
public:
    static Faces& instance() {
        static Faces f;
        return f;
    }
    FT_Face get(const std::string& location, int px) {
        if (!lib_) return nullptr;
        // An asset path names another file once the asset source changes.
        const std::string file = Files::isOwn(location)
            ? std::to_string(Files::instance().rootGeneration()) + ":" + location : location;
        auto key = std::make_pair(file, px);
        if (auto it = faces_.find(key); it != faces_.end()) return it->second;
        // Read through the platform, kept while faces made from it live.
        auto bytes = fonts_.find(file);
        if (bytes == fonts_.end()) {
            auto read = Files::readFile(location);
            if (!read) return nullptr;
            bytes = fonts_.emplace(file, std::move(*read)).first;
        }
        FT_Face face = nullptr;
        if (FT_New_Memory_Face(lib_, reinterpret_cast<const FT_Byte*>(bytes->second.data()), FT_Long(bytes->second.size()), 0, &face) != 0)
            return nullptr;
        if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(px)) != 0) {
            FT_Done_Face(face);
            return nullptr;
        }
        faces_.emplace(key, face);
        return face;
    }
    // A rendered glyph, kept with its face: labels are rebuilt often (the coin
    // count) with the same few glyphs. Null when the face has no such glyph.
    struct Glyph {
        int left = 0, top = 0, advance = 0;
        unsigned width = 0, rows = 0;
        std::vector<uint8_t> cover;   // rows x width
    };
    const Glyph* glyph(FT_Face face, FT_UInt index) {
        auto key = std::make_pair(face, index);
        if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second ? &*it->second : nullptr;
        std::optional<Glyph>& slot = glyphs_[key];
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) return nullptr;
        const FT_GlyphSlot g = face->glyph;
        const FT_Bitmap& bm = g->bitmap;
        Glyph out{g->bitmap_left, g->bitmap_top, int(g->advance.x >> 6), bm.width, bm.rows, {}};
        out.cover.resize(size_t(bm.width) * bm.rows);
        for (unsigned r = 0; r < bm.rows; ++r)
            for (unsigned c = 0; c < bm.width; ++c) out.cover[size_t(r) * bm.width + c] = bm.buffer[r * bm.pitch + c];
        slot = std::move(out);
        return &*slot;
    }
private:
    Faces() { if (FT_Init_FreeType(&lib_) != 0) lib_ = nullptr; }
    ~Faces() {
        for (auto& [k, f] : faces_) FT_Done_Face(f);
        if (lib_) FT_Done_FreeType(lib_);
    }
    FT_Library lib_ = nullptr;
    std::map<std::string, std::string> fonts_;   // the font files' bytes
    std::map<std::pair<std::string, int>, FT_Face> faces_;
    std::map<std::pair<FT_Face, FT_UInt>, std::optional<Glyph>> glyphs_;
};

// Code points of UTF-8 text; a malformed byte becomes U+FFFD.
std::vector<char32_t> decodeUtf8(const std::string& s) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        char32_t cp = extra == 0 ? c : extra == 1 ? c & 0x1F : extra == 2 ? c & 0x0F : c & 0x07;
        bool ok = extra >= 0 && i + extra < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            unsigned char cc = s[i + k];
            ok = (cc & 0xC0) == 0x80;
            cp = (cp << 6) | (cc & 0x3F);
        }
        out.push_back(ok ? cp : U'\uFFFD');
        i += ok ? size_t(extra) + 1 : 1;
    }
    return out;
}

struct Line {
    std::vector<char32_t> text;
    int width = 0;
};

} // namespace

Label* Label::createWithTTF(const std::string& text, const std::string& fontPath, float fontSize) {
    Label* l = makeAuto<Label>();
    if (!l) return nullptr;
    l->text_ = text;
    l->font_ = fontPath;
    l->fontSize_ = fontSize;
    l->rebuild();
    return l;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    rebuild();
}

void Label::setTextColor(Color4B c) {
    if (c == textColor_) return;
    textColor_ = c;
    rebuild();
}

void Label::setAlignment(TextAlign a) {
    if (a == align_) return;
    align_ = a;
    rebuild();
}

void Label::rebuild() {
    std::string full = Files::instance().fullPathFor(font_);
    int px = std::max(1, int(std::lround(fontSize_)));
    FT_Face face = full.empty() ? nullptr : Faces::instance().get(full, px);
    if (!face) {
        if (!fontLogged_) log("label: cannot load font %s", font_.c_str());
        fontLogged_ = true;
        setTexture(nullptr);
        return;
    }
    // Lay out lines by advance widths (with kerning), then rasterise into one coverage map.
    std::vector<Line> lines(1);
    for (char32_t cp : decodeUtf8(text_)) {
        if (cp == U'\n') lines.emplace_back();
        else lines.back().text.push_back(cp);
    }
    const bool kern = FT_HAS_KERNING(face);
    auto forGlyphs = [&](const Line& line, auto&& fn) {
        int pen = 0;
        FT_UInt prev = 0;
        for (char32_t cp : line.text) {
            FT_UInt g = FT_Get_Char_Index(face, cp);
            if (kern && prev && g) {
                FT_Vector k;
                if (FT_Get_Kerning(face, prev, g, FT_KERNING_DEFAULT, &k) == 0) pen += int(k.x >> 6);
            }
            prev = g;
            const Faces::Glyph* glyph = Faces::instance().glyph(face, g);
            if (!glyph) continue;
            fn(pen, *glyph);
            pen += glyph->advance;
        }
        return pen;
    };
    int width = 0;
    for (Line& l : lines) width = std::max(width, l.width = forGlyphs(l, [](int, const Faces::Glyph&) {}));
    const int ascender = int(face->size->metrics.ascender >> 6);
    const int lineHeight = std::max(1, int(face->size->metrics.height >> 6));
    const int height = lineHeight * int(lines.size());
    if (width <= 0 || text_.empty()) {
        setTexture(nullptr);
        return;
    }
    std::vector<uint8_t> cover(size_t(width) * height, 0);
    for (size_t li = 0; li < lines.size(); ++li) {
        int indent = align_ == TextAlign::Left ? 0 : (width - lines[li].width) / (align_ == TextAlign::Center ? 2 : 1);
        int baseline = int(li) * lineHeight + ascender;
        forGlyphs(lines[li], [&](int pen, const Faces::Glyph& g) {
            for (unsigned r = 0; r < g.rows; ++r) {
                int y = baseline - g.top + int(r);
                if (y < 0 || y >= height) continue;
                for (unsigned c = 0; c < g.width; ++c) {
                    int x = indent + pen + g.left + int(c);
                    if (x < 0 || x >= width) continue;
                    uint8_t& dst = cover[size_t(y) * width + x];
                    dst = std::max(dst, g.cover[size_t(r) * g.width + c]);
                }
            }
        });
    }
    // White glyphs in the text colour, premultiplied.
    std::vector<uint8_t> rgba(cover.size() * 4);
    for (size_t i = 0; i < cover.size(); ++i) {
        unsigned a = cover[i] * textColor_.a / 255u;
        rgba[i * 4 + 0] = uint8_t(textColor_.r * a / 255u);
        rgba[i * 4 + 1] = uint8_t(textColor_.g * a / 255u);
        rgba[i * 4 + 2] = uint8_t(textColor_.b * a / 255u);
        rgba[i * 4 + 3] = uint8_t(a);
    }
    setTexture(Texture::createFromPixels(width, height, std::move(rgba)));
}

} // namespace engine
