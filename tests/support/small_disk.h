// A folder on a small file system of its own, that a test fills up or makes
// read-only; root only (Mounted() is false elsewhere: the test skips).
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace luma::testing {

class SmallDisk {
  public:
    explicit SmallDisk(const std::filesystem::path& where) : where_(where) {
        std::filesystem::create_directories(where_);
        mounted_ =
            ::geteuid() == 0 &&
            std::system(("mount -t tmpfs -o size=8m tmpfs '" + where_.string() + "' 2>/dev/null")
                            .c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) std::system(("umount -l '" + where_.string() + "'").c_str());
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool Mounted() const { return mounted_; }
    void Fill() {
        std::ofstream filler(where_ / "filler", std::ios::binary);
        std::string block(1 << 16, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
    }
    void ReadOnly() { std::system(("mount -o remount,ro '" + where_.string() + "'").c_str()); }

  private:
    std::filesystem::path where_;
    bool mounted_ = false;
};

}  // namespace luma::testing
