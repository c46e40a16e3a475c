#include "support/game_folder_builder.h"

#include <cstdint>

#include "core/path_text.h"
#include "support/temp_dir.h"

namespace quindle::test {

GameFolderBuilder& GameFolderBuilder::File(const std::string& name, const std::string& text) {
    const std::filesystem::path path = folder_ / PathFromUtf8(name);
    std::filesystem::create_directories(path.parent_path());
    WriteFileBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
    return *this;
}

GameFolderBuilder& GameFolderBuilder::Directory(const std::string& name, const std::vector<std::string>& entries) {
    std::vector<std::uint8_t> bytes;
    std::uint32_t offset = 0;
    for (const std::string& entry : entries) {
        for (const std::uint32_t field : {offset, std::uint32_t{1}}) {
            for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(field >> (8 * i)));
        }
        std::string padded = entry.substr(0, 24);
        padded.resize(24, '\0');
        bytes.insert(bytes.end(), padded.begin(), padded.end());
        ++offset;
    }
    const std::filesystem::path path = folder_ / PathFromUtf8(name);
    std::filesystem::create_directories(path.parent_path());
    WriteFileBytes(path, bytes);
    return *this;
}

}  // namespace quindle::test
