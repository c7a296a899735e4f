#include "engine/label.h"

namespace engine {

Label* Label::createWithTTF(const std::string&, const std::string&, float) { return makeAuto<Label>(); }
void Label::setString(const std::string& t) { text_ = t; }
void Label::setTextColor(Color4B c) { textColor_ = c; }
void Label::rebuild() {}

} // namespace engine
