// Asset source: a folder on the local disk.
#include "engine/platform/platform.h"
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>

namespace engine::platform {
namespace {

class FolderAssets : public AssetSource {
public:
    explicit FolderAssets(std::string dir) : dir_(std::move(dir)) {
        if (!dir_.empty() && dir_.back() != '/') dir_ += '/';
    }
    bool exists(const std::string& assetPath) const override { return size(assetPath).has_value(); }
    std::optional<uint64_t> size(const std::string& assetPath) const override {
        struct stat st;
        if (assetPath.empty() || ::stat((dir_ + assetPath).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
        return uint64_t(st.st_size);
    }
    std::optional<std::string> read(const std::string& assetPath) const override {
        if (assetPath.empty()) return std::nullopt;
        FILE* f = std::fopen((dir_ + assetPath).c_str(), "rb");
        if (!f) return std::nullopt;
        std::string out;
        char buf[16384];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        bool ok = !std::ferror(f);
        std::fclose(f);
        if (!ok) return std::nullopt;
        return out;
    }
    std::vector<std::string> list(const std::string& folder) const override {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(dir_ + folder, ec))
            names.push_back(e.path().filename().string() + (e.is_directory(ec) ? "/" : ""));
        return names;
    }
private:
    std::string dir_;
};

} // namespace

std::unique_ptr<AssetSource> makeFolderAssets(const std::string& dir) { return std::make_unique<FolderAssets>(dir); }

} // namespace engine::platform
