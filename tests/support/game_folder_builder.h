// Game folders for the tests, made from nothing of the real game: the text files as given, the
// archive directories from their entry names.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quindle::test {

class GameFolderBuilder {
public:
    explicit GameFolderBuilder(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // Writes `text` as the file `name` (UTF-8, relative, with '/'), making its folders.
    GameFolderBuilder& File(const std::string& name, const std::string& text);
    // Writes an archive directory `name`: a 32-byte entry per name (offset, size, NUL-padded name).
    GameFolderBuilder& Directory(const std::string& name, const std::vector<std::string>& entries);

    const std::filesystem::path& path() const { return folder_; }

private:
    std::filesystem::path folder_;
};

}  // namespace quindle::test
