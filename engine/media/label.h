// Text labels rendered from a TTF font with FreeType.
#pragma once
#include "engine/media/sprite.h"
#include <string>

namespace engine {

enum class TextAlign { Left, Center, Right };

class Label : public Sprite {
public:
    // Missing font: an empty label and one log line.
    static Label* createWithTTF(const std::string& text, const std::string& fontPath, float fontSize);
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setTextColor(Color4B c);
    // Placement of each line within the widest one.
    void setAlignment(TextAlign a);
private:
    void rebuild();
    bool fontLogged_ = false;
    std::string text_, font_;
    float fontSize_ = 12;
    Color4B textColor_{255, 255, 255, 255};
    TextAlign align_ = TextAlign::Center;
};

} // namespace engine
