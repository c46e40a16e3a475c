/*
 * Builds small game folders for tests in two forms. GameFolderBuilder writes straight to disk,
 * with directories going through DirectoryBytes and then File. FilesInMemory keeps names and bytes
 * in a map and answers lookups through one normalised key, used both when adding and when finding.
 */
#include "support/game_folder_builder.h"

#include <cstdint>

#include "io/path_text.h"
#include "support/temp_dir.h"

namespace quindle::test {

// Entries are numbered from 0 and each has size 1, so they never overlap: the third starts at byte
// 64 with offset 2.
std::string DirectoryBytes(const std::vector<std::string>& entries) {
    std::string bytes;
    std::uint32_t offset = 0;
    for (const std::string& entry : entries) {
        for (const std::uint32_t field : {offset, std::uint32_t{1}}) {
            for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(field >> (8 * i)));
        }
        // A name of 24 bytes or more fills the field and leaves no closing NUL.
        std::string padded = entry.substr(0, 24);
        padded.resize(24, '\0');
        bytes += padded;
        ++offset;
    }
    return bytes;
}

GameFolderBuilder& GameFolderBuilder::File(const std::string& name, const std::string& text) {
    const std::filesystem::path path = folder_ / PathFromUtf8(name);
    std::filesystem::create_directories(path.parent_path());
    WriteFileBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
    return *this;
}

GameFolderBuilder& GameFolderBuilder::Directory(const std::string& name, const std::vector<std::string>& entries) {
    return File(name, DirectoryBytes(entries));
}

FilesInMemory::FilesInMemory(const std::map<std::string, std::string>& files) {
    for (const auto& [name, bytes] : files) Add(name, bytes);
}

FilesInMemory& FilesInMemory::Add(const std::string& name, const std::string& bytes) {
    // Adding a name that differs only in case or slashes replaces the earlier file and its shown
    // name.
    files_[Key(name)] = {name, bytes};
    return *this;
}

// When nothing matches, `file` is left untouched.
bool FilesInMemory::Find(const std::string& name, GameFile& file) {
    const auto it = files_.find(Key(name));
    if (it == files_.end()) return false;
    file.shownName = it->second.first;
    file.bytes.assign(it->second.second.begin(), it->second.second.end());
    return true;
}

std::string FilesInMemory::Missing(const std::string& name) const {
    return "cannot read " + name + ": No such file or directory";
}

// Only ASCII letters are folded, so UTF-8 bytes pass unchanged: `Data\A.IDE` becomes `data/a.ide`.
std::string FilesInMemory::Key(const std::string& name) {
    std::string key;
    for (const char c : name) key += c == '\\' ? '/' : (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    return key;
}

}  // namespace quindle::test
