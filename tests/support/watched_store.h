// The real store, watched: installed for a test's lifetime, it forwards every
// call to the store that was there and notes each file placed through it.
#pragma once
#include "engine/platform/platform.h"
#include <string>
#include <vector>

class WatchedStore : public engine::platform::Store {
public:
    std::vector<std::string> placed;   // paths given to files, in order

    WatchedStore() : real_(engine::platform::store()) { engine::platform::setStore(this); }
    ~WatchedStore() override { engine::platform::setStore(nullptr); }

    std::unique_ptr<engine::platform::StoreFile> create(const std::string& tempPrefix) override {
        auto f = real_.create(tempPrefix);
        return f ? std::make_unique<File>(std::move(f), placed) : nullptr;
    }
    engine::platform::ReadStatus read(const std::string& p, size_t cap, std::string& out, std::string& why) const override {
        return real_.read(p, cap, out, why);
    }
    bool isFile(const std::string& p) const override { return real_.isFile(p); }
    std::optional<uint64_t> size(const std::string& p) const override { return real_.size(p); }
    std::optional<double> ageOf(const std::string& p) const override { return real_.ageOf(p); }
    void syncFolderOf(const std::string& p) override { real_.syncFolderOf(p); }
    bool rename(const std::string& from, const std::string& to) override { return real_.rename(from, to); }
    bool remove(const std::string& p) override { return real_.remove(p); }
    void removeTree(const std::string& dir) override { real_.removeTree(dir); }
    std::vector<std::string> list(const std::string& dir) const override { return real_.list(dir); }
    bool makeFolders(const std::string& dir, std::string& why) override { return real_.makeFolders(dir, why); }
    std::string absolute(const std::string& p) const override { return real_.absolute(p); }
    std::string tempRoot() const override { return real_.tempRoot(); }
    std::string makeTempFolder(const std::string& prefix) override { return real_.makeTempFolder(prefix); }
    int lockFolder(const std::string& dir, const char* name, std::string& why) override { return real_.lockFolder(dir, name, why); }
    void unlockFolder(int handle) override { real_.unlockFolder(handle); }

private:
    class File : public engine::platform::StoreFile {
    public:
        File(std::unique_ptr<engine::platform::StoreFile> f, std::vector<std::string>& placed) : f_(std::move(f)), placed_(placed) {}
        bool write(const void* data, size_t len) override { return f_->write(data, len); }
        Placed place(const std::string& path, bool replace, bool syncFolder) override {
            Placed p = f_->place(path, replace, syncFolder);
            if (p == Placed::Done) placed_.push_back(path);
            return p;
        }
    private:
        std::unique_ptr<engine::platform::StoreFile> f_;
        std::vector<std::string>& placed_;
    };
    engine::platform::Store& real_;
};
