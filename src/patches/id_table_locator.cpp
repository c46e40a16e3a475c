#include "patches/id_table_locator.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <string>

#include "patches/map_limits.h"

namespace quindle {

namespace {

[[noreturn]] void RefuseUnlocated(const IdTable& table, const std::string& why) {
    throw Refusal(std::string("The map limits cannot be updated: the references to ") + table.name +
                  " were not located in this executable (" + why + "). Nothing was changed.");
}

std::uint32_t LittleEndianAt(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
           std::uint32_t{bytes[3]} << 24;
}

// The ID search code as the update writes it: its bytes stand in for whatever lies under them,
// so nothing it replaces is taken for a site and its own table operand is one. Only the few
// positions whose four bytes reach into it read through it.
class SearchCodeOverlay {
public:
    SearchCodeOverlay(const ExecutableImage& image, bool codeInPlace)
        : bytes_(image.ImageData()),
          code_(IdSearchCodeFor(image)),
          codeAt_(codeInPlace ? -1 : image.ToImageOffset(kIdSearchPatchAddress)) {}

    // The positions [begin, end) whose four bytes reach into the code (empty when it is in place).
    std::int64_t TouchedBegin() const { return codeAt_ < 0 ? 0 : codeAt_ - 3; }
    std::int64_t TouchedEnd() const { return codeAt_ < 0 ? 0 : codeAt_ + std::int64_t{kIdSearchPatch.size()}; }

    std::uint32_t UintAt(std::int64_t i) const {
        std::uint8_t four[4];
        for (std::int64_t k = 0; k < 4; ++k) four[k] = At(i + k);
        return LittleEndianAt(four);
    }

private:
    std::uint8_t At(std::int64_t i) const {
        if (codeAt_ >= 0 && i >= codeAt_ && i < TouchedEnd()) return code_[static_cast<std::size_t>(i - codeAt_)];
        return bytes_[static_cast<std::size_t>(i)];
    }

    const std::vector<std::uint8_t>& bytes_;
    std::array<std::uint8_t, kIdSearchPatch.size()> code_;
    std::int64_t codeAt_;
};

struct ByteRange {
    std::int64_t begin;
    std::int64_t end;
};

// The file bytes behind the two section windows, clipped to the file and merged where they overlap.
std::vector<ByteRange> WindowFileBytes(const ExecutableImage& image) {
    std::vector<ByteRange> ranges;
    for (const SectionWindow& w : {image.FirstWindow(), image.SecondWindow()}) {
        if (w.End <= w.Start) continue;
        const std::int64_t begin = std::max<std::int64_t>(std::int64_t{w.Start} - w.Delta, 0);
        const std::int64_t end = std::min<std::int64_t>(std::int64_t{w.End} - w.Delta, image.GetImageSize());
        if (end > begin) ranges.push_back({begin, end});
    }
    std::sort(ranges.begin(), ranges.end(), [](const ByteRange& a, const ByteRange& b) { return a.begin < b.begin; });
    std::vector<ByteRange> merged;
    for (const ByteRange& r : ranges) {
        if (!merged.empty() && r.begin <= merged.back().end) {
            merged.back().end = std::max(merged.back().end, r.end);
        } else {
            merged.push_back(r);
        }
    }
    return merged;
}

// Which group a distance from the lowest site value belongs to (-1 for none).
class GroupsByDistance {
public:
    GroupsByDistance(const IdTable& table, std::uint32_t lowest)
        : lowest_(lowest), groupOf_(static_cast<std::size_t>(table.groups.back().offset) + 1, -1) {
        for (std::size_t g = 0; g < table.groups.size(); ++g) {
            groupOf_[static_cast<std::size_t>(table.groups[g].offset)] = static_cast<std::int16_t>(g);
        }
    }

    // The group of a value, or -1: one subtraction and compare reject nearly every value.
    int GroupOf(std::uint32_t value) const {
        const std::uint32_t distance = value - lowest_;
        return distance < groupOf_.size() ? groupOf_[distance] : -1;
    }

    // The byte (0 to 3, of the little-endian value) that every value of a site shares, if any:
    // only the positions holding it can be sites. The highest byte that is not 0 is chosen,
    // since zeros fill so much of an executable; -1 when no byte is shared or all are 0.
    int SharedByte() const {
        const std::uint32_t last = lowest_ + static_cast<std::uint32_t>(groupOf_.size() - 1);
        if (last < lowest_) return -1;  // the values wrap
        for (int byte = 3; byte >= 0; --byte) {
            const int shift = 8 * byte;
            if ((lowest_ >> shift) != (last >> shift)) return -1;  // this byte and those below it vary
            if (((lowest_ >> shift) & 0xFF) != 0) return byte;
        }
        return -1;
    }

    std::uint8_t ByteValue(int byte) const { return static_cast<std::uint8_t>(lowest_ >> (8 * byte)); }

private:
    std::uint32_t lowest_;
    std::vector<std::int16_t> groupOf_;
};

// Every position i in [begin, end) whose four bytes (all inside the buffer) hold a site's value,
// in ascending order, handed to `onSite(i, group)`. When the values share a byte, memchr jumps
// from one position holding it to the next; otherwise every position is tried.
template <typename OnSite>
void ScanPlainBytes(const std::vector<std::uint8_t>& bytes, ByteRange range, const GroupsByDistance& groups,
                    OnSite onSite) {
    if (range.end - range.begin < 4) return;
    const std::uint8_t* data = bytes.data();
    const auto last = static_cast<std::size_t>(range.end - 4);  // the last position whose value fits
    const auto check = [&](std::size_t i) {
        const int group = groups.GroupOf(LittleEndianAt(data + i));
        if (group >= 0) onSite(static_cast<std::int32_t>(i), group);
    };
    const int shared = groups.SharedByte();
    if (shared < 0) {
        for (auto i = static_cast<std::size_t>(range.begin); i <= last; ++i) check(i);
        return;
    }
    const std::uint8_t value = groups.ByteValue(shared);
    const std::uint8_t* at = data + range.begin + shared;
    const std::uint8_t* const end = data + last + shared + 1;
    while (at < end) {
        const void* found = std::memchr(at, value, static_cast<std::size_t>(end - at));
        if (!found) return;
        const auto* hit = static_cast<const std::uint8_t*>(found);
        check(static_cast<std::size_t>(hit - data - shared));
        at = hit + 1;
    }
}

std::int32_t FindGroup(const IdTable& table, std::int32_t offset) {
    for (std::size_t g = 0; g < table.groups.size(); ++g) {
        if (table.groups[g].offset == offset) return static_cast<std::int32_t>(g);
    }
    throw std::logic_error("telling row of an unknown group");
}

void CheckLocated(const ExecutableImage& image, const IdTable& table, const LocatedTable& located) {
    for (std::size_t g = 0; g < table.groups.size(); ++g) {
        const auto found = located.groups[g].size();
        if (found != static_cast<std::size_t>(table.groups[g].sites)) {
            RefuseUnlocated(table, std::to_string(found) + " references to offset " +
                                       std::to_string(table.groups[g].offset) + " where " +
                                       std::to_string(table.groups[g].sites) + " were expected");
        }
    }
    for (const TellingRow& row : table.tellingRows) {
        const auto& sites = located.groups[static_cast<std::size_t>(FindGroup(table, row.groupOffset))];
        if (!std::binary_search(sites.begin(), sites.end(), image.ToImageOffset(row.site))) {
            RefuseUnlocated(table, HexText(row.site) + " does not refer to offset " + std::to_string(row.groupOffset));
        }
    }
}

bool InSearchCode(std::int32_t site) {
    return site >= kIdSearchPatchAddress && site < kIdSearchPatchAddress + std::int32_t{kIdSearchPatch.size()};
}

void InsertSorted(std::vector<std::int32_t>& sites, std::int32_t offset) {
    sites.insert(std::lower_bound(sites.begin(), sites.end(), offset), offset);
}

// The search code we install refers to the stock table address itself, without the 8 that the
// game's own sites may add; its operand is a site all the same.
void AddSearchCodeOperands(const ExecutableImage& image, const IdTable& table, LocatedTable& located) {
    if (located.shift == 0) return;
    for (const TellingRow& row : table.tellingRows) {
        if (!InSearchCode(row.site)) continue;
        InsertSorted(located.groups[static_cast<std::size_t>(FindGroup(table, row.groupOffset))],
                     image.ToImageOffset(row.site));
    }
}

// Where the table is and whether the stock sites add 8, from what the first telling site holds.
void ReadBase(const ExecutableImage& image, const IdTable& table, const SearchCodeOverlay& overlay, bool alreadyPatched,
              LocatedTable& located) {
    const std::int32_t firstSite = table.tellingRows.front().site;
    const std::int32_t first = image.ToImageOffset(firstSite);
    if (std::int64_t{first} + 4 > image.GetImageSize()) throw InvalidOffsetAbort(firstSite);
    const auto held = static_cast<std::int32_t>(overlay.UintAt(first));
    if (alreadyPatched) {
        located.base = held;
        return;
    }
    located.base = table.oldBase;
    if (held != table.oldBase && held != table.oldBase + 8) {
        RefuseUnlocated(table, HexText(static_cast<std::uint32_t>(firstSite)) + " holds " +
                                   HexText(static_cast<std::uint32_t>(held)) + ", not " + HexText(table.oldBase) +
                                   " or " + HexText(table.oldBase + 8));
    }
    located.shift = held - table.oldBase;
}

}  // namespace

LocatedTable LocateIdTable(const ExecutableImage& image, const IdTable& table, bool alreadyPatched) {
    const SearchCodeOverlay overlay(image, alreadyPatched);
    LocatedTable located;
    located.groups.resize(table.groups.size());
    ReadBase(image, table, overlay, alreadyPatched, located);

    const GroupsByDistance groups(table,
                                  static_cast<std::uint32_t>(located.base) + static_cast<std::uint32_t>(located.shift));
    const auto add = [&](std::int32_t i, int group) { located.groups[static_cast<std::size_t>(group)].push_back(i); };
    // One pass over the plain bytes, around the positions that read the search code; those few
    // are read through it afterwards and put in their place.
    const std::int64_t touchedBegin = overlay.TouchedBegin();
    const std::int64_t touchedEnd = overlay.TouchedEnd();
    for (const ByteRange& r : WindowFileBytes(image)) {
        if (touchedEnd <= r.begin || touchedBegin >= r.end) {
            ScanPlainBytes(image.ImageData(), r, groups, add);
            continue;
        }
        // A range's positions end 4 bytes before its end; the parts keep that end so the
        // positions before the code read their 4 bytes as the whole range would.
        ScanPlainBytes(image.ImageData(), {r.begin, std::min(r.end, touchedBegin + 3)}, groups, add);
        ScanPlainBytes(image.ImageData(), {std::max(r.begin, touchedEnd), r.end}, groups, add);
        for (std::int64_t i = std::max(r.begin, touchedBegin); i < std::min(r.end - 3, touchedEnd); ++i) {
            const int group = groups.GroupOf(overlay.UintAt(i));
            if (group >= 0) InsertSorted(located.groups[static_cast<std::size_t>(group)], static_cast<std::int32_t>(i));
        }
    }
    AddSearchCodeOperands(image, table, located);
    CheckLocated(image, table, located);
    return located;
}

}  // namespace quindle
