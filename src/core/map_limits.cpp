/*
 * Reads the map limits of an executable and raises them by moving the game's tables to new memory
 * at the image's end. An update checks the five counts, then works on a transaction's copy: it
 * moves the object pools, installs the ID search code, rewrites the counts, and moves the two ID
 * tables. Pool references sit at listed sites, while those to the ID tables are searched for in
 * the untouched image and must match the expected numbers. Each table takes the current image end
 * as its base, so every growth must follow the writing of the addresses that depend on it.
 */
#include "core/map_limits.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "core/anchor_reads.h"
#include "core/limits.h"
#include "core/section_table.h"
#include "text/text.h"

namespace quindle {

// All three counts sit near one anchor, so it is searched for once. A count that cannot be read
// comes back empty, which AlreadyPatched turns into a refusal.
ObjectLimits ReadObjectLimits(const ExecutableImage& image) {
    const std::int32_t anchor = image.FindAnchor(kObjectCountAnchor);
    return {ReadIntNearAnchor(image, anchor, kIdeCountAt), ReadIntNearAnchor(image, anchor, kTobjCountAt),
            ReadIntNearAnchor(image, anchor, kTwoDfxCountAt)};
}

IdLimits ReadIdLimits(const ExecutableImage& image) {
    return {ReadIntNearAnchor(image, image.FindAnchor(kIdCountAnchor), kIdCountAt),
            ReadIntNearAnchor(image, image.FindAnchor(kTxdCountAnchor), kTxdCountAt)};
}

}  // namespace quindle

// ---- Validation ---------------------------------------------------------------------------

namespace quindle {

namespace {

// Index for index the same order as InFieldOrder below; changing one without the other would check
// a count against another limit's range.
constexpr std::array<Range<std::int32_t>, 5> kMapLimitRanges{kIdeRange, kTobjRange, kTwoDfxRange, kIdRange,
                                                             kTxdRange};

std::array<std::int32_t, 5> InFieldOrder(const MapLimitValues& v) { return {v.ide, v.tobj, v.twoDfx, v.id, v.txd}; }

}  // namespace

MapLimitValues ToCheckedMapLimits(const std::array<std::string_view, 5>& texts) {
    std::array<std::int32_t, 5> v{};
    for (std::size_t i = 0; i < texts.size(); ++i) v[i] = ToCheckedInt(texts[i], kMapLimitRanges[i]);
    return {v[0], v[1], v[2], v[3], v[4]};
}

// For counts that arrive as numbers. It throws the same EConvertError as a rejected text, which
// PatchMapLimits turns into std::out_of_range.
void CheckMapLimitRanges(const MapLimitValues& values) {
    const auto v = InFieldOrder(values);
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (!kMapLimitRanges[i].Contains(v[i])) throw EConvertError();
    }
}

// Only the conversion stands inside the try block: a refusal or an abort from the update itself is
// not reported as a bad text.
bool ApplyMapLimits(ExecutableImage& image, const std::array<std::string_view, 5>& texts) {
    MapLimitValues v{};
    try {
        v = ToCheckedMapLimits(texts);
    } catch (const EConvertError&) {
        return false;
    }
    PatchMapLimits(image, v.ide, v.tobj, v.twoDfx, v.id, v.txd);
    return true;
}

}  // namespace quindle

// ---- Locating the ID tables' address sites ------------------------------------------------

namespace quindle {

namespace {

// A negative value prints with all 64 bits, so callers cast 32-bit values to unsigned first: -1
// then gives 0xFFFFFFFF instead of sixteen F digits. The longest text takes 19 characters with its
// terminator.
std::string Hex(std::int64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

[[noreturn]] void RefuseUnlocated(const IdTable& table, const std::string& why) {
    throw Refusal(std::string("The map limits cannot be updated: the references to ") + table.name +
                  " were not located in this executable (" + why + "). Nothing was changed.");
}

// The image's bytes as they read once the ID search code is written: its bytes stand in for
// whatever lies under it, so nothing it replaces is taken for a site and its own table
// operand is one.
class ViewWithSearchCode {
public:
    // With the code already in place the image's own bytes are right, and -1 turns the
    // substitution off. The view holds a reference to the image's bytes, so the image must outlive
    // it.
    ViewWithSearchCode(const ExecutableImage& image, bool codeInPlace)
        : bytes_(image.ImageData()),
          codeAt_(codeInPlace ? -1 : image.ToImageOffset(kIdSearchPatchAddress)) {}

    // There is no range check: the caller keeps i inside the image.
    std::uint8_t At(std::int64_t i) const {
        if (codeAt_ >= 0 && i >= codeAt_ && i < codeAt_ + std::int64_t{kIdSearchPatch.size()}) {
            return kIdSearchPatch[static_cast<std::size_t>(i - codeAt_)];
        }
        return bytes_[static_cast<std::size_t>(i)];
    }

    std::uint32_t UintAt(std::int64_t i) const {
        // True when any of the four bytes lies in the code, also when the value straddles its
        // edge. With the code at 100, a value at 97 covers 97 to 100 and needs the slow path; one
        // at 96 ends just before it. The scan asks at every offset, so the common case reads the
        // bytes directly.
        const bool nearCode = codeAt_ >= 0 && i + 4 > codeAt_ && i < codeAt_ + std::int64_t{kIdSearchPatch.size()};
        if (!nearCode) {
            const auto at = static_cast<std::size_t>(i);
            return std::uint32_t{bytes_[at]} | std::uint32_t{bytes_[at + 1]} << 8 |
                   std::uint32_t{bytes_[at + 2]} << 16 | std::uint32_t{bytes_[at + 3]} << 24;
        }
        return std::uint32_t{At(i)} | std::uint32_t{At(i + 1)} << 8 | std::uint32_t{At(i + 2)} << 16 |
               std::uint32_t{At(i + 3)} << 24;
    }

private:
    const std::vector<std::uint8_t>& bytes_;
    std::int64_t codeAt_;
};

// Offsets into the file; end is the first one past the range.
struct ByteRange {
    std::int64_t begin;
    std::int64_t end;
};

// The file bytes behind the two section windows, clipped to the file and merged where they overlap.
std::vector<ByteRange> WindowFileBytes(const ExecutableImage& image) {
    std::vector<ByteRange> ranges;
    for (const SectionWindow& w : {image.FirstWindow(), image.SecondWindow()}) {
        if (w.End <= w.Start) continue;
        // Subtracting Delta turns an address into a file offset: 0x401000 with a Delta of 0x400000
        // gives 0x1000. The sums are done in 64 bits so that odd section values cannot overflow.
        const std::int64_t begin = std::max<std::int64_t>(std::int64_t{w.Start} - w.Delta, 0);
        const std::int64_t end = std::min<std::int64_t>(std::int64_t{w.End} - w.Delta, image.GetImageSize());
        if (end > begin) ranges.push_back({begin, end});
    }
    std::sort(ranges.begin(), ranges.end(), [](const ByteRange& a, const ByteRange& b) { return a.begin < b.begin; });
    std::vector<ByteRange> merged;
    for (const ByteRange& r : ranges) {
        // Merging keeps a site from being found twice, which would spoil the counts in
        // CheckLocated. Ranges that merely touch are joined too, so 0 to 100 and 100 to 200 become
        // 0 to 200 and a value across the seam is still read. The result is in ascending order,
        // which leaves the sites found sorted.
        if (!merged.empty() && r.begin <= merged.back().end) {
            merged.back().end = std::max(merged.back().end, r.end);
        } else {
            merged.push_back(r);
        }
    }
    return merged;
}

// Which group a distance from the table's base belongs to (-1 for none).
std::vector<std::int16_t> GroupOfOffset(const IdTable& table) {
    // Sized by the last group, so the groups must have their greatest offset last; a greater one
    // earlier would be written outside the vector.
    std::vector<std::int16_t> groupOf(static_cast<std::size_t>(table.groups.back().offset) + 1, -1);
    for (std::size_t g = 0; g < table.groups.size(); ++g) {
        groupOf[static_cast<std::size_t>(table.groups[g].offset)] = static_cast<std::int16_t>(g);
    }
    return groupOf;
}

std::int32_t FindGroup(const IdTable& table, std::int32_t offset) {
    for (std::size_t g = 0; g < table.groups.size(); ++g) {
        if (table.groups[g].offset == offset) return static_cast<std::int32_t>(g);
    }
    // Reached only when the constant tables disagree with each other, never because of the
    // executable.
    throw std::logic_error("telling row of an unknown group");
}

// Two independent checks: every group must have exactly its expected number of sites, and each
// telling site must be among those of its own group. The first catches chance matches and lost
// references, the second a match in the wrong place. The site lists must be sorted for the binary
// search.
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
            RefuseUnlocated(table, Hex(row.site) + " does not refer to offset " + std::to_string(row.groupOffset));
        }
    }
}

bool InSearchCode(std::int32_t site) {
    return site >= kIdSearchPatchAddress && site < kIdSearchPatchAddress + std::int32_t{kIdSearchPatch.size()};
}

// The search code we install refers to the stock table address itself, without the 8 that the
// game's own sites may add; its operand is a site all the same.
void AddSearchCodeOperands(const ExecutableImage& image, const IdTable& table, LocatedTable& located) {
    // Without a shift the scan finds these operands itself, and adding them would count them
    // twice. With a shift of 8 it measures from the base plus 8, so an operand that holds the base
    // itself gives 0xFFFFFFF8 and is passed over.
    if (located.shift == 0) return;
    for (const TellingRow& row : table.tellingRows) {
        if (!InSearchCode(row.site)) continue;
        auto& sites = located.groups[static_cast<std::size_t>(FindGroup(table, row.groupOffset))];
        const std::int32_t offset = image.ToImageOffset(row.site);
        // Inserted in its sorted place, as CheckLocated searches the list by halves.
        sites.insert(std::lower_bound(sites.begin(), sites.end(), offset), offset);
    }
}

}  // namespace

// Finds every reference to one ID table by its value: four bytes that hold the table's base plus a
// known group offset are taken for a site. The image must not yet hold addresses from the update
// in progress. The result gives file offsets, group by group.
LocatedTable LocateIdTable(const ExecutableImage& image, const IdTable& table, bool alreadyPatched) {
    const ViewWithSearchCode view(image, alreadyPatched);
    LocatedTable located;
    located.groups.resize(table.groups.size());

    // The first telling site says where the table is and whether the stock sites add 8.
    const std::int32_t firstSite = table.tellingRows.front().site;
    const std::int32_t first = image.ToImageOffset(firstSite);
    // The whole four-byte value must lie in the image before it is read; the sum is done in 64
    // bits so that an offset near the top of the range cannot wrap.
    if (std::int64_t{first} + 4 > image.GetImageSize()) throw InvalidOffsetAbort(firstSite);
    const auto held = static_cast<std::int32_t>(view.UintAt(first));
    if (alreadyPatched) {
        // An earlier update put the table wherever the image ended then, so the base can only be
        // taken from the site. The checks on the groups at the end decide whether it is
        // believable.
        located.base = held;
    } else {
        located.base = table.oldBase;
        if (held != table.oldBase && held != table.oldBase + 8) {
            RefuseUnlocated(table, Hex(firstSite) + " holds " + Hex(static_cast<std::uint32_t>(held)) + ", not " +
                                       Hex(table.oldBase) + " or " + Hex(table.oldBase + 8));
        }
        located.shift = held - table.oldBase;
    }

    const std::vector<std::int16_t> groupOf = GroupOfOffset(table);
    const auto lowest = static_cast<std::uint32_t>(located.base) + static_cast<std::uint32_t>(located.shift);
    for (const ByteRange& r : WindowFileBytes(image)) {
        // Operands in machine code need not be aligned, so every byte offset is tried.
        for (std::int64_t i = r.begin; i + 4 <= r.end; ++i) {
            // Unsigned on purpose: a value below the lowest address wraps to a huge distance, so
            // one comparison rejects both sides. With the lowest at 0x1000, 0x1004 gives 4, while
            // 0x0FFF gives 0xFFFFFFFF.
            const std::uint32_t distance = view.UintAt(i) - lowest;
            if (distance >= groupOf.size() || groupOf[distance] < 0) continue;
            located.groups[static_cast<std::size_t>(groupOf[distance])].push_back(static_cast<std::int32_t>(i));
        }
    }
    // Must come before the check, whose expected counts include these operands.
    AddSearchCodeOperands(image, table, located);
    CheckLocated(image, table, located);
    return located;
}

}  // namespace quindle

// ---- The update ---------------------------------------------------------------------------

namespace quindle {

// The IDE count alone decides: the lowest value of its range means a stock executable, any other
// an updated one. The answer selects whether old values are verified and whether earlier pools are
// given back.
bool AlreadyPatched(const ExecutableImage& image) {
    const auto ide = ReadIntNearAnchor(image, image.FindAnchor(kObjectCountAnchor), kIdeCountAt);
    if (!ide) {
        throw Refusal("The map limits cannot be updated: ObjectCountAnchor was not found in this executable. "
                      "Nothing was changed.");
    }
    return *ide != kIdeRange.lowest;
}

namespace {

// New addresses wrap like the game's 32-bit registers would; ImageEnd of a damaged file may be anything.
std::int32_t Plus(std::int32_t address, std::int32_t offset) {
    // Added as unsigned because signed overflow is undefined in C++: 0x7FFFFFFF plus 1 becomes
    // 0x80000000 here.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(address) + static_cast<std::uint32_t>(offset));
}

// One run of the update on the transaction's copy. `before` is the image as it was before the
// update began; the ID tables' sites are found in it, so that addresses this update has
// already written can never be mistaken for references to the old tables.
class MapLimitPatch {
public:
    // Whether the image was patched is settled once, before the first write, since the run goes on
    // to overwrite the counts that tell it.
    MapLimitPatch(ExecutableImage& image, const ExecutableImage& before, const MapLimitValues& v)
        : image_(image), before_(before), v_(v), alreadyPatched_(AlreadyPatched(image)) {}

    // Lays the new memory out in the order of the moves: the object pools, the ID pointers, then
    // the ID records. The result is that of the last growth.
    bool Run() {
        GiveBackEarlierPools();
        // In the order of kObjectPools, which is walked with the same index.
        const std::array<std::int32_t, 3> counts{v_.ide, v_.tobj, v_.twoDfx};
        for (std::size_t p = 0; p < kObjectPools.size(); ++p) MovePool(kObjectPools[p], counts[p]);
        InstallSearchCode();
        for (const CountFamily& family : kCountFamilies) WriteFamily(family);
        // Both tables are located before either is written.
        const LocatedTable pointers = LocateIdTable(before_, kIdPointerTable, alreadyPatched_);
        const LocatedTable records = LocateIdTable(before_, kIdRecordTable, alreadyPatched_);
        // The addresses are written while the image end is still the table's new base; growing
        // first would point them past it.
        MoveTableGroups(kIdPointerTable, pointers);
        Grow(PagesFor(kIdPointerTable.entrySize * v_.id + 4) + kPageSize);
        // Both kinds of record groups take the same image end as their base, so nothing may grow
        // between these two calls.
        MoveTableGroups(kIdRecordTable, records);
        MoveTailGroups(kIdRecordTable);
        return Grow(PagesFor(kIdRecordTable.entrySize * (v_.id + v_.txd + kIdRecordExtraRecords) + 4));
    }

private:
    // A site that does not hold what the stock game holds takes the fatal path, naming it.
    void Verify(std::int32_t site, std::int32_t expected) const {
        // After an earlier update the old values depend on the counts chosen then, so there is
        // nothing fixed to compare with.
        if (!alreadyPatched_ && image_.ReadInt(site) != expected) throw InvalidOffsetAbort(site);
    }

    // Each site is checked just before it is written, so an abort can come with earlier sites
    // already changed; the update relies on the transaction to discard that copy.
    void Rewrite(std::int32_t site, std::int32_t expected, std::int32_t value) {
        Verify(site, expected);
        image_.WriteInt(site, value);
    }

    bool Grow(std::int32_t bytes) { return GrowImage(image_, bytes); }

    // After an earlier update ImageEnd returns to where that update placed the IDE pool, so
    // its pools and everything grown after them are given back.
    void GiveBackEarlierPools() {
        if (!alreadyPatched_) return;
        const std::int32_t earlierBase = image_.ReadInt(kIdePoolBaseSite);
        // The base must lie above the image base and no higher than the image end. The difference
        // below is then never negative, and the step can only shrink the image.
        if (earlierBase <= kImageBase || earlierBase > image_.ImageEnd()) {
            throw Refusal("The map limits cannot be updated: the executable was changed before, but the place of "
                          "its object pools (" + Hex(static_cast<std::uint32_t>(earlierBase)) + " at " +
                          Hex(kIdePoolBaseSite) + ") lies outside its memory. Nothing was changed.");
        }
        // Only whole pages are given back: with pages of 0x1000, a span of 0x2800 shrinks the
        // image by 0x2000.
        Grow(-((image_.ImageEnd() - earlierBase) / kPageSize) * kPageSize);
    }

    // Points every reference at the image end, then grows the image by the pool's size there and
    // writes the new size and count.
    void MovePool(const ObjectPool& pool, std::int32_t count) {
        const std::int32_t newBase = image_.ImageEnd();
        std::size_t site = 0;
        for (const TableGroup& group : pool.groups) {
            // The address sites form one flat list, group after group, so the site index runs on
            // across groups: with groups of 2 and 3 sites, the first takes entries 0 and 1, the
            // second 2 to 4.
            for (std::int32_t n = 0; n < group.sites; ++n, ++site) {
                Rewrite(pool.addressSites[site], pool.oldBase + group.offset, Plus(newBase, group.offset));
            }
        }
        Grow(PagesFor(pool.SizeFor(count)));
        Rewrite(pool.sizeSite, pool.SizeFor(pool.defaultCount), pool.SizeFor(count));
        for (const std::int32_t countSite : pool.countSites) Rewrite(countSite, pool.defaultCount, count);
    }

    void InstallSearchCode() {
        // An updated image already holds the code, and its first byte would no longer be the stock
        // one.
        if (alreadyPatched_) return;
        if (image_.ReadByte(kIdSearchPatchAddress) != kIdSearchPatchStockByte) {
            throw InvalidOffsetAbort(kIdSearchPatchAddress);
        }
        image_.WriteBytes(kIdSearchPatchAddress, kIdSearchPatch);
    }

    // One formula gives both the stock value that is expected and the new one, so a family stays
    // consistent with itself whatever the counts.
    void WriteFamily(const CountFamily& family) {
        const std::int32_t expected = family.ValueFor(kStockIdCount, kStockTxdCount);
        const std::int32_t value = family.ValueFor(v_.id, v_.txd);
        for (const std::int32_t site : family.sites) Rewrite(site, expected, value);
    }

    // The located sites hold what the stock game holds by construction; they are written at
    // their buffer offsets, as they were found.
    void MoveTableGroups(const IdTable& table, const LocatedTable& located) {
        // The 8 that a stock site may add is not carried over: a site that held the old base plus
        // 8 plus 0x10 gets the new base plus 0x10. A later update can therefore take the base
        // straight from the first telling site.
        const std::int32_t newBase = image_.ImageEnd();
        for (std::size_t g = 0; g < table.groups.size(); ++g) {
            for (const std::int32_t offset : located.groups[g]) {
                image_.WriteIntAtOffset(offset, Plus(newBase, table.groups[g].offset));
            }
        }
    }

    // The groups that point past the ID or TXD records are listed; like the located sites,
    // a stock site may add 8.
    void MoveTailGroups(const IdTable& table) {
        const std::int32_t newBase = image_.ImageEnd();
        for (const TailGroup& group : table.tailGroups) {
            const auto offsetFor = [&](std::int32_t id, std::int32_t txd) {
                // With an entry size of 20, 100 IDs, 10 TXDs and an add of 4, a group past the TXD
                // records gets 20 * 110 + 4 = 2204, and one past the IDs alone gets 2004.
                return table.entrySize * (id + (group.pastTxds ? txd : 0)) + group.add;
            };
            const std::int32_t stock = table.oldBase + offsetFor(kStockIdCount, kStockTxdCount);
            // The group's own count bounds the loop, not the length of its site list.
            for (std::int32_t n = 0; n < group.siteCount; ++n) {
                const std::int32_t site = group.sites[static_cast<std::size_t>(n)];
                if (!alreadyPatched_) {
                    const std::int32_t held = image_.ReadInt(site);
                    if (held != stock && held != stock + 8) throw InvalidOffsetAbort(site);
                }
                image_.WriteInt(site, Plus(newBase, offsetFor(v_.id, v_.txd)));
            }
        }
    }

    ExecutableImage& image_;
    // Refers to the caller's image, which must stay unchanged until the run has ended.
    const ExecutableImage& before_;
    MapLimitValues v_;
    bool alreadyPatched_;
};

}  // namespace

// The counts are checked before any work begins, and one out of range is reported as the caller's
// error, unlike a refusal, which concerns the executable. Returns what the last growth of the run
// reported.
bool PatchMapLimits(ExecutableImage& image, std::int32_t ide, std::int32_t tobj, std::int32_t twoDfx,
                    std::int32_t id, std::int32_t txd) {
    const MapLimitValues values{ide, tobj, twoDfx, id, txd};
    try {
        CheckMapLimitRanges(values);
    } catch (const EConvertError&) {
        throw std::out_of_range("PatchMapLimits: a count lies outside its range");
    }
    bool grown = false;
    // Another name for the caller's image, not a copy: it serves as the earlier state because the
    // run writes only to the transaction's copy.
    const ExecutableImage& before = image;
    ApplyAsTransaction(image, [&](ExecutableImage& copy) { grown = MapLimitPatch(copy, before, values).Run(); });
    return grown;
}

}  // namespace quindle
