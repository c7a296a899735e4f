// Reads back what the trace recorded during a test.
#pragma once
#include "engine/base/trace.h"
#include <jansson.h>
#include <memory>
#include <string>
#include <vector>

struct JsonDeleter { void operator()(json_t* j) const { json_decref(j); } };
using Json = std::unique_ptr<json_t, JsonDeleter>;

// Returns null when the text does not parse, so callers test the result. The flags also accept a
// bare value such as 5 and strings holding an escaped NUL.
inline Json parseJson(const std::string& text) {
    json_error_t err;
    return Json(json_loadb(text.data(), text.size(), JSON_DECODE_ANY | JSON_ALLOW_NUL, &err));
}

// Every recorded event named `ev`, parsed.
inline std::vector<Json> traceEvents(const char* ev) {
    std::vector<Json> out;
    for (const auto& line : engine::Trace::instance().lines()) {
        Json j = parseJson(line);
        // A missing or non-text "ev" yields a null pointer, which must become "" before a
        // std::string is built from it.
        if (j && std::string(json_string_value(json_object_get(j.get(), "ev")) ?: "") == ev) out.push_back(std::move(j));
    }
    return out;
}

inline std::vector<std::string> logLines() {
    std::vector<std::string> out;
    for (const auto& e : traceEvents("log")) out.push_back(json_string_value(json_object_get(e.get(), "line")));
    return out;
}

// Gives the value as JSON text, so a string keeps its quotes.
inline std::string field(const Json& e, const char* key) {
    json_t* v = json_object_get(e.get(), key);
    if (!v) return "<absent>";
    char* s = json_dumps(v, JSON_ENCODE_ANY | JSON_COMPACT);
    std::string out = s;
    // json_dumps hands over a malloc'd buffer.
    free(s);
    return out;
}
