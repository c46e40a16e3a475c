// Real conditions that make a save hard, for the tests that must see the system itself refuse:
// a folder in which no file can be created, renamed or removed (the immutable attribute, as
// `chattr +i` sets it), and a small disk that can be filled up (a tmpfs). Both need root on Linux;
// where they cannot be had, ok() is false and why() says so, for the test to skip with.
// Both undo themselves when they go out of scope, whatever the test did.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace quindle::test {

class ImmutableFolder {
public:
    explicit ImmutableFolder(std::filesystem::path folder);
    ~ImmutableFolder();
    ImmutableFolder(const ImmutableFolder&) = delete;
    ImmutableFolder& operator=(const ImmutableFolder&) = delete;

    bool ok() const { return set_; }
    const std::string& why() const { return why_; }

private:
    std::filesystem::path folder_;
    bool set_ = false;
    std::string why_;
};

class SmallDisk {
public:
    // Mounts a tmpfs of `bytes` on `folder`, which is made if needed.
    SmallDisk(std::filesystem::path folder, std::size_t bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool ok() const { return mounted_; }
    const std::string& why() const { return why_; }
    // Fills the disk with a file of its own until no more than `bytes` are free (to the page).
    void LeaveFree(std::size_t bytes);
    // Removes that file again.
    void Empty();

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace quindle::test
