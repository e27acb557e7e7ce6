// A temporary folder for a test: made under /tmp ("/tmp/STEM-XXXXXX"),
// removed with all it holds when the object goes. Header only, with no
// library behind it (link hubdesk_tempdir, or hubdesk_testkit).
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace testkit {

class TempDir {
public:
    explicit TempDir(const std::string& stem = "hubdesk") {
        std::string pattern = "/tmp/" + stem + "-XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::filesystem::filesystem_error("cannot make a temporary folder", pattern,
                                                    std::make_error_code(std::errc::io_error));
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    // The path of `name` inside the folder.
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

} // namespace testkit
