#include "core/game_folder.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <exception>
#include <system_error>
#include <unordered_map>

#include "core/entry_fields.h"
#include "core/file_io.h"
#include "core/helper_threads.h"
#include "core/name_set.h"
#include "core/path_text.h"

namespace quindle {

namespace {

namespace fs = std::filesystem;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (IsBlank(text.front()) || text.front() == '\r')) text.remove_prefix(1);
    while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// The lines of a text file, LF or CR LF, each handed over with its number (from 1).
template <typename OnLine>
void ForEachLine(const std::vector<std::uint8_t>& bytes, OnLine onLine) {
    const char* data = reinterpret_cast<const char*>(bytes.data());
    std::size_t begin = 0;
    int number = 0;
    while (begin < bytes.size()) {
        const void* found = std::memchr(data + begin, '\n', bytes.size() - begin);
        const std::size_t end = found ? static_cast<std::size_t>(static_cast<const char*>(found) - data) : bytes.size();
        std::string_view line(data + begin, end - begin);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        onLine(line, ++number);
        begin = end + 1;
    }
}

// The words of a load-list line, separated by blanks.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (IsBlank(line[i]) || line[i] == '\r')) ++i;
        const std::size_t start = i;
        while (i < line.size() && !IsBlank(line[i]) && line[i] != '\r') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// A name as the user's messages show it: printable ASCII kept, any other byte as \xNN.
std::string Shown(std::string_view text) {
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

enum class Section { None, Objs, Tobj, Weap, Hier, Cars, Peds, TwoDfx, Inst, Other };

Section SectionNamed(std::string_view name) {
    static constexpr std::pair<std::string_view, Section> kSections[] = {
        {"objs", Section::Objs}, {"tobj", Section::Tobj}, {"weap", Section::Weap}, {"hier", Section::Hier},
        {"cars", Section::Cars}, {"peds", Section::Peds}, {"2dfx", Section::TwoDfx}, {"inst", Section::Inst},
    };
    for (const auto& [text, section] : kSections) {
        if (SameName(name, text)) return section;
    }
    return Section::Other;
}

bool HasModelName(Section s) { return s != Section::TwoDfx && s != Section::Inst && s != Section::Other && s != Section::None; }

// A section header is a line holding one word only: a known section's name or any other word.
bool IsSectionHeader(std::string_view line) {
    const std::string_view t = Trimmed(line);
    return !t.empty() && std::none_of(t.begin(), t.end(), [](char c) { return IsBlank(c) || c == ',' || c == '#'; });
}

// Whether two names hold the same bytes; names of 8 to 16 bytes (most) compared as two
// overlapping words, without a library call.
[[gnu::always_inline]] inline bool SameBytes(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    if (a.size() < 8 || a.size() > 16) return a == b;
    std::uint64_t a0 = 0, a1 = 0, b0 = 0, b1 = 0;
    std::memcpy(&a0, a.data(), 8);
    std::memcpy(&b0, b.data(), 8);
    std::memcpy(&a1, a.data() + a.size() - 8, 8);
    std::memcpy(&b1, b.data() + b.size() - 8, 8);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}

enum class PlacedKind : std::uint8_t { Undefined, Static, Dynamic };

// What a placed ID is, by the last definition of its model: a table for the IDs a game uses,
// a map for any others.
class PlacedKinds {
public:
    void Define(std::int32_t id, bool dynamic) {
        const PlacedKind kind = dynamic ? PlacedKind::Dynamic : PlacedKind::Static;
        if (id >= 0 && id < kTable) {
            // Grown by halves at least (IDs mostly come in rising order, one more each time), never
            // past the table's IDs: the others are looked up in the map.
            const auto index = static_cast<std::size_t>(id);
            const std::size_t grown = std::min<std::size_t>(kTable, table_.size() + table_.size() / 2);
            if (table_.size() <= index) table_.resize(std::max(index + 1, grown), PlacedKind::Undefined);
            table_[index] = kind;
        } else {
            others_[id] = kind;
        }
    }
    PlacedKind Of(std::int32_t id) const {
        if (id >= 0 && static_cast<std::size_t>(id) < table_.size()) return table_[static_cast<std::size_t>(id)];
        const auto it = others_.find(id);
        return it == others_.end() ? PlacedKind::Undefined : it->second;
    }

private:
    static constexpr std::int32_t kTable = 1 << 20;
    std::vector<PlacedKind> table_;
    std::unordered_map<std::int32_t, PlacedKind> others_;
};

[[noreturn, gnu::noinline, gnu::cold]] void Fail(const GameFile& file, int line, const std::string& why) {
    throw GameFolderError(file.shownName + ": line " + std::to_string(line) + ": " + why);
}

// The messages of a field that is no number, built only when one is met.
[[noreturn, gnu::noinline, gnu::cold]] void FailField(const GameFile& file, int line, const char* what, std::string_view field,
                                                      const char* isNot) {
    Fail(file, line, std::string(what) + " " + Shown(field) + " is not " + isNot);
}

[[gnu::always_inline]] inline std::int32_t IdOf(const GameFile& file, int line, const EntryFields& fields, std::size_t i) {
    std::int32_t id = 0;
    if (!fields.ReadInteger(i, id)) [[unlikely]] FailField(file, line, "the ID", fields[i], "an integer");
    return id;
}

[[gnu::always_inline]] inline double NumberOf(const GameFile& file, int line, const EntryFields& fields, std::size_t i) {
    double value = 0;
    if (!fields.ReadNumber(i, value)) [[unlikely]] FailField(file, line, "the position", fields[i], "a number");
    return value;
}

// The file `name` read into `file`; a file the load list names must be there.
void Require(GameFiles& files, const std::string& name, GameFile& file) {
    if (!files.Find(name, file)) throw GameFolderError(files.Missing(name));
}

// Every entry of the sections of `file`, with its line: its first kKeep fields kept. `entries`
// holds the file's maps meanwhile.
template <Instructions kSet, std::size_t kKeep, typename OnEntry>
[[gnu::always_inline]] inline void ForEachEntry(EntryText& entries, const GameFile& file, OnEntry onEntry) {
    entries.Read(std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()), kSet);
    const std::string_view text = entries.text();
    Section section = Section::None;
    int number = 0;
    for (std::size_t begin = 0, end = 0; begin < text.size(); begin = end + 1) {
        const EntryText::Line line = entries.LineAt(begin);
        end = line.end;
        ++number;
        // Nearly every line of a section is an entry that starts with its ID: it can be
        // neither `end` nor blank, and goes straight to its fields.
        if (section != Section::None && section != Section::Other && entry_detail::IsDigit(text[begin])) {
            onEntry(section, entries.Split<kSet, kKeep>(begin, line.stop), number);
            continue;
        }
        const std::string_view t = Trimmed(text.substr(begin, end - begin));
        if (section == Section::None) {
            if (IsSectionHeader(t)) section = SectionNamed(t);
            continue;
        }
        if (SameName(t, "end")) {
            section = Section::None;
            continue;
        }
        if (section == Section::Other) continue;
        const EntryFields fields = entries.Split<kSet, kKeep>(begin, line.stop);
        if (!fields.empty()) onEntry(section, fields, number);
    }
}

// What one IPL file places, and the extent of its placements. An IPL file needs the definitions
// only to tell each placed ID's kind, so it is read apart from them: a file read before the
// definitions are all read keeps its placed IDs in order, to be told apart at its turn; a file
// read after them tells them apart at once. Warnings and undefined IDs keep the number of
// placements before them, so that they are reported in the file's order.
struct Placements {
    std::size_t count = 0;
    std::vector<std::int32_t> ids;  // kept only while the definitions were still being read
    double statics = 0, dynamics = 0;
    std::vector<std::pair<std::size_t, std::int32_t>> undefined;  // each such ID's first placement in the file
    std::vector<std::pair<std::size_t, std::string>> warnings;
    std::array<double, 2> low{HUGE_VAL, HUGE_VAL}, high{-HUGE_VAL, -HUGE_VAL};
    std::exception_ptr error;  // why the file could not be read, if it could not
};

// The placement `at` of the file (placements before it) of `id`, told apart by the definitions.
[[gnu::always_inline]] inline void TellApart(const PlacedKinds& kinds, std::int32_t id, std::size_t at, Placements& placed, std::set<std::int32_t>& seen) {
    switch (kinds.Of(id)) {
        case PlacedKind::Undefined:  // counted as static, as the game places it
            if (seen.insert(id).second) placed.undefined.emplace_back(at, id);
            ++placed.statics;
            break;
        case PlacedKind::Static: ++placed.statics; break;
        case PlacedKind::Dynamic: ++placed.dynamics; break;
    }
}

// The placements of `file` into `placed`, on the path `kSet`; told apart at once when `kinds`
// holds all the definitions.
template <Instructions kSet>
[[gnu::always_inline]] inline void PlaceEntries(const GameFile& file, EntryText& entries, const PlacedKinds* kinds, Placements& placed) {
    std::set<std::int32_t> seen;
    // The ID, and x and y after an optional interior number.
    ForEachEntry<kSet, 5>(entries, file, [&](Section section, const EntryFields& fields, int line) __attribute__((always_inline)) {
        if (section != Section::Inst) return;
        if (fields.size() != 12 && fields.size() != 13) {
            placed.warnings.emplace_back(placed.count, file.shownName + ": line " + std::to_string(line) + ": an inst entry of " +
                                                           std::to_string(fields.size()) + " fields read past");
            return;
        }
        const std::int32_t id = IdOf(file, line, fields, 0);
        const std::size_t xAt = fields.size() == 13 ? 3 : 2;
        const double x = NumberOf(file, line, fields, xAt);
        const double y = NumberOf(file, line, fields, xAt + 1);
        if (kinds) {
            TellApart(*kinds, id, placed.count, placed, seen);
        } else {
            placed.ids.push_back(id);
        }
        ++placed.count;
        placed.low = {std::min(placed.low[0], x), std::min(placed.low[1], y)};
        placed.high = {std::max(placed.high[0], x), std::max(placed.high[1], y)};
    });
}

void PlaceEntriesBaseline(const GameFile& file, EntryText& entries, const PlacedKinds* kinds, Placements& placed) {
    PlaceEntries<Instructions::Baseline>(file, entries, kinds, placed);
}

[[QUINDLE_WIDE_TARGET]] void PlaceEntriesWide(const GameFile& file, EntryText& entries, const PlacedKinds* kinds, Placements& placed) {
    PlaceEntries<Instructions::Wide>(file, entries, kinds, placed);
}

// The file's placements; told apart at once when `kinds` holds all the definitions.
Placements ReadPlacements(GameFiles& files, const std::string& name, GameFile& file, EntryText& entries, const PlacedKinds* kinds) {
    Placements placed;
    Require(files, name, file);
    if (ProcessorInstructions() == Instructions::Wide) {
        PlaceEntriesWide(file, entries, kinds, placed);
    } else {
        PlaceEntriesBaseline(file, entries, kinds, placed);
    }
    return placed;
}

// What a thread reads a folder's files with: a file's bytes and its entries' maps; and, for the
// thread that reads the definitions, the folder's name sets (emptied at each reading's start).
struct ReadBuffers {
    GameFile file;
    EntryText entries;
    NameSet dynamic, txds;
};

// The buffers of readings that ended, kept for the next (the window reads the folder at each
// open): buffers taken afresh are mapped and zeroed page by page again, each time, some 50 pages
// per reading, and the name sets' blocks as many again. Buffers grown past kMostKeptBytes or
// kMostKeptNames (a mod's huge file, a folder of far more names than a game's) are let go.
class KeptBuffers {
public:
    // The largest kept: the first to take is the reading's own thread, which reads the most
    // (its buffers are not grown again and again, freed and mapped anew).
    static std::unique_ptr<ReadBuffers> Take() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            std::unique_ptr<ReadBuffers>* largest = nullptr;
            for (std::unique_ptr<ReadBuffers>& kept : kept_) {
                if (kept && (!largest || kept->file.bytes.capacity() > (*largest)->file.bytes.capacity())) largest = &kept;
            }
            if (largest) return std::move(*largest);
        }
        return std::make_unique<ReadBuffers>();
    }

    // Never throws: room for a fixed number, the rest let go.
    static void Keep(std::unique_ptr<ReadBuffers> buffers) {
        if (buffers->file.bytes.capacity() > kMostKeptBytes || buffers->txds.size() > kMostKeptNames ||
            buffers->dynamic.size() > kMostKeptNames) {
            return;
        }
        const std::lock_guard<std::mutex> lock(mutex_);
        for (std::unique_ptr<ReadBuffers>& kept : kept_) {
            if (!kept) {
                kept = std::move(buffers);
                return;
            }
        }
    }

private:
    static constexpr std::size_t kMostKeptBytes = std::size_t{8} << 20;
    static constexpr std::size_t kMostKeptNames = std::size_t{1} << 16;  // a game has some 6,300 TXD names
    static inline std::mutex mutex_;
    static inline std::array<std::unique_ptr<ReadBuffers>, 16> kept_;
};

// Buffers taken for as long as a thread reads.
class BorrowedBuffers {
public:
    BorrowedBuffers() : buffers_(KeptBuffers::Take()) {}
    ~BorrowedBuffers() { KeptBuffers::Keep(std::move(buffers_)); }
    BorrowedBuffers(const BorrowedBuffers&) = delete;
    BorrowedBuffers& operator=(const BorrowedBuffers&) = delete;

    GameFile& file() { return buffers_->file; }
    EntryText& entries() { return buffers_->entries; }
    NameSet& dynamic() { return buffers_->dynamic; }
    NameSet& txds() { return buffers_->txds; }

private:
    std::unique_ptr<ReadBuffers> buffers_;
};

// The IPL files read on the processor's other cores (by threads kept for the next reading)
// while the caller reads the definitions; the caller takes the files left when it is done with
// those. Each file's result or error is kept in its place, so that what is reported is what
// reading them in turn reports.
class PlacementReading final : public SharedWork {
public:
    PlacementReading(GameFiles& files, const std::vector<std::string>& names)
        : files_(files), names_(names), results_(names.size()) {
        const std::size_t cores = HelperThreads::Cores();
        HelperThreads::Share(*this, std::min<std::size_t>(names.size(), cores > 1 ? cores - 1 : 0));
    }

    // A reading that ends early (a definition could not be read) stops the helpers.
    ~PlacementReading() {
        stopped_ = true;
        WaitForHelpers();
    }

    // From now on each file's placements are told apart as it is read.
    void DefinitionsRead(const PlacedKinds& kinds) {
        kinds_ = &kinds;
        told_.store(true, std::memory_order_release);
    }

    // The caller's share, read with its own buffers.
    std::vector<Placements> Finish(GameFile& file, EntryText& entries) {
        TakeFiles(file, entries);
        WaitForHelpers();
        return std::move(results_);
    }

    void Help() noexcept override {
        try {
            BorrowedBuffers buffers;
            TakeFiles(buffers.file(), buffers.entries());
        } catch (...) {
            // no memory for buffers: the caller reads the files left
        }
    }

private:
    void TakeFiles(GameFile& file, EntryText& entries) {
        for (std::size_t i = next_++; i < names_.size() && !stopped_; i = next_++) {
            try {
                const PlacedKinds* kinds = told_.load(std::memory_order_acquire) ? kinds_ : nullptr;
                results_[i] = ReadPlacements(files_, names_[i], file, entries, kinds);
            } catch (...) {
                results_[i].error = std::current_exception();
            }
        }
    }

    GameFiles& files_;
    const std::vector<std::string>& names_;
    std::vector<Placements> results_;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> stopped_{false};
    const PlacedKinds* kinds_ = nullptr;  // set before told_
    std::atomic<bool> told_{false};
};

// Names inserted into a set a step late (NameSet::Prepare): each when the next is met, the last
// at Finish, so that each one's slot is fetched from memory meanwhile. The names must stay
// where they are until then (in the file being read).
class InsertedAStepLate {
public:
    explicit InsertedAStepLate(NameSet& set) : set_(set) {}

    void Insert(std::string_view name) {
        Finish();
        held_ = set_.Prepare(name);
        holding_ = true;
    }
    void Finish() {
        if (holding_) set_.Insert(held_);
        holding_ = false;
    }
    // The name given last (none yet: empty).
    std::string_view last() const { return held_.name; }

private:
    NameSet& set_;
    NameSet::Prepared held_;
    bool holding_ = false;
};

class FolderReader {
public:
    explicit FolderReader(GameFiles& files) : files_(files) {
        // Kept from the reading before: only their room is this reading's.
        dynamic_.Clear();
        txds_.Clear();
    }

    FolderNeeds Read() {
        archives_.push_back("models/gta3.img");
        ReadLoadList("data/default.dat", false);
        ReadLoadList("data/gta_vc.dat", true);
        ReadObjectDat();
        PlacementReading placements(files_, ipls_);
        for (const std::string& ide : ides_) ReadIde(ide);
        placements.DefinitionsRead(kinds_);
        for (const std::string& archive : archives_) ReadArchiveDirectory(archive);
        for (Placements& placed : placements.Finish(file_, entries_)) Place(placed);
        return Needs();
    }

private:
    void ReadLoadList(const std::string& name, bool required) {
        if (!files_.Find(name, file_)) {
            if (required) throw GameFolderError(files_.Missing(name));
            warnings_.push_back(name + " is missing: read as empty");
            return;
        }
        ForEachLine(file_.bytes, [&](std::string_view line, int) {
            const std::vector<std::string_view> words = Words(line);
            if (words.empty() || words.front().front() == '#') return;
            const std::string keyword = Lowered(words.front());
            const std::string argument = words.size() > 1 ? std::string(words[1]) : std::string();
            if (keyword == "ide") {
                ides_.push_back(argument);
            } else if (keyword == "ipl") {
                ipls_.push_back(argument);
            } else if (keyword == "texdiction") {
                std::string stem = Lowered(argument);
                std::replace(stem.begin(), stem.end(), '\\', '/');
                stem = stem.substr(stem.rfind('/') == std::string::npos ? 0 : stem.rfind('/') + 1);
                if (const auto dot = stem.rfind('.'); dot != std::string::npos) stem.resize(dot);
                txds_.Insert(stem);
            } else if (keyword == "cdimage") {
                archives_.push_back(argument);
            } else if (keyword != "colfile" && keyword != "modelfile" && keyword != "hierfile" && keyword != "splash" &&
                       keyword != "mapzone") {
                warnings_.push_back(name + ": unknown keyword " + Shown(words.front()) + " read past");
            }
        });
    }

    void ReadObjectDat() {
        if (!files_.Find("data/object.dat", file_)) {
            warnings_.push_back("data/object.dat is missing: read as empty");
            return;
        }
        bool ended = false;
        ForEachLine(file_.bytes, [&](std::string_view line, int) {
            const std::string_view t = Trimmed(line);
            if (ended || t.empty() || t.front() == ';' || t.front() == '#') return;
            if (t.front() == '*') {
                ended = true;
                return;
            }
            const auto end = t.find_first_of(", \t");
            dynamic_.Insert(t.substr(0, end));
        });
    }

    void ReadIde(const std::string& name) {
        Require(files_, name, file_);
        ++counts_.ideFiles;
        if (ProcessorInstructions() == Instructions::Wide) {
            DefineEntriesWide();
        } else {
            DefineEntriesBaseline();
        }
    }

    // The definitions of the IDE file in `file_`, on the path `kSet`: the ID, the model name and
    // the TXD name. Definitions in a row mostly share their TXD: the same name again needs no
    // look-up; a new one is inserted a step late.
    template <Instructions kSet>
    [[gnu::always_inline]] void DefineEntries() {
        const GameFile& file = file_;
        InsertedAStepLate txds(txds_);
        ForEachEntry<kSet, 3>(entries_, file, [&](Section section, const EntryFields& fields, int line) __attribute__((always_inline)) {
            if (section == Section::Inst) return;
            const std::int32_t id = IdOf(file, line, fields, 0);
            if (section == Section::Objs) ++objs_;
            if (section == Section::Tobj) ++tobj_;
            if (section == Section::TwoDfx) ++twoDfx_;
            if (!HasModelName(section)) return;
            highestId_ = std::max<std::int64_t>(highestId_, id);
            if (fields.size() > 1) kinds_.Define(id, dynamic_.Contains(fields[1]));
            if (fields.size() > 2 && !SameBytes(fields[2], txds.last())) txds.Insert(fields[2]);
        });
        txds.Finish();
    }
    void DefineEntriesBaseline() { DefineEntries<Instructions::Baseline>(); }
    [[QUINDLE_WIDE_TARGET]] void DefineEntriesWide() { DefineEntries<Instructions::Wide>(); }

    // One IPL file's placements, in their turn after the files before it.
    void Place(Placements& placed) {
        if (placed.error) std::rethrow_exception(placed.error);
        std::set<std::int32_t> seen;
        for (std::size_t at = 0; at < placed.ids.size(); ++at) TellApart(kinds_, placed.ids[at], at, placed, seen);
        ++counts_.iplFiles;
        counts_.inst += static_cast<int>(placed.count);
        static_ += placed.statics;
        dynamic_count_ += placed.dynamics;
        low_ = {std::min(low_[0], placed.low[0]), std::min(low_[1], placed.low[1])};
        high_ = {std::max(high_[0], placed.high[0]), std::max(high_[1], placed.high[1])};
        // A warning comes before the placement it precedes; an undefined ID is named once, at its
        // first placement in the folder.
        auto warning = placed.warnings.begin();
        for (const auto& [at, id] : placed.undefined) {
            for (; warning != placed.warnings.end() && warning->first <= at; ++warning) warnings_.push_back(warning->second);
            if (undefined_.insert(id).second) warnings_.push_back("ID " + std::to_string(id) + " is placed but defined nowhere");
        }
        for (; warning != placed.warnings.end(); ++warning) warnings_.push_back(warning->second);
    }

    void ReadArchiveDirectory(const std::string& archive) {
        std::string dir = archive;
        std::replace(dir.begin(), dir.end(), '\\', '/');
        const auto slash = dir.rfind('/');
        const auto dot = dir.rfind('.');
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) dir.resize(dot);
        dir += ".dir";
        Require(files_, dir, file_);
        const GameFile& file = file_;
        ++counts_.archives;
        const std::vector<std::uint8_t>& bytes = file.bytes;
        constexpr std::size_t kEntry = 32;
        constexpr std::size_t kName = 24;
        if (bytes.size() % kEntry != 0) {
            throw GameFolderError(file.shownName + ": the directory ends in a truncated entry (" +
                                  std::to_string(bytes.size()) + " bytes is no whole number of 32-byte entries)");
        }
        InsertedAStepLate txds(txds_);
        for (std::size_t at = 0; at < bytes.size(); at += kEntry) {
            const char* name = reinterpret_cast<const char*>(bytes.data() + at + 8);
            const std::string_view entry(name, static_cast<std::size_t>(std::find(name, name + kName, '\0') - name));
            if (entry.size() > 4 && SameName(entry.substr(entry.size() - 4), ".txd")) txds.Insert(entry.substr(0, entry.size() - 4));
        }
        txds.Finish();
    }

    static double OnHundredsOutside(double value, bool up) {
        return 100 * (up ? std::ceil((value + 100) / 100) : std::floor((value - 100) / 100));
    }

    FolderNeeds Needs() const {
        FolderNeeds result;
        const auto put = [&](const char* object, const char* key, double value) {
            for (const LimitRow& row : kLimitTable) {
                if (row.object && std::string_view(row.object) == object && std::string_view(row.key) == key) {
                    result.needs[IndexOf(row)] = value;
                }
            }
        };
        put("map", "ide", objs_);
        put("map", "tobj", tobj_);
        put("map", "2dfx", twoDfx_);
        put("map", "ids", highestId_ < 0 ? 0.0 : static_cast<double>(highestId_) + 1);
        put("map", "txds", static_cast<double>(txds_.size()));
        put("ipl", "static", static_);
        put("ipl", "dynamic", dynamic_count_);
        if (counts_.inst > 0) {
            put("bounds", "west", OnHundredsOutside(low_[0], false));
            put("bounds", "east", OnHundredsOutside(high_[0], true));
            put("bounds", "south", OnHundredsOutside(low_[1], false));
            put("bounds", "north", OnHundredsOutside(high_[1], true));
        }
        result.counts = counts_;
        result.warnings = warnings_;
        return result;
    }

    GameFiles& files_;
    std::vector<std::string> ides_, ipls_, archives_, warnings_;
    BorrowedBuffers buffers_;
    GameFile& file_ = buffers_.file();          // the file being read, its buffer used again for the next
    EntryText& entries_ = buffers_.entries();  // the maps of the file being read
    NameSet& dynamic_ = buffers_.dynamic();
    NameSet& txds_ = buffers_.txds();
    PlacedKinds kinds_;
    std::set<std::int32_t> undefined_;
    FolderCounts counts_;
    std::int64_t highestId_ = -1;
    double objs_ = 0, tobj_ = 0, twoDfx_ = 0, static_ = 0, dynamic_count_ = 0;
    std::array<double, 2> low_{HUGE_VAL, HUGE_VAL}, high_{-HUGE_VAL, -HUGE_VAL};
};

}  // namespace

namespace {

// `name` under `folder` as written, `\` read as `/`; nullopt for a rooted name (which the part
// by part search reads under the folder too).
std::optional<fs::path> AsWritten(const fs::path& folder, const std::string& name) {
    std::string written = name;
    std::replace(written.begin(), written.end(), '\\', '/');
    const fs::path relative = PathFromUtf8(written);
    if (relative.has_root_path()) return std::nullopt;
    return folder / relative;
}

}  // namespace

std::optional<fs::path> FindInFolder(const fs::path& folder, const std::string& name) {
    std::error_code error;
    // The name as written, in one look-up: mods mostly write their files' names as they are.
    if (std::optional<fs::path> exact = AsWritten(folder, name); exact && fs::is_regular_file(*exact, error)) return exact;
    // Otherwise part by part, each in any letter case.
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
        if (fs::exists(exact, error)) {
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
    return fs::is_regular_file(at, error) ? std::optional<fs::path>(at) : std::nullopt;
}

namespace {

// The files of a folder on disk.
class DiskFiles : public GameFiles {
public:
    explicit DiskFiles(fs::path folder) : folder_(std::move(folder)) {}

    bool Find(const std::string& name, GameFile& file) override {
        // Mostly the name is written as the folder holds it: read straight away, searched for in
        // any letter case only when that fails (which reports why a file found cannot be read).
        if (const std::optional<fs::path> written = AsWritten(folder_, name); written && ReadWholeFile(*written, file.bytes)) {
            file.shownName = PathToUtf8(*written);
            return true;
        }
        const auto found = FindInFolder(folder_, name);
        if (!found) return false;
        if (const FileResult read = ReadWholeFile(*found, file.bytes); !read) throw GameFolderError(read.error);
        file.shownName = PathToUtf8(*found);
        return true;
    }

    std::string Missing(const std::string& name) const override {
        return "cannot read " + PathToUtf8(folder_ / PathFromUtf8(name)) + ": No such file or directory";
    }

private:
    fs::path folder_;
};

}  // namespace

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
