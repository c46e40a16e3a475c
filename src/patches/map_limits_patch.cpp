// The update of the map limits: the pools and tables moved to memory grown at ImageEnd.
#include <array>
#include <stdexcept>
#include <string>

#include "limits/limit_table.h"
#include "patches/id_table_locator.h"
#include "patches/map_limits.h"
#include "pe/image_journal.h"
#include "pe/section_table.h"
#include "text/text.h"

namespace quindle {

namespace {

// New addresses wrap like the game's 32-bit registers would; ImageEnd of a damaged file may be anything.
std::int32_t Plus(std::int32_t address, std::int32_t offset) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(address) + static_cast<std::uint32_t>(offset));
}

// One run of the update on the transaction's copy. `before` is the image as it was before the
// update began; the ID tables' sites are found in it, so that addresses this update has
// already written can never be mistaken for references to the old tables.
class MapLimitPatch {
public:
    MapLimitPatch(ExecutableImage& image, const ExecutableImage& before, const MapLimitValues& v)
        : image_(image), before_(before), v_(v), alreadyPatched_(AlreadyPatched(image)) {}

    bool Run() {
        GiveBackEarlierPools();
        const std::array<std::int32_t, 3> counts{v_.ide, v_.tobj, v_.twoDfx};
        for (std::size_t p = 0; p < kObjectPools.size(); ++p) MovePool(kObjectPools[p], counts[p]);
        InstallSearchCode();
        for (const CountFamily& family : kCountFamilies) WriteFamily(family);
        // Both tables are located before either is written.
        const LocatedTable pointers = LocateIdTable(before_, kIdPointerTable, alreadyPatched_);
        const LocatedTable records = LocateIdTable(before_, kIdRecordTable, alreadyPatched_);
        MoveTableGroups(kIdPointerTable, pointers);
        Grow(PagesFor(kIdPointerTable.entrySize * v_.id + 4) + kPageSize);
        MoveTableGroups(kIdRecordTable, records);
        MoveTailGroups(kIdRecordTable);
        return Grow(PagesFor(kIdRecordTable.entrySize * (v_.id + v_.txd + kIdRecordExtraRecords) + 4));
    }

private:
    // A site that does not hold what the stock game holds takes the fatal path, naming it.
    void Verify(std::int32_t site, std::int32_t expected) const {
        if (!alreadyPatched_ && image_.ReadInt(site) != expected) throw InvalidOffsetAbort(site);
    }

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
        if (earlierBase <= kImageBase || earlierBase > image_.ImageEnd()) {
            throw Refusal(
                "The map limits cannot be updated: the executable was changed before, but the place of "
                "its object pools (" +
                HexText(static_cast<std::uint32_t>(earlierBase)) + " at " + HexText(kIdePoolBaseSite) +
                ") lies outside its memory. Nothing was changed.");
        }
        Grow(-((image_.ImageEnd() - earlierBase) / kPageSize) * kPageSize);
    }

    void MovePool(const ObjectPool& pool, std::int32_t count) {
        const std::int32_t newBase = image_.ImageEnd();
        std::size_t site = 0;
        for (const TableGroup& group : pool.groups) {
            for (std::int32_t n = 0; n < group.sites; ++n, ++site) {
                Rewrite(pool.addressSites[site], pool.oldBase + group.offset, Plus(newBase, group.offset));
            }
        }
        Grow(PagesFor(pool.SizeFor(count)));
        Rewrite(pool.sizeSite, pool.SizeFor(pool.defaultCount), pool.SizeFor(count));
        for (const std::int32_t countSite : pool.countSites) Rewrite(countSite, pool.defaultCount, count);
    }

    void InstallSearchCode() {
        if (alreadyPatched_) return;
        if (image_.ReadByte(kIdSearchPatchAddress) != kIdSearchPatchStockByte) {
            throw InvalidOffsetAbort(kIdSearchPatchAddress);
        }
        image_.WriteBytes(kIdSearchPatchAddress, IdSearchCodeFor(image_));
    }

    void WriteFamily(const CountFamily& family) {
        const std::int32_t expected = family.ValueFor(IntStockOf(Limit::Ids), IntStockOf(Limit::Txds));
        const std::int32_t value = family.ValueFor(v_.id, v_.txd);
        for (const std::int32_t site : family.sites) Rewrite(site, expected, value);
    }

    // The located sites hold what the stock game holds by construction; they are written at
    // their buffer offsets, as they were found.
    void MoveTableGroups(const IdTable& table, const LocatedTable& located) {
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
                return table.entrySize * (id + (group.pastTxds ? txd : 0)) + group.add;
            };
            const std::int32_t stock = table.oldBase + offsetFor(IntStockOf(Limit::Ids), IntStockOf(Limit::Txds));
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
    const ExecutableImage& before_;
    MapLimitValues v_;
    bool alreadyPatched_;
};

}  // namespace

std::array<std::uint8_t, kIdSearchPatch.size()> IdSearchCodeFor(const ExecutableImage& image) {
    std::array<std::uint8_t, kIdSearchPatch.size()> code = kIdSearchPatch;
    const std::int32_t codeAt = image.ShiftForVariant(kIdSearchPatchAddress);
    for (const RelativeCall& call : kIdSearchPatchCalls) {
        // Both ends in the opened variant's own addresses; the call counts from its end.
        const std::int32_t displacement = Plus(image.ShiftForVariant(call.target), -Plus(codeAt, call.End()));
        for (int k = 0; k < 4; ++k) {
            code[static_cast<std::size_t>(call.displacementAt + k)] =
                static_cast<std::uint8_t>(static_cast<std::uint32_t>(displacement) >> (8 * k));
        }
    }
    return code;
}

bool PatchMapLimits(ExecutableImage& image, std::int32_t ide, std::int32_t tobj, std::int32_t twoDfx, std::int32_t id,
                    std::int32_t txd) {
    const MapLimitValues values{ide, tobj, twoDfx, id, txd};
    const std::array<std::int32_t, 5> counts{ide, tobj, twoDfx, id, txd};  // in the order of the group's rows
    const auto rows = RowsOf(LimitGroup::Map);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!std::get<Range<std::int32_t>>(rows[i].range).Contains(counts.at(i))) {
            throw std::out_of_range("PatchMapLimits: a count lies outside its range");
        }
    }
    bool grown = false;
    const ExecutableImage& before = image;
    ApplyAsTransaction(image, [&](ExecutableImage& copy) { grown = MapLimitPatch(copy, before, values).Run(); });
    return grown;
}

}  // namespace quindle
