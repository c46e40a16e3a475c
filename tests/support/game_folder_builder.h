// Game folders for the tests, made from nothing of the real game: the text files as given, the
// archive directories from their entry names; on disk, or held in memory.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "gamedata/game_folder.h"

namespace quindle::test {

// An archive directory's bytes: a 32-byte entry per name (offset, size, the name NUL-padded to
// 24 bytes; a longer name is cut at 24).
std::string DirectoryBytes(const std::vector<std::string>& entries);

class GameFolderBuilder {
public:
    explicit GameFolderBuilder(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // Writes `text` as the file `name` (UTF-8, relative, with '/'), making its folders.
    GameFolderBuilder& File(const std::string& name, const std::string& text);
    // Writes an archive directory `name` of DirectoryBytes(entries).
    GameFolderBuilder& Directory(const std::string& name, const std::vector<std::string>& entries);

    const std::filesystem::path& path() const { return folder_; }

private:
    std::filesystem::path folder_;
};

// A game folder's files held in memory, found as the folder on disk finds them: any letter case,
// `\` or `/`. Each file is shown by its name as added.
class FilesInMemory : public GameFiles {
public:
    FilesInMemory() = default;
    explicit FilesInMemory(const std::map<std::string, std::string>& files);

    FilesInMemory& Add(const std::string& name, const std::string& bytes);
    bool Find(const std::string& name, GameFile& file) override;
    std::string Missing(const std::string& name) const override;

private:
    static std::string Key(const std::string& name);
    std::map<std::string, std::pair<std::string, std::string>> files_;  // by key: the name, the bytes
};

}  // namespace quindle::test
