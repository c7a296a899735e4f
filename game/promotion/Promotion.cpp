#include "game/promotion/Promotion.h"
#include "engine/platform/files.h"
#include "engine/platform/settings.h"
#include "engine/base/trace.h"
#include "game/shell/Keys.h"
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>

using engine::Settings;

#ifndef HOTEL_PROMO_SERVER
#define HOTEL_PROMO_SERVER "http://127.0.0.1:8765"
#endif

Promotion* Promotion::s_instance = nullptr;

namespace {
std::string& base() {
    static std::string b = HOTEL_PROMO_SERVER;
    return b;
}

using ImageRow = Promotion::ImageRow;
constexpr ImageRow kExitImage{"exitImage.png", "exitLoader", key::exitImagePath, key::downloadExitImageComplete,
                              key::rulesExitMetaResponce};
constexpr ImageRow kAdImage{"adImage.png", "promotionLoader", key::adImagePath, key::downloadAdImageComplete,
                            key::rulesMetaResponce};
constexpr ImageRow kThumbImage{"newImage.png", "thumbLoader", key::newImagePath, key::downloadThumbImageComplete,
                               nullptr};
constexpr const ImageRow* kImages[] = {&kExitImage, &kAdImage, &kThumbImage};

// What follows the last `tag` (all of `s` without one).
std::string afterLast(const std::string& s, const std::string& tag) {
    size_t at = s.rfind(tag);
    return at == std::string::npos ? s : s.substr(at + tag.size());
}

// Body text up to its first zero byte.
std::string textOf(const std::string& body) { return body.substr(0, std::min(body.size(), std::strlen(body.c_str()))); }
}

Promotion* Promotion::instance() {
    if (!s_instance) s_instance = new Promotion();
    return s_instance;
}

void Promotion::resetForTests() {
    if (s_instance) std::exchange(s_instance, nullptr)->release();
}

void Promotion::setServerBase(const std::string& url) {
    std::string b = url;
    while (!b.empty() && b.back() == '/') b.pop_back();
    base() = b;
}

const std::string& Promotion::serverBase() { return base(); }
std::string Promotion::urlFor(const char* path) { return base() + path; }

Promotion::Promotion() : downloader(engine::Downloader::create()) {
    // Half downloads of a killed run: nothing else would ever remove them.
    for (const ImageRow* row : kImages)
        engine::Files::removeStaleTemps(engine::Files::instance().writablePath() + row->fileName,
                                        engine::Downloader::kPartSuffix);
    downloader->setErrorCallback([this](const engine::DownloadError& e) { errorCallback(e); });
    downloader->setProgressCallback([this](double t, double d, const std::string& u, const std::string& id) {
        progressCallback(t, d, u, id);
    });
    downloader->setSuccessCallback([this](const std::string& u, const std::string& p, const std::string& id) {
        successCallback(u, p, id);
    });
}

// The downloader dies with us, and its reports with it.
Promotion::~Promotion() = default;

// --- text readings ----------------------------------------------------------

std::vector<std::string> Promotion::split(const std::string& text, const std::string& delim, size_t capacity) {
    std::vector<std::string> pieces;
    // An empty delimiter matches without moving `from` forward, so with a capacity of SIZE_MAX the
    // loop would not end.
    if (delim.empty()) return pieces;
    size_t from = 0;
    // Empty pieces are kept, so positions hold: "a,,b,c" with capacity 3 gives "a", "" and "b",
    // and "c" is dropped. An empty text gives one empty piece.
    while (pieces.size() < capacity) {
        size_t at = text.find(delim, from);
        if (at == std::string::npos) {
            pieces.push_back(text.substr(from));
            break;
        }
        pieces.push_back(text.substr(from, at - from));
        from = at + delim.size();
    }
    return pieces;
}

std::string Promotion::fieldValue(const std::string& field) { return afterLast(field, "="); }

// Leading spaces and one sign are accepted and reading stops at the first other character, so "
// -12px" gives -12. `out` is untouched when false is returned.
bool Promotion::readNumber(const std::string& text, int& out) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long v = 0;
    size_t digits = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++digits) {
        v = v * 10 + (text[i] - '0');
        // Checked after each digit, so `v` is at most INT_MAX before the next multiplication and
        // cannot overflow. The limit applies before the sign: -2147483647 is read, -2147483648 is
        // refused.
        if (v > INT_MAX) return false;
    }
    if (digits == 0) return false;
    out = static_cast<int>(negative ? -v : v);
    return true;
}

// Takes the text apart by commas first and by tags second. "<ids>a,b,c,d</ids><img>U</img>" splits
// into "<ids>a", "b", "c" and "d</ids><img>U</img>", which gives the ids a to d and the image
// address U.
void Promotion::readExitText(const std::string& text, ExitText& out) {
    out.fields = {};
    std::vector<std::string> pieces = split(text, ",", kFields);
    std::copy(pieces.begin(), pieces.end(), out.fields.begin());
    const Fields& f = out.fields;
    out.ids[1] = f[1];
    out.ids[2] = f[2];
    out.ids[0] = afterLast(f[0], "<ids>");
    size_t close = f[3].find("</ids>");
    out.ids[3] = close == std::string::npos ? std::string() : f[3].substr(0, close);
    std::string rest = afterLast(afterLast(f[3], "</ids>"), "<img>");
    std::vector<std::string> img = split(rest, "</img>", SIZE_MAX);
    // The address is the piece before the last "</img>": "U</img>" splits into "U" and "", so
    // index 0 is taken. A single piece means the tag is absent, and imageUrl keeps its value.
    if (img.size() >= 2) out.imageUrl = img[img.size() - 2];
}

void Promotion::readStartText(const std::string& text, StartText& out) {
    out.fields = {};
    std::vector<std::string> pieces = split(text, "|", kFields);
    std::copy(pieces.begin(), pieces.end(), out.fields.begin());
    // A field such as "x=12" yields 12. When a reading fails, numberValid is false and the number
    // keeps its earlier value, so callers must test the flag first.
    for (size_t i = 0; i < 3; ++i) out.numberValid[i] = readNumber(fieldValue(out.fields[2 + i]), out.numbers[i]);
    out.thumbUrl = fieldValue(out.fields[6]);
    out.adImageUrl = fieldValue(out.fields[8]);
}

// --- requests ---------------------------------------------------------------

void Promotion::request(const char* path, void (Promotion::*handler)(const engine::HttpResponse&)) {
    engine::WeakRef<Promotion> self(this);
    engine::HttpClient* http = engine::HttpClient::getInstance();
    http->send({urlFor(path), kTag, 0,
                [self, handler](const engine::HttpResponse& r) {
                    if (Promotion* p = self.lock()) (p->*handler)(r);
                },
                kRequestDeadline});
    http->setTimeoutForConnect(kConnectTimeout);
}

// The exit file is asked for until its picture is marked done. The start file is skipped only when
// the ad picture is done and `laodingImages` is set; a failed answer to either request clears that
// flag, so the next call asks for the start file again.
void Promotion::callForLinks() {
    Settings& s = Settings::instance();
    if (!s.getBool(key::downloadExitImageComplete, false)) request(kExitPath, &Promotion::onExitResponse);
    if (!(s.getBool(key::downloadAdImageComplete, false) && s.getBool(key::laodingImages, false)))
        request(kStartPath, &Promotion::onStartResponse);
}

void Promotion::onExitResponse(const engine::HttpResponse& r) {
    Settings& s = Settings::instance();
    if (!r.succeeded || r.status != 200) {
        s.setBool(key::laodingImages, false);
        return;
    }
    // Stored before parsing and read back, so this object parses the same text that the dialogs
    // later find in the settings.
    s.setString(key::rulesExitMetaResponce, textOf(r.body));
    ExitText t;
    // readExitText leaves imageUrl alone when the text has no "</img>"; starting from the current
    // address keeps it from being lost.
    t.imageUrl = exitImageUrl;
    readExitText(s.getString(key::rulesExitMetaResponce, ""), t);
    exitFields = t.fields;
    exitIds = t.ids;
    exitImageUrl = t.imageUrl;
    downLoadImageExit();
}

void Promotion::onStartResponse(const engine::HttpResponse& r) {
    Settings& s = Settings::instance();
    if (!r.succeeded || r.status != 200) {
        s.setBool(key::laodingImages, false);
        return;
    }
    s.setString(key::rulesMetaResponce, textOf(r.body));
    StartText t;
    readStartText(s.getString(key::rulesMetaResponce, msg::NULLText), t);
    startFields = t.fields;
    const char* keys[3] = {key::useCase, key::load, key::show};
    int* dest[3] = {&useCase, &load, &show};
    for (size_t i = 0; i < 3; ++i) {
        if (!t.numberValid[i]) {
            engine::log("promotion: start file field %zu is not a number", i + 2);
            continue;
        }
        *dest[i] = t.numbers[i];
        s.setInt(keys[i], t.numbers[i]);
    }
    thumbUrl = t.thumbUrl;
    // With an empty address startImage would still use up the single start and clear the done
    // setting, so it is not called.
    if (!thumbUrl.empty()) downLoadImageThumb();
    adImageUrl = t.adImageUrl;
    if (!adImageUrl.empty()) downLoadImagePro();
}

// --- pictures ---------------------------------------------------------------

void Promotion::downLoadImageExit() { startImage(exitImageRequested, exitImageUrl, kExitImage); }
void Promotion::downLoadImagePro() { startImage(adImageRequested, adImageUrl, kAdImage); }
void Promotion::downLoadImageThumb() { startImage(thumbImageRequested, thumbUrl, kThumbImage); }

void Promotion::startImage(bool& requested, const std::string& url, const ImageRow& row) {
    // The flag is set before the download and nothing here clears it, so a failed picture is not
    // tried again by this object.
    if (requested) return;
    requested = true;
    Settings& s = Settings::instance();
    // Cleared first, so a run that ends halfway leaves the picture marked as not done although its
    // path is already stored.
    s.setBool(row.doneKey, false);
    s.setString(row.pathKey, engine::Files::instance().writablePath() + row.fileName);
    downloadImageFromUrl({url}, {row.fileName}, row.batch);
}

void Promotion::downloadImageFromUrl(const std::vector<std::string>& urls, const std::vector<std::string>& fileNames,
                                     const std::string& batchId) {
    Settings::instance().setBool(key::laodingImages, true);
    engine::DownloadUnits units;
    const std::string& dir = engine::Files::instance().writablePath();
    for (size_t i = 0; i < urls.size() && i < fileNames.size(); ++i) {
        units.emplace(urls[i], engine::DownloadUnit{urls[i], dir + fileNames[i], urls[i]});
        // Recorded before the batch starts: errorCallback goes from address to batch through this
        // list, and successCallback from batch to addresses.
        batchUrls_.emplace_back(batchId, urls[i]);
    }
    downloader->batchDownloadAsync(units, batchId);
    downloader->setConnectionTimeout(kConnectTimeout);
    // Connect and transfer limits add up to the whole deadline: 8 - 4 leaves 4 seconds for the
    // transfer.
    downloader->setTransferTimeout(kRequestDeadline - kConnectTimeout);
}

void Promotion::successCallback(const std::string&, const std::string&, const std::string& id) {
    ++reportCount;
    for (const ImageRow* row : kImages) {
        if (id != row->batch) continue;
        // The batch report comes even when its picture failed: that is no picture.
        bool failed = std::any_of(batchUrls_.begin(), batchUrls_.end(), [&](const auto& b) {
            return b.first == id && std::find(failedUrls_.begin(), failedUrls_.end(), b.second) != failedUrls_.end();
        });
        if (!failed) Settings::instance().setBool(row->doneKey, true);
    }
}

const ImageRow* Promotion::rowOf(const std::string& batchId) const {
    for (const ImageRow* row : kImages)
        if (batchId == row->batch) return row;
    return nullptr;
}

// The unit's identifier is its address: the failure clears the data of the
// picture(s) fetched from it, never another picture's (a failed thumbnail
// must not wipe the exit file's text).
void Promotion::errorCallback(const engine::DownloadError& e) {
    // Recorded first, so that the batch report finds the address here and leaves the done setting
    // false.
    failedUrls_.push_back(e.customId);
    ++reportCount;
    Settings& s = Settings::instance();
    for (const auto& [batchId, url] : batchUrls_) {
        const ImageRow* row = url == e.customId ? rowOf(batchId) : nullptr;
        if (!row) continue;
        // The thumbnail has no textKey, so its failure clears the done setting alone. For the ad
        // picture the text becomes NULLText, which sends the more-apps panel to its privacy
        // fallback until a new text is stored.
        if (row->textKey) s.setString(row->textKey, msg::NULLText);
        s.setBool(row->doneKey, false);
    }
}

void Promotion::progressCallback(double, double, const std::string&, const std::string&) {}
