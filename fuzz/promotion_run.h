// Both promotion file readings over one untrusted text, and what must hold
// whatever the text: every piece read out is a piece of the text, and the
// fields joined back start the text. Shared by the fuzz target and the
// corpus test; the sanitizers catch the rest.
#pragma once
#include "game/promotion/Promotion.h"
#include <string>

namespace fuzz {

inline bool within(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// The fields joined with `delim`, up to the last non-empty one, start the text.
template <class Fields>
bool startsText(const std::string& text, const Fields& fields, const std::string& delim) {
    size_t used = fields.size();
    while (used > 0 && fields[used - 1].empty()) --used;
    std::string joined;
    for (size_t i = 0; i < used; ++i) joined += (i ? delim : "") + fields[i];
    return text.compare(0, joined.size(), joined) == 0;
}

inline bool promotionReadingsSane(const std::string& text) {
    const std::string unset = "\x01unset";
    Promotion::ExitText e;
    e.imageUrl = unset;
    Promotion::readExitText(text, e);
    bool ok = startsText(text, e.fields, ",") && (e.imageUrl == unset || within(text, e.imageUrl));
    for (const std::string& id : e.ids) ok = ok && within(text, id);

    Promotion::StartText s;
    Promotion::readStartText(text, s);
    return ok && startsText(text, s.fields, "|") && within(text, s.thumbUrl) && within(text, s.adImageUrl);
}

} // namespace fuzz
