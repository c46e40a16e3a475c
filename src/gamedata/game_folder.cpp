#include "gamedata/game_folder.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "gamedata/game_lines.h"
#include "io/file_io.h"
#include "io/path_text.h"

namespace quindle {

const std::array<FixedLimitRow, kFixedLimitCount> kFixedLimits{{
    {FixedLimit::Hier, "hier", "hier models", 5},
    {FixedLimit::Weapons, "weap", "weapon models", 37},
    {FixedLimit::Peds, "peds", "ped models", 130},
    {FixedLimit::Cars, "cars", "vehicle models", 110},
    {FixedLimit::Archives, "archives", "archives", 8},
    {FixedLimit::CollisionSlots, "col", "collision slots", 31},
    {FixedLimit::ExtraModels, "extra_dff", "models without a definition", 256},
    {FixedLimit::PathObjects, "path_objects", "path objects' placements", 1},
}};

std::string FolderWarning::Shown() const {
    return line > 0 ? file + ": line " + std::to_string(line) + ": " + text : file + ": " + text;
}

std::vector<FixedLimitRow> FolderNeeds::FixedOver() const {
    std::vector<FixedLimitRow> over;
    for (const FixedLimitRow& row : kFixedLimits) {
        if (Fixed(row.limit) > row.most) over.push_back(row);
    }
    return over;
}

namespace {

namespace fs = std::filesystem;

// The game reads whole files into memory as a 32-bit program: nothing larger is one of its files.
constexpr std::size_t kMostFileBytes = (std::size_t{1} << 31) - 1;

char FoldedByte(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return FoldedByte(x) == FoldedByte(y); });
}

// Names (models, TXDs, archive entries) compare with ASCII letter case ignored, as the game's do.
struct FoldedHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
        std::size_t hash = 14695981039346656037ull;  // FNV-1a
        for (const char c : name) hash = (hash ^ static_cast<unsigned char>(FoldedByte(c))) * 1099511628211ull;
        return hash;
    }
};
struct FoldedEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return SameName(a, b); }
};

// Model names, each with the record of the model that has it.
using ModelIndex = std::unordered_map<std::string_view, int, FoldedHash, FoldedEqual>;

class NameSet {
public:
    void Insert(std::string_view name) {
        if (!names_.contains(name)) names_.emplace(name);
    }
    bool Contains(std::string_view name) const { return names_.contains(name); }
    std::size_t size() const { return names_.size(); }

private:
    std::unordered_set<std::string, FoldedHash, FoldedEqual> names_;
};

// A name for messages: printable ASCII kept, any other byte as \xNN, at most 64 bytes.
std::string Printable(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown;
    for (const char c : text.substr(0, 64)) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F) {
            shown += c;
        } else {
            shown += "\\x";
            shown += kHex[u >> 4];
            shown += kHex[u & 0xF];
        }
    }
    if (text.size() > 64) shown += "...";
    return shown;
}

std::string_view View(const GameFile& file) {
    return std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
}

// Where something was defined: a file of the folder and its line, or the game itself.
struct Place {
    int file = -1;  // index into the reader's file names; -1: one of the game's own
    int line = 0;
};

// One definition's record: an ID defined again takes a record of its own.
struct Model {
    std::size_t nameAt = 0, nameSize = 0;  // in the reader's name store
    Place place;
    bool dynamic = false;
};

// The record each ID stands for now: a table for the IDs a game uses, a map for any others.
class IdIndex {
public:
    static constexpr int kNone = -1;

    int Find(std::int32_t id) const {
        if (IsDense(id))
            return static_cast<std::size_t>(id) < dense_.size() ? dense_[static_cast<std::size_t>(id)] : kNone;
        const auto it = sparse_.find(id);
        return it == sparse_.end() ? kNone : it->second;
    }
    void Set(std::int32_t id, int record) {
        if (!IsDense(id)) {
            sparse_[id] = record;
            return;
        }
        const auto at = static_cast<std::size_t>(id);
        if (dense_.size() <= at) dense_.resize(at + 1, kNone);
        dense_[at] = record;
    }
    // Every ID with a record, lowest first.
    template <typename OnId>
    void ForEachRising(OnId onId) const {
        auto sparse = sparse_.begin();
        for (; sparse != sparse_.end() && sparse->first < 0; ++sparse) onId(sparse->first, sparse->second);
        for (std::size_t id = 0; id < dense_.size(); ++id) {
            if (dense_[id] != kNone) onId(static_cast<std::int32_t>(id), dense_[id]);
        }
        for (; sparse != sparse_.end(); ++sparse) onId(sparse->first, sparse->second);
    }

private:
    static constexpr std::int32_t kDense = 1 << 20;
    static bool IsDense(std::int32_t id) { return id >= 0 && id < kDense; }

    std::vector<int> dense_;
    std::map<std::int32_t, int> sparse_;
};

enum class IdeSection { None, Objs, Tobj, Weap, Hier, Cars, Peds, Path, TwoDfx };
enum class IplSection { None, Inst, Other };

struct SectionName {
    std::string_view name;
    int section;
};

constexpr SectionName kIdeSections[] = {
    {"objs", static_cast<int>(IdeSection::Objs)}, {"tobj", static_cast<int>(IdeSection::Tobj)},
    {"weap", static_cast<int>(IdeSection::Weap)}, {"hier", static_cast<int>(IdeSection::Hier)},
    {"cars", static_cast<int>(IdeSection::Cars)}, {"peds", static_cast<int>(IdeSection::Peds)},
    {"path", static_cast<int>(IdeSection::Path)}, {"2dfx", static_cast<int>(IdeSection::TwoDfx)},
};
constexpr SectionName kIplSections[] = {
    {"inst", static_cast<int>(IplSection::Inst)},  {"zone", static_cast<int>(IplSection::Other)},
    {"cull", static_cast<int>(IplSection::Other)}, {"pick", static_cast<int>(IplSection::Other)},
    {"path", static_cast<int>(IplSection::Other)}, {"occl", static_cast<int>(IplSection::Other)},
};

// The section a line outside any starts: its first four bytes name it, whatever follows. 0: none.
template <std::size_t N>
int SectionStartedBy(std::string_view line, const SectionName (&sections)[N]) {
    for (const SectionName& s : sections) {
        if (StartsWith(line, s.name)) return s.section;
    }
    return 0;
}

bool EndsSection(std::string_view line) { return StartsWith(line, "end"); }

// The load lists' keywords the game acts on, or reads past: upper case, matched as a prefix.
enum class Keyword { Exit, Ide, Ipl, TexDiction, CdImage, ReadPast };

struct KeywordName {
    std::string_view prefix;
    Keyword keyword;
    std::size_t pathAt;  // where the path starts, for the keywords that name a file
};

constexpr KeywordName kKeywords[] = {
    {"EXIT", Keyword::Exit, 0},         {"IDE", Keyword::Ide, 4},
    {"IPL", Keyword::Ipl, 4},           {"TEXDICTION", Keyword::TexDiction, 11},
    {"CDIMAGE", Keyword::CdImage, 8},   {"IMAGEPATH", Keyword::ReadPast, 0},
    {"COLFILE", Keyword::ReadPast, 0},  {"MODELFILE", Keyword::ReadPast, 0},
    {"HIERFILE", Keyword::ReadPast, 0}, {"SPLASH", Keyword::ReadPast, 0},
    {"MAPZONE", Keyword::ReadPast, 0},
};

// The file a load-list line names: the rest of its text from `at`, trailing blanks dropped as
// Windows drops them.
std::string PathFrom(const std::string& text, std::size_t at) {
    std::string path = at < text.size() ? text.substr(at) : std::string();
    while (!path.empty() && path.back() == ' ') path.pop_back();
    return path;
}

// An archive's directory: its path with the text after the last dot replaced by DIR.
std::optional<std::string> DirectoryOf(const std::string& archive) {
    const auto dot = archive.rfind('.');
    if (dot == std::string::npos) return std::nullopt;
    return archive.substr(0, dot + 1) + "DIR";
}

struct Archive {
    std::string path;  // as listed
    std::string list;  // the load list that adds it, and its line (none for gta3.img)
    int line = 0;
    bool read = false;
};

struct Bounds {
    double lowX = HUGE_VAL, lowY = HUGE_VAL, highX = -HUGE_VAL, highY = -HUGE_VAL;
    bool any = false;

    void Take(double x, double y) {
        lowX = std::min(lowX, x);
        highX = std::max(highX, x);
        lowY = std::min(lowY, y);
        highY = std::max(highY, y);
        any = true;
    }
};

double OnHundredsOutside(double value, bool up) {
    return 100 * (up ? std::ceil((value + 100) / 100) : std::floor((value - 100) / 100));
}

// The game's own, held before any file is read.
constexpr std::int32_t kOwnFirstId = 240;
constexpr int kOwnObjects = 8;
constexpr std::string_view kOwnTxds[] = {"fonts",     "hud",       "skin",    "splash",
                                         "frontend1", "frontend2", "generic", "particle"};
constexpr std::int32_t kLowestIds = kOwnFirstId + kOwnObjects;  // the IDs need holds the game's own

// A path group: a header and 12 node lines.
constexpr int kPathNodeLines = 12;
constexpr std::int32_t kPathObjectIds = 4500;

class FolderReader {
public:
    explicit FolderReader(GameFiles& files) : files_(files) {
        for (int i = 0; i < kOwnObjects; ++i) Define(kOwnFirstId + i, {}, "generic", Place{});
        objs_ = kOwnObjects;
        for (const std::string_view txd : kOwnTxds) txds_.Insert(txd);
        cols_.Insert("generic");
        archives_.push_back({"models/gta3.img", {}, 0, false});
    }

    FolderNeeds Read() {
        ReadLoadList("data/default.dat", false);
        ReadLoadList("data/gta_vc.dat", true);
        WarnOfArchivesNeverRead();
        return Needs();
    }

private:
    // --- the load lists

    void ReadLoadList(const std::string& name, bool required) {
        GameFile list;
        if (!files_.Find(name, list)) {
            if (required) throw GameFolderError(files_.Missing(name));
            Warn(WarningKind::MissingFile, name, 0, "missing: read as empty");
            return;
        }
        bool objectsRead = false;
        bool exited = false;
        ForEachGameLine(View(list), LineEnds::Text, [&](std::string_view line, int number) {
            if (exited) return;
            const std::string text = TextOf(line);
            const KeywordName* keyword = KeywordOf(text);
            if (!keyword) {
                Warn(WarningKind::UnknownLine, name, number,
                     Printable(text.substr(0, text.find(' '))) + " is no line the game knows: ignored");
                return;
            }
            switch (keyword->keyword) {
                case Keyword::Exit: exited = true; break;
                case Keyword::Ide: ReadIde(ListedPath(list, number, text, *keyword)); break;
                case Keyword::Ipl:
                    if (!objectsRead) {
                        ReadObjectsAndArchives();
                        objectsRead = true;
                    }
                    ReadIpl(ListedPath(list, number, text, *keyword));
                    break;
                case Keyword::CdImage:
                    archives_.push_back({ListedPath(list, number, text, *keyword), name, number, false});
                    break;
                case Keyword::TexDiction:  // merged into the generic dictionary: no slot, nothing read
                case Keyword::ReadPast: break;
            }
        });
    }

    static const KeywordName* KeywordOf(std::string_view text) {
        for (const KeywordName& k : kKeywords) {
            if (StartsWith(text, k.prefix)) return &k;
        }
        return nullptr;
    }

    static std::string ListedPath(const GameFile& list, int number, const std::string& text,
                                  const KeywordName& keyword) {
        std::string path = PathFrom(text, keyword.pathAt);
        if (path.empty()) Fail(list.shownName, number, std::string(keyword.prefix) + " names no file");
        return path;
    }

    // At a list's first IPL line: object.dat, then every archive's directory added so far, last
    // added first; what they tell applies to the models defined by now.
    void ReadObjectsAndArchives() {
        objectsReadOnce_ = true;
        const ModelIndex models = ModelsByName();
        ReadObjectDat(models);
        for (auto archive = archives_.rbegin(); archive != archives_.rend(); ++archive)
            ReadArchiveDirectory(*archive, models);
    }

    // Each model name defined now, with the record of the lowest ID that has it (the one the
    // game's search by name finds first).
    ModelIndex ModelsByName() const {
        ModelIndex models;
        models.reserve(records_.size());
        ids_.ForEachRising([&](std::int32_t, int record) {
            const Model& model = records_[static_cast<std::size_t>(record)];
            if (model.nameSize > 0)
                models.emplace(std::string_view(names_).substr(model.nameAt, model.nameSize), record);
        });
        return models;
    }

    // object.dat: entries from its start, blank and `;` comment lines between them skipped; a `*`
    // anywhere ends it. An entry's first word names a model that is then dynamic.
    void ReadObjectDat(const ModelIndex& models) {
        GameFile& file = file_;
        if (!files_.Find("data/object.dat", file)) {
            if (!objectDatMissingTold_) Warn(WarningKind::MissingFile, "data/object.dat", 0, "missing: read as empty");
            objectDatMissingTold_ = true;
            return;
        }
        bool ended = false;
        ForEachGameLine(
            View(file), LineEnds::Text,
            [&](std::string_view line, int) {
                if (ended) return;
                const std::string_view text = line.substr(0, line.find('\0'));
                ended = text.find('*') != std::string_view::npos;
                if (text.front() == ';' || text.front() == '*') return;
                std::string_view name;
                GameFields(text).Word(name);
                if (const auto model = models.find(name); model != models.end())
                    records_[static_cast<std::size_t>(model->second)].dynamic = true;
            },
            HashLines::Kept);
    }

    void ReadArchiveDirectory(Archive& archive, const ModelIndex& models) {
        const std::optional<std::string> directory = DirectoryOf(archive.path);
        if (!directory) {
            throw GameFolderError(archive.list + ": line " + std::to_string(archive.line) + ": the archive " +
                                  Printable(archive.path) + " has no dot, so no directory of it can be named");
        }
        GameFile& file = file_;
        Require(*directory, file);
        constexpr std::size_t kEntry = 32;
        if (file.bytes.size() % kEntry != 0) {
            throw GameFolderError(file.shownName + ": the directory ends in a truncated entry (" +
                                  std::to_string(file.bytes.size()) + " bytes is no whole number of 32-byte entries)");
        }
        if (!archive.read) ++counts_.archives;
        archive.read = true;
        for (std::size_t at = 0; at < file.bytes.size(); at += kEntry)
            ReadDirectoryEntry(View(file).substr(at + 8, 24), models);
    }

    // One entry's name, of which the game reads at most 23 bytes: cut at its first dot, the three
    // bytes after the dot its kind.
    void ReadDirectoryEntry(std::string_view field, const ModelIndex& models) {
        constexpr std::size_t kMostNameBytes = 23;
        constexpr std::size_t kLastDot = 20;
        std::string_view name = field.substr(0, kMostNameBytes);
        name = name.substr(0, name.find('\0'));
        const auto dot = name.find('.');
        if (dot > kLastDot) return;  // no dot at all too: npos lies past it
        const std::string_view stem = name.substr(0, dot);
        const std::string_view kind = name.substr(dot + 1);
        if (kind.size() < 3) return;
        if (SameName(kind.substr(0, 3), "txd")) {
            txds_.Insert(stem);
        } else if (SameName(kind.substr(0, 3), "col")) {
            cols_.Insert(stem);
        } else if (SameName(kind.substr(0, 3), "dff") && !models.contains(stem)) {
            ++extraModels_;
        }
    }

    void WarnOfArchivesNeverRead() {
        for (const Archive& archive : archives_) {
            if (archive.read) continue;
            if (!objectsReadOnce_) {
                Warn(WarningKind::ArchiveNeverRead, archive.list.empty() ? "data/gta_vc.dat" : archive.list,
                     archive.line,
                     Printable(archive.path) +
                         ": no load list has an IPL line, so the game never reads its directory (nor object.dat)");
            } else {
                Warn(
                    WarningKind::ArchiveNeverRead, archive.list, archive.line,
                    Printable(archive.path) + " is added after the first IPL line: the game never reads its directory");
            }
        }
    }

    // --- IDE files: the definitions

    void ReadIde(const std::string& name) {
        GameFile& file = file_;
        Require(name, file);
        ++counts_.ideFiles;
        const int fileIndex = FileIndex(name);
        IdeSection section = IdeSection::None;
        int pathLine = -1;  // the line of the path group being read: -1 its header, then 0 to 11
        std::int32_t pathType = 0, pathId = 0;
        ForEachGameLine(View(file), LineEnds::Binary, [&](std::string_view line, int number) {
            if (section == IdeSection::None) {
                section = static_cast<IdeSection>(SectionStartedBy(line, kIdeSections));
                if (section == IdeSection::None) IgnoredLine(name, number, line);
                return;
            }
            if (EndsSection(line)) {
                section = IdeSection::None;
                return;
            }
            GameFields fields(line);
            const Place place{fileIndex, number};
            switch (section) {
                case IdeSection::Objs:
                case IdeSection::Tobj: ReadObject(section, fields, file, name, place); break;
                case IdeSection::Weap:
                case IdeSection::Hier:
                case IdeSection::Cars:
                case IdeSection::Peds: ReadModel(section, fields, file, name, place); break;
                case IdeSection::Path: ReadPathLine(fields, file, number, pathLine, pathType, pathId); break;
                case IdeSection::TwoDfx: ++twoDfx_; break;
                case IdeSection::None: break;
            }
        });
    }

    static const char* NameOf(IdeSection section) {
        for (const SectionName& s : kIdeSections) {
            if (s.section == static_cast<int>(section)) return s.name.data();
        }
        return "";
    }

    // objs, tobj: ID, model, TXD and one integer, or the game drops the entry.
    void ReadObject(IdeSection section, GameFields& fields, const GameFile& file, const std::string& name,
                    Place place) {
        std::int32_t id = 0, flags = 0;
        std::string_view model, txd;
        const int read =
            fields.Integer(id) ? fields.Word(model) ? fields.Word(txd) ? fields.Integer(flags) ? 4 : 3 : 2 : 1 : 0;
        FailOnTooLarge(fields, file, place.line);
        if (read < 4) {
            Warn(WarningKind::DroppedEntry, name, place.line,
                 std::string(NameOf(section)) + " entry of " + std::to_string(read) +
                     " fields (the game needs 4): dropped");
            return;
        }
        ++(section == IdeSection::Objs ? objs_ : tobj_);
        Define(id, model, txd, place);
    }

    // weap, hier, cars, peds: ID, model and TXD, or the entry is left out.
    void ReadModel(IdeSection section, GameFields& fields, const GameFile& file, const std::string& name, Place place) {
        std::int32_t id = 0;
        std::string_view model, txd;
        const int read = fields.Integer(id) ? fields.Word(model) ? fields.Word(txd) ? 3 : 2 : 1 : 0;
        FailOnTooLarge(fields, file, place.line);
        if (read < 3) {
            Warn(WarningKind::DroppedEntry, name, place.line,
                 std::string(NameOf(section)) + " entry of " + std::to_string(read) +
                     " fields (the game needs 3): left out");
            return;
        }
        switch (section) {
            case IdeSection::Weap: ++fixed_[static_cast<std::size_t>(FixedLimit::Weapons)]; break;
            case IdeSection::Hier: ++fixed_[static_cast<std::size_t>(FixedLimit::Hier)]; break;
            case IdeSection::Cars: ++fixed_[static_cast<std::size_t>(FixedLimit::Cars)]; break;
            default: ++fixed_[static_cast<std::size_t>(FixedLimit::Peds)]; break;
        }
        Define(id, model, txd, place);
    }

    // A path group's header (type, ID, name) makes its ID a path object when the type is 0 to 2,
    // the ID under 4500 and the group's first node line's first integer not 0. The group's count
    // runs on across sections, as the game's does within a file.
    void ReadPathLine(GameFields& fields, const GameFile& file, int number, int& pathLine, std::int32_t& type,
                      std::int32_t& id) {
        if (pathLine < 0) {
            if (!fields.Integer(type) || !fields.Integer(id)) type = -1;
            FailOnTooLarge(fields, file, number);
            pathLine = 0;
            return;
        }
        if (pathLine == 0) {
            std::int32_t nodeType = 0;
            const bool read = fields.Integer(nodeType);
            FailOnTooLarge(fields, file, number);
            if (read && nodeType != 0 && type >= 0 && type <= 2 && id >= 0 && id < kPathObjectIds)
                pathObjects_.insert(id);
        }
        if (++pathLine == kPathNodeLines) pathLine = -1;
    }

    void Define(std::int32_t id, std::string_view model, std::string_view txd, Place place) {
        if (const int earlier = ids_.Find(id); earlier != IdIndex::kNone) {
            const Place& before = records_[static_cast<std::size_t>(earlier)].place;
            const std::string where = before.file < 0
                                          ? "one of the game's own objects"
                                          : "defined before at " + fileNames_[static_cast<std::size_t>(before.file)] +
                                                ": line " + std::to_string(before.line);
            Warn(WarningKind::DefinedAgain, fileNames_[static_cast<std::size_t>(place.file)], place.line,
                 "ID " + std::to_string(id) + " is defined again (" + where + "): this definition counts from here on");
        }
        ids_.Set(id, static_cast<int>(records_.size()));
        records_.push_back({names_.size(), model.size(), place, false});
        names_.append(model);
        highestId_ = std::max<std::int64_t>(highestId_, id);
        // Definitions in a row mostly share their TXD: the same name again is no new slot.
        if (!SameName(txd, lastTxd_)) {
            txds_.Insert(txd);
            lastTxd_.assign(txd);
        }
    }

    // --- IPL files: the placements

    void ReadIpl(const std::string& name) {
        GameFile& file = file_;
        Require(name, file);
        ++counts_.iplFiles;
        IplSection section = IplSection::None;
        ForEachGameLine(View(file), LineEnds::Binary, [&](std::string_view line, int number) {
            if (section == IplSection::None) {
                section = static_cast<IplSection>(SectionStartedBy(line, kIplSections));
                if (section == IplSection::None) IgnoredLine(name, number, line);
                return;
            }
            if (EndsSection(line)) {
                section = IplSection::None;
            } else if (section == IplSection::Inst) {
                ReadPlacement(file, name, number, line);
            }
        });
    }

    // An inst entry: ID, model, then 11 numbers (interior, x, y, z, scale, rotation), or, when
    // fewer than 13 fields are read, 10 (x, y, z, ...). One that reads neither is dropped; one of
    // an ID not defined by now places nothing.
    void ReadPlacement(const GameFile& file, const std::string& name, int number, std::string_view line) {
        GameFields fields(line);
        std::int32_t id = 0;
        std::string_view model;
        std::array<std::string_view, 3> first;  // the first three numbers: interior, x, y or x, y, z
        int read = fields.Integer(id) ? fields.Word(model) ? 2 : 1 : 0;
        int numbers = 0;
        if (read == 2) {
            for (std::string_view other;
                 numbers < 11 &&
                 (numbers < 3 ? fields.Number(first[static_cast<std::size_t>(numbers)]) : fields.Number(other));
                 ++numbers) {
            }
            read += numbers;
        }
        FailOnTooLarge(fields, file, number);
        if (read < 12) {
            Warn(WarningKind::DroppedEntry, name, number,
                 "inst entry of " + std::to_string(read) + " fields (the game needs 12 or 13): dropped");
            return;
        }
        const int record = ids_.Find(id);
        if (record == IdIndex::kNone) {
            Warn(WarningKind::PlacesNothing, name, number,
                 "ID " + std::to_string(id) + " is not defined here: the placement places nothing");
            return;
        }
        ++counts_.inst;
        if (records_[static_cast<std::size_t>(record)].dynamic) {
            ++dynamic_;
        } else if (pathObjects_.contains(id)) {
            ++fixed_[static_cast<std::size_t>(FixedLimit::PathObjects)];
        } else {
            ++static_;
        }
        const float x = FloatOf(numbers == 11 ? first[1] : first[0]);
        const float y = FloatOf(numbers == 11 ? first[2] : first[1]);
        if (!std::isfinite(x) || !std::isfinite(y)) {
            Warn(WarningKind::PositionOutOfRange, name, number,
                 "a position beyond what the game's numbers hold: left out of the bounds");
            return;
        }
        bounds_.Take(x, y);
    }

    // --- common

    void Require(const std::string& name, GameFile& file) {
        if (!files_.Find(name, file)) throw GameFolderError(files_.Missing(name));
    }

    int FileIndex(const std::string& name) {
        fileNames_.push_back(name);
        return static_cast<int>(fileNames_.size() - 1);
    }

    void IgnoredLine(const std::string& name, int number, std::string_view line) {
        const std::string text = TextOf(line);
        Warn(WarningKind::IgnoredLine, name, number,
             Printable(text.substr(0, text.find(' '))) + " outside any section: ignored");
    }

    static void FailOnTooLarge(const GameFields& fields, const GameFile& file, int number) {
        if (!fields.tooLarge().empty()) {
            Fail(file.shownName, number,
                 "the integer " + Printable(fields.tooLarge()) +
                     " lies beyond 32 bits, where the game's reading of it is undefined");
        }
    }

    [[noreturn]] static void Fail(const std::string& file, int number, const std::string& why) {
        throw GameFolderError(file + ": line " + std::to_string(number) + ": " + why);
    }

    void Warn(WarningKind kind, const std::string& file, int line, std::string text) {
        warnings_.push_back({kind, file, line, std::move(text)});
    }

    FolderNeeds Needs() const {
        FolderNeeds result;
        LimitValues& needs = result.needs;
        needs[Limit::Ide] = static_cast<double>(objs_);
        needs[Limit::Tobj] = static_cast<double>(tobj_);
        needs[Limit::TwoDfx] = static_cast<double>(twoDfx_);
        needs[Limit::Ids] = static_cast<double>(std::max<std::int64_t>(highestId_ + 1, kLowestIds));
        needs[Limit::Txds] = static_cast<double>(txds_.size());
        needs[Limit::IplStatic] = static_cast<double>(static_);
        needs[Limit::IplDynamic] = static_cast<double>(dynamic_);
        if (bounds_.any) {
            needs[Limit::West] = OnHundredsOutside(bounds_.lowX, false);
            needs[Limit::East] = OnHundredsOutside(bounds_.highX, true);
            needs[Limit::South] = OnHundredsOutside(bounds_.lowY, false);
            needs[Limit::North] = OnHundredsOutside(bounds_.highY, true);
        }
        result.fixed = fixed_;
        result.fixed[static_cast<std::size_t>(FixedLimit::Archives)] = static_cast<std::int64_t>(archives_.size());
        result.fixed[static_cast<std::size_t>(FixedLimit::CollisionSlots)] = static_cast<std::int64_t>(cols_.size());
        result.fixed[static_cast<std::size_t>(FixedLimit::ExtraModels)] = extraModels_;
        result.counts = counts_;
        result.warnings = warnings_;
        return result;
    }

    GameFiles& files_;
    // The IDE, IPL, object.dat or directory being read: one buffer, read into again for the next
    // (a load list is read on its own, as the files it names are read while it is).
    GameFile file_;
    std::vector<std::string> fileNames_;  // the IDE files, as listed, for the places of definitions
    std::vector<Archive> archives_;
    std::vector<FolderWarning> warnings_;
    std::vector<Model> records_;
    std::string names_;  // the model names of every record, one after another
    IdIndex ids_;
    std::unordered_set<std::int32_t> pathObjects_;
    NameSet txds_, cols_;
    std::string lastTxd_;
    FolderCounts counts_;
    std::array<std::int64_t, kFixedLimitCount> fixed_{};
    std::int64_t highestId_ = -1;
    std::int64_t objs_ = 0, tobj_ = 0, twoDfx_ = 0, static_ = 0, dynamic_ = 0, extraModels_ = 0;
    Bounds bounds_;
    bool objectsReadOnce_ = false;  // at some list's first IPL line
    bool objectDatMissingTold_ = false;
};

// `name` under `folder` as written, `\` read as `/`; nullopt for a rooted name (which the part
// by part search reads under the folder too).
std::optional<fs::path> AsWritten(const fs::path& folder, const std::string& name) {
    std::string written = name;
    std::replace(written.begin(), written.end(), '\\', '/');
    const fs::path relative = PathFromUtf8(written);
    if (relative.has_root_path()) return std::nullopt;
    // In the system's own separators, as messages show it.
    return (folder / relative).make_preferred();
}

// `name` found in `folder` part by part, each in any letter case; whatever it is (a file, a
// folder, a pipe). nullopt when nothing has that name.
std::optional<fs::path> FindEntryInFolder(const fs::path& folder, const std::string& name) {
    std::error_code error;
    fs::path at = folder;
    std::size_t begin = 0;
    while (begin <= name.size()) {
        std::size_t end = name.find_first_of("\\/", begin);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(begin, end - begin);
        begin = end + 1;
        // A root or a drive ("C:") is no part of a name under the folder: it would replace the
        // folder in the path.
        const fs::path partPath = PathFromUtf8(part);
        if (part.empty() || part == "." || partPath.has_root_path()) continue;
        const fs::path exact = at / partPath;
        if (fs::exists(fs::symlink_status(exact, error))) {
            at = exact;
            continue;
        }
        std::optional<fs::path> match;
        for (fs::directory_iterator it(at, error), done; !error && it != done; it.increment(error)) {
            if (SameName(PathToUtf8(it->path().filename()), part)) {
                match = it->path();
                break;
            }
        }
        if (!match) return std::nullopt;
        at = *match;
    }
    return at;
}

// The files of a folder on disk.
class DiskFiles : public GameFiles {
public:
    explicit DiskFiles(fs::path folder) : folder_(std::move(folder)) {}

    bool Find(const std::string& name, GameFile& file) override {
        // Mostly the name is written as the folder holds it: read straight away, searched for in
        // any letter case only when nothing is there.
        if (const std::optional<fs::path> written = AsWritten(folder_, name)) {
            const FileResult read = ReadWholeFile(*written, file.bytes, kMostFileBytes);
            if (read) {
                file.shownName = PathToUtf8(*written);
                return true;
            }
            if (read.failure != FileFailure::Missing && read.errorNumber != ENOTDIR) {
                throw GameFolderError(read.error);
            }
        }
        const auto found = FindEntryInFolder(folder_, name);
        if (!found) return false;
        if (const FileResult read = ReadWholeFile(*found, file.bytes, kMostFileBytes); !read)
            throw GameFolderError(read.error);
        file.shownName = PathToUtf8(*found);
        return true;
    }

    std::string Missing(const std::string& name) const override {
        std::string written = name;
        std::replace(written.begin(), written.end(), '\\', '/');
        return "cannot read " + PathToUtf8((folder_ / PathFromUtf8(written)).make_preferred()) +
               ": No such file or directory";
    }

private:
    fs::path folder_;
};

}  // namespace

std::optional<fs::path> FindInFolder(const fs::path& folder, const std::string& name) {
    std::error_code error;
    // The name as written, in one look-up: mods mostly write their files' names as they are.
    if (std::optional<fs::path> exact = AsWritten(folder, name); exact && fs::is_regular_file(*exact, error))
        return exact;
    const std::optional<fs::path> found = FindEntryInFolder(folder, name);
    return found && fs::is_regular_file(*found, error) ? found : std::nullopt;
}

FolderNeeds ReadGameFolder(GameFiles& files) { return FolderReader(files).Read(); }

FolderNeeds ReadGameFolder(const fs::path& folder) {
    // The causes in the words the file system's own messages use.
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    if (!fs::is_directory(status)) {
        const bool missing = status.type() == fs::file_type::not_found || status.type() == fs::file_type::none;
        throw GameFolderError("cannot read " + PathToUtf8(folder) + ": " + std::strerror(missing ? ENOENT : ENOTDIR));
    }
    DiskFiles files(folder);
    return ReadGameFolder(files);
}

double ProfileValueOf(const LimitRow& row, double need) {
    return row.outward == Outward::Larger ? std::max(need, row.stock) : std::min(need, row.stock);
}

}  // namespace quindle
