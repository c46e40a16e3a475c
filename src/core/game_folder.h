// What a game folder needs: its data files read the way the game loads them (the load lists, the
// IDE and IPL files they name, object.dat and the archive directories), and the smallest value of
// each limit that holds that data (docs/needs.md).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/limit_table.h"

namespace quindle {

// A file of the folder that cannot be read, or an entry whose ID is not a number: the message
// names the file (and the line). Nothing is derived from a folder that has one.
class GameFolderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct FolderCounts {
    int ideFiles = 0;
    int iplFiles = 0;
    int archives = 0;
    int inst = 0;
};

struct FolderNeeds {
    // Per row of the limits table: the need, where the folder's data derives one.
    std::array<std::optional<double>, kLimitCount> needs;
    FolderCounts counts;
    std::vector<std::string> warnings;
};

// One file of a game folder: its name as messages show it, and its bytes.
struct GameFile {
    std::string shownName;
    std::vector<std::uint8_t> bytes;
};

// Where a game folder's files come from: the folder on disk, or memory (fuzzing). The reader
// asks for IPL files from several threads at once.
class GameFiles {
public:
    virtual ~GameFiles() = default;
    // The file `name` (relative to the folder, `\` or `/` between its parts, any letter case)
    // read into `file`, whose buffer is used again (the reader keeps one per thread); false when
    // there is none. GameFolderError when it is there but cannot be read.
    virtual bool Find(const std::string& name, GameFile& file) = 0;
    // The message for a file that a load list needs and that is not there.
    virtual std::string Missing(const std::string& name) const = 0;
};

// Reads the game folder `folder` on disk. GameFolderError as above, also when `folder` is no folder.
FolderNeeds ReadGameFolder(const std::filesystem::path& folder);
// The same over any source of files.
FolderNeeds ReadGameFolder(GameFiles& files);

// The need taken no lower than the game's own value (a bound no further in), which is the least
// value `set` accepts.
double ProfileValueOf(const LimitRow& row, double need);

// `name` found in `folder` in any letter case, `\` or `/` between its parts; nullopt when no
// such file exists.
std::optional<std::filesystem::path> FindInFolder(const std::filesystem::path& folder, const std::string& name);

}  // namespace quindle
