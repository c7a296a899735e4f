// Fetches the two promotion files from the promotion server, keeps their raw
// text in the settings store and downloads up to three pictures into the
// writable directory. Nobody talks to it but callForLinks(): the dialogs read
// what it leaves in the settings (game/shell/Keys.h).
//
// The readings of both files live here too (readExitText, readStartText) so
// every reader parses the stored text the same way. They take untrusted text:
// pieces beyond the formats' fixed counts are ignored.
#pragma once
#include "engine/platform/download.h"
#include "engine/platform/http.h"
#include "engine/base/ref.h"
#include <array>
#include <memory>
#include <string>
#include <vector>

class Promotion : public engine::Ref {
public:
    static constexpr const char* kExitPath = "/vizuvuduvizudovare_extra/universal/back_exit.xml";
    static constexpr const char* kStartPath = "/vizuvuduvizudovare_extra/universal/start_universal_landscape.txt";
    static constexpr const char* kTag = "Get Response";
    static constexpr int kConnectTimeout = 4;
    // Whole request, connect included: a slow server must not keep the exit
    // dialog (and with it the back key) waiting for long.
    static constexpr int kRequestDeadline = 8;
    static constexpr size_t kFields = 9;

    static Promotion* s_instance;
    static Promotion* instance();
    static void resetForTests();   // a fresh process, as far as promotions go

    // Scheme, host and port of the promotion server (default: the build's setting).
    static void setServerBase(const std::string& url);
    static const std::string& serverBase();
    static std::string urlFor(const char* path);

    void callForLinks();

    // --- the text readings -------------------------------------------------
    using Fields = std::array<std::string, kFields>;
    struct ExitText {
        Fields fields;
        std::array<std::string, 4> ids;
        std::string imageUrl;   // left as it was when the text has no "</img>"
    };
    struct StartText {
        Fields fields;
        std::array<int, 3> numbers{};          // fields 2, 3, 4
        std::array<bool, 3> numberValid{};     // false: not a decimal number
        std::string thumbUrl;                  // field 6
        std::string adImageUrl;                // field 8
    };
    // At most `capacity` pieces; anything after them is ignored.
    static std::vector<std::string> split(const std::string& text, const std::string& delim, size_t capacity);
    static std::string fieldValue(const std::string& field);   // after the last "="
    static bool readNumber(const std::string& text, int& out);
    static void readExitText(const std::string& text, ExitText& out);
    static void readStartText(const std::string& text, StartText& out);

    // --- state (read by tests) -----------------------------------------------
    std::shared_ptr<engine::Downloader> downloader;
    int reportCount = 0;
    bool exitImageRequested = false, adImageRequested = false, thumbImageRequested = false;
    Fields exitFields;
    std::array<std::string, 4> exitIds;
    std::string exitImageUrl;
    Fields startFields;
    int useCase = 0, load = 0, show = 0;
    std::string thumbUrl, adImageUrl;

    // One downloaded picture: file name, batch id, path and done settings.
    // `textKey`: the promotion text a failed download of this picture clears.
    struct ImageRow {
        const char* fileName; const char* batch; const char* pathKey; const char* doneKey; const char* textKey;
    };

    ~Promotion() override;

private:
    Promotion();
    void onExitResponse(const engine::HttpResponse& r);
    void onStartResponse(const engine::HttpResponse& r);
    void request(const char* path, void (Promotion::*handler)(const engine::HttpResponse&));
    void downLoadImageExit();
    void downLoadImagePro();
    void downLoadImageThumb();
    void startImage(bool& requested, const std::string& url, const ImageRow& row);
    void downloadImageFromUrl(const std::vector<std::string>& urls, const std::vector<std::string>& fileNames,
                              const std::string& batchId);
    void successCallback(const std::string& url, const std::string& path, const std::string& id);
    void errorCallback(const engine::DownloadError& e);
    void progressCallback(double total, double done, const std::string& url, const std::string& id);

    std::vector<std::string> failedUrls_;               // units whose download failed
    std::vector<std::pair<std::string, std::string>> batchUrls_;   // batch id -> address
    const ImageRow* rowOf(const std::string& batchId) const;
};
