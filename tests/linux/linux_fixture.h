// What the stock-Linux library's tests share: a scratch directory of the
// sandbox's own /tmp, files written into it, and a configuration file
// there that the library reads instead of the router's.
#pragma once

#include <string>

namespace linux_test {

// A fresh directory, removed with everything in it at the end.
class scratch_dir {
public:
    scratch_dir();
    ~scratch_dir();
    scratch_dir(const scratch_dir &) = delete;
    scratch_dir &operator=(const scratch_dir &) = delete;
    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void write_text(const std::string &path, const std::string &text);
std::string read_text(const std::string &path);
bool exists(const std::string &path);

// Writes `text` as the library's configuration file in `dir` and makes the
// library read it at its next call.
void use_config(const scratch_dir &dir, const std::string &text);

} // namespace linux_test
