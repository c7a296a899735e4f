// Batch file downloader on the platform's transport, polled from the main
// loop. Each unit is written through the store to a temporary file beside its
// destination and put in place only when complete with an HTTP 2xx answer,
// so a broken transfer never leaves a half file under the final name. After every unit of
// a batch has been tried, the success callback runs once more with an empty
// address, an empty destination and the batch id as identifier.
#pragma once
#include "engine/base/service.h"
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace engine {

struct DownloadUnit {
    std::string srcUrl;
    std::string storagePath;
    std::string customId;
};
// Keyed by address: a repeated address keeps one unit.
using DownloadUnits = std::map<std::string, DownloadUnit>;

struct DownloadError {
    std::string url;
    std::string customId;
    long httpStatus = 0;
    std::string message;
};

class Downloader : public FrameService {
public:
    static constexpr size_t kSizeCap = 8 * 1024 * 1024;
    // A unit is written to "<destination><kPartSuffix>XXXXXX" until complete;
    // Files::removeStaleTemps(destination, kPartSuffix) sweeps a killed run's.
    static constexpr const char* kPartSuffix = ".part";

    using ErrorCallback = std::function<void(const DownloadError&)>;
    // Bytes received so far; total is 0 when the size is not known.
    using ProgressCallback = std::function<void(double total, double done, const std::string& url, const std::string& customId)>;
    using SuccessCallback = std::function<void(const std::string& url, const std::string& storagePath, const std::string& customId)>;

    static std::shared_ptr<Downloader> create();
    ~Downloader() override;   // cancels transfers; their temporary files are removed

    void setErrorCallback(ErrorCallback cb) { onError_ = std::move(cb); }
    void setProgressCallback(ProgressCallback cb) { onProgress_ = std::move(cb); }
    void setSuccessCallback(SuccessCallback cb) { onSuccess_ = std::move(cb); }
    // Applies to units not yet started (a batch starts on the next poll).
    void setConnectionTimeout(int seconds) { connectTimeout_ = seconds; }
    int getConnectionTimeout() const { return connectTimeout_; }
    // Whole-transfer budget after connecting.
    void setTransferTimeout(int seconds) { transferTimeout_ = seconds; }

    void batchDownloadAsync(const DownloadUnits& units, const std::string& batchId);
    size_t pendingCount() const;

    void poll() override;
    bool busy() const override;
    void waitBriefly(int ms) override;

private:
    Downloader();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    ErrorCallback onError_;
    ProgressCallback onProgress_;
    SuccessCallback onSuccess_;
    int connectTimeout_ = 30;
    int transferTimeout_ = 60;
};

} // namespace engine
