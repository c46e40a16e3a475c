/*
 * Plants the stock values of the object pools, the two ID tables and the counts tied to the ID and
 * TXD limits. PlantStockMapLimits writes anchors, pools and count families from listed addresses,
 * and takes the places of the table sites from IdTableLayout. That layout is worked out anew at
 * each call without any randomness, so other callers get the same addresses that were planted.
 */
#include "support/stock_map_limits.h"

#include <algorithm>
#include <array>

#include "limits/limit_table.h"
#include "patches/map_limits.h"
#include "support/stock_plants.h"

namespace quindle::test {

namespace {

// IdTableLayout recognises a table by its address, so it has to be given one of these two objects;
// a copy would get no spread sites.
constexpr std::array<const IdTable*, 2> kIdTables{&kIdPointerTable, &kIdRecordTable};

// The table is kept with the site because both tables share one run of slots.
struct SpreadSite {
    const IdTable* table;
    PlantedTableSite site;
};

std::int32_t TellingRowsOf(const IdTable& table, std::int32_t groupOffset) {
    return static_cast<std::int32_t>(
        std::count_if(table.tellingRows.begin(), table.tellingRows.end(),
                      [&](const TellingRow& row) { return row.groupOffset == groupOffset; }));
}

// The sites that are not telling rows, taken one from each group in turn so the groups
// interleave, and placed alternately in the two regions.
std::vector<SpreadSite> SpreadSites() {
    std::vector<SpreadSite> spread;
    for (const IdTable* table : kIdTables) {
        std::vector<std::int32_t> left;
        // A group needs at least as many sites as telling rows, because the rounds below stop at
        // exactly 0.
        for (const TableGroup& g : table->groups) left.push_back(g.sites - TellingRowsOf(*table, g.offset));
        for (bool any = true; any;) {
            // Each round takes one site from every group that has some left: counts of 3, 1 and 2
            // give groups 0 1 2, then 0 2, then 0.
            any = false;
            for (std::size_t g = 0; g < left.size(); ++g) {
                if (left[g] == 0) continue;
                --left[g];
                any = true;
                spread.push_back({table, {0, table->groups[g].offset}});
            }
        }
    }
    // Even places go to the code region, odd ones to the data region, and each pair moves on by a
    // slot: place 5 lands at 0x6C0000 + 2 * 0x40 = 0x6C0080.
    for (std::size_t i = 0; i < spread.size(); ++i) {
        const std::int32_t region = i % 2 == 0 ? kBuiltIdTableRegionCode : kBuiltIdTableRegionData;
        spread[i].site.address = region + static_cast<std::int32_t>(i / 2) * kBuiltIdTableSlot;
    }
    return spread;
}

void PlantObjectPools(ImageBuilder& b) {
    for (const ObjectPool& pool : kObjectPools) {
        // Runs on across the groups, so addressSites must list the sites in group order.
        std::size_t site = 0;
        for (const TableGroup& group : pool.groups) {
            for (std::int32_t n = 0; n < group.sites; ++n)
                b.PlantInt(pool.addressSites[site++], pool.oldBase + group.offset);
        }
        b.PlantInt(pool.sizeSite, pool.SizeFor(pool.defaultCount));
        for (const std::int32_t count : pool.countSites) b.PlantInt(count, pool.defaultCount);
    }
}

void PlantCountFamilies(ImageBuilder& b) {
    for (const CountFamily& family : kCountFamilies) {
        for (const std::int32_t site : family.sites)
            b.PlantInt(site, family.ValueFor(IntStockOf(Limit::Ids), IntStockOf(Limit::Txds)));
    }
}

}  // namespace

std::vector<PlantedTableSite> IdTableLayout(const IdTable& table) {
    std::vector<PlantedTableSite> sites;
    for (const TellingRow& row : table.tellingRows) sites.push_back({row.site, row.groupOffset});
    for (const SpreadSite& s : SpreadSites()) {
        if (s.table == &table) sites.push_back(s.site);
    }
    for (const TailGroup& tail : table.tailGroups) {
        // Tail offsets lie behind the ID entries, and with pastTxds behind the TXD entries as
        // well, so they follow from the stock limits and the entry size.
        const std::int32_t offset =
            table.entrySize * (IntStockOf(Limit::Ids) + (tail.pastTxds ? IntStockOf(Limit::Txds) : 0)) + tail.add;
        for (std::int32_t n = 0; n < tail.siteCount; ++n)
            sites.push_back({tail.sites[static_cast<std::size_t>(n)], offset});
    }
    return sites;
}

void PlantStockMapLimits(ImageBuilder& b) {
    // The counts the readers find behind the anchors are count sites, planted with their families.
    b.PlantAnchor(kBuiltObjectCountAnchor, kObjectCountAnchor);
    b.PlantAnchor(kBuiltIdCountAnchor, kIdCountAnchor);
    b.PlantAnchor(kBuiltTxdCountAnchor, kTxdCountAnchor);
    PlantObjectPools(b);
    PlantCountFamilies(b);
    b.PlantBytes(kIdSearchPatchAddress, std::array<std::uint8_t, 1>{kIdSearchPatchStockByte});
    for (const IdTable* table : kIdTables) {
        for (const PlantedTableSite& s : IdTableLayout(*table)) b.PlantInt(s.address, table->oldBase + s.groupOffset);
    }
}

}  // namespace quindle::test
