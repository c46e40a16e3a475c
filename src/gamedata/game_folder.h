// What a game folder needs: its data files read the way the game's loader reads them (the load
// lists, the IDE and IPL files they name, object.dat and the archive directories), the smallest
// value of each limit that holds that data, the limits no setting raises, and every line the game
// ignores or drops (docs/needs.md).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "limits/limit_table.h"

namespace quindle {

// A file of the folder that cannot be read, or an integer the game cannot read: the message
// names the file (and the line). Nothing is derived from a folder that has one.
class GameFolderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Limits the game holds fixed: no setting raises them, yet data past one crashes the game.
enum class FixedLimit { Hier, Weapons, Peds, Cars, Archives, CollisionSlots, ExtraModels, PathObjects };

struct FixedLimitRow {
    FixedLimit limit;
    const char* key;      // under "fixed" in `needs --json`
    const char* meaning;  // the table's name for it
    std::int64_t most;    // the most the game holds
};

inline constexpr std::size_t kFixedLimitCount = 8;
extern const std::array<FixedLimitRow, kFixedLimitCount> kFixedLimits;

// What a warning is about: alike warnings are summed up where they are many.
enum class WarningKind {
    MissingFile,         // default.dat or object.dat, read as empty
    UnknownLine,         // a load-list line the game does not know
    IgnoredLine,         // an IDE or IPL line outside any section that starts none
    DroppedEntry,        // an entry with too few fields
    PlacesNothing,       // a placement of an ID not defined at that point
    DefinedAgain,        // an ID defined a second time
    ArchiveNeverRead,    // an archive added after the first IPL line (or with none)
    PositionOutOfRange,  // a placement beyond what a 32-bit float holds
};

struct FolderWarning {
    WarningKind kind;
    std::string file;  // as the load list names it
    int line = 0;      // from 1; 0 for a warning about a whole file
    std::string text;

    // "data/a.ide: line 3: <text>", or "data/a.ide: <text>" for a whole file.
    std::string Shown() const;
};

struct FolderCounts {
    int ideFiles = 0;
    int iplFiles = 0;
    int archives = 0;  // archives whose directory was read
    int inst = 0;      // placements that place an object
};

struct FolderNeeds {
    // The need of each limit the folder's data decides.
    LimitValues needs;
    // Per row of kFixedLimits: the need.
    std::array<std::int64_t, kFixedLimitCount> fixed{};
    FolderCounts counts;
    std::vector<FolderWarning> warnings;

    std::int64_t Fixed(FixedLimit limit) const { return fixed[static_cast<std::size_t>(limit)]; }
    // The fixed limits this folder goes past, in table order.
    std::vector<FixedLimitRow> FixedOver() const;
};

// One file of a game folder: its name as messages show it, and its bytes.
struct GameFile {
    std::string shownName;
    std::vector<std::uint8_t> bytes;
};

// Where a game folder's files come from: the folder on disk, or memory (fuzzing).
class GameFiles {
public:
    virtual ~GameFiles() = default;
    // The file `name` (relative to the folder, `\` or `/` between its parts, any letter case)
    // read into `file`, whose buffer is used again; false when there is none. GameFolderError
    // when something is there that cannot be read (a folder, a pipe, a file too large).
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

// `name` found in `folder` in any letter case, `\` or `/` between its parts, as a regular file;
// nullopt when there is no such file.
std::optional<std::filesystem::path> FindInFolder(const std::filesystem::path& folder, const std::string& name);

}  // namespace quindle
