#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <numeric>
#include <set>
#include <string>

#include "limits/limit_table.h"
#include "patches/id_table_locator.h"
#include "patches/map_limits.h"
#include "patches/open_sequence.h"
#include "pe/section_table.h"
#include "support/image_builder.h"
#include "support/layouts.h"
#include "support/stock_map_limits.h"
#include "text/text.h"

namespace quindle {
namespace {

using test::IdTableLayout;
using test::ImageBuilder;
using test::PlantedTableSite;

constexpr MapLimitValues kDefaults{3885, 385, 1210, 6500, 1385};

struct Opened {
    ImageBuilder builder;
    ExecutableImage image;
};

ExecutableImage OpenBytes(std::vector<std::uint8_t> bytes) {
    ExecutableImage image(std::move(bytes));
    ReadCurrentValues(image);
    return image;
}

Opened Open(ImageBuilder builder) {
    ExecutableImage image = OpenBytes(builder.Build());
    return {std::move(builder), std::move(image)};
}

Opened OpenStock(Variant variant = Variant::Reference, std::int32_t length = 0) {
    return Open(ImageBuilder({.variant = variant, .fileSize = length}));
}

bool Patch(ExecutableImage& image, const MapLimitValues& v) {
    return PatchMapLimits(image, v.ide, v.tobj, v.twoDfx, v.id, v.txd);
}

std::int32_t SizeOfImage(const ExecutableImage& image) { return image.ReadIntAtOffset(kSizeOfImageOffset); }

// Where the five arrays must start for counts v placed from E, worked out from the sizes the
// game gives each array.
struct Placement {
    std::int32_t ide, tobj, twoDfx, pointers, records, end;
};

std::int32_t Pages(std::int64_t bytes) { return static_cast<std::int32_t>((bytes / 4096 + 1) * 4096); }

Placement PlacementFrom(std::int32_t e, const MapLimitValues& v) {
    Placement p{};
    p.ide = e;
    p.tobj = p.ide + Pages(68LL * v.ide + 4);
    p.twoDfx = p.tobj + Pages(80LL * v.tobj + 4);
    p.pointers = p.twoDfx + Pages(52LL * v.twoDfx + 4);
    p.records = p.pointers + Pages(4LL * v.id + 4) + 4096;
    p.end = p.records + Pages(20LL * (v.id + v.txd + 66) + 4);
    return p;
}

std::int32_t At(const Opened& o, std::int32_t site) { return o.image.ReadIntAtOffset(o.builder.OffsetOf(site)); }

// The offset a record-table site carries once the counts are v: the groups that point past
// the ID or TXD records follow the counts.
std::int32_t RecordOffsetFor(std::int32_t stockOffset, const MapLimitValues& v) {
    if (stockOffset == 130008) return 20 * v.id + 8;
    if (stockOffset == 157708) return 20 * (v.id + v.txd) + 8;
    if (stockOffset == 157709) return 20 * (v.id + v.txd) + 9;
    return stockOffset;
}

// Every site the builder planted holds what counts v placed from E ask for.
void ExpectMoved(const Opened& o, const MapLimitValues& v, std::int32_t e) {
    const Placement p = PlacementFrom(e, v);
    const std::array<std::int32_t, 3> bases{p.ide, p.tobj, p.twoDfx};
    const std::array<std::int32_t, 3> counts{v.ide, v.tobj, v.twoDfx};
    for (std::size_t i = 0; i < kObjectPools.size(); ++i) {
        const ObjectPool& pool = kObjectPools[i];
        std::size_t site = 0;
        for (const TableGroup& g : pool.groups) {
            for (std::int32_t n = 0; n < g.sites; ++n, ++site) {
                EXPECT_EQ(At(o, pool.addressSites[site]), bases[i] + g.offset) << pool.name << " site " << site;
            }
        }
        EXPECT_EQ(At(o, pool.sizeSite), counts[i] * pool.elementSize + 4) << pool.name;
        for (const std::int32_t c : pool.countSites) EXPECT_EQ(At(o, c), counts[i]) << pool.name;
    }
    const std::map<std::string, std::int32_t> families{
        {"ID", v.id},
        {"minus ID", -v.id},
        {"TXD", v.txd},
        {"ID plus TXD", v.id + v.txd},
        {"minus (ID plus TXD)", -(v.id + v.txd)},
        {"ID plus TXD plus 31", v.id + v.txd + 31},
        {"minus (ID plus TXD plus 31)", -(v.id + v.txd + 31)},
        {"ID plus TXD plus 58", v.id + v.txd + 58},
        {"ID minus 8", v.id - 8},
    };
    for (const CountFamily& family : kCountFamilies) {
        for (const std::int32_t site : family.sites) EXPECT_EQ(At(o, site), families.at(family.name)) << family.name;
    }
    for (const PlantedTableSite& s : IdTableLayout(kIdPointerTable)) {
        EXPECT_EQ(At(o, s.address), p.pointers + s.groupOffset) << std::hex << s.address;
    }
    for (const PlantedTableSite& s : IdTableLayout(kIdRecordTable)) {
        EXPECT_EQ(At(o, s.address), p.records + RecordOffsetFor(s.groupOffset, v)) << std::hex << s.address;
    }
    EXPECT_EQ(o.image.ImageEnd(), p.end);
    EXPECT_EQ(SizeOfImage(o.image) + kImageBase, p.end);
    const ObjectLimits objects = ReadObjectLimits(o.image);
    const IdLimits ids = ReadIdLimits(o.image);
    EXPECT_EQ(objects.ide, v.ide);
    EXPECT_EQ(objects.tobj, v.tobj);
    EXPECT_EQ(objects.twoDfx, v.twoDfx);
    EXPECT_EQ(ids.ids, v.id);
    EXPECT_EQ(ids.txds, v.txd);
}

// The two calls of the ID search code: where each displacement lies in the block, where the
// call ends, and the routine it reaches (reference layout).
struct SearchCodeCall {
    std::size_t displacementAt;
    std::int32_t end;
    std::int32_t target;
};
constexpr std::array<SearchCodeCall, 2> kSearchCodeCalls{{{27, 0x45E87B, 0x642560}, {69, 0x45E8A5, 0x642620}}};

void PutInt(std::vector<std::uint8_t>& bytes, std::size_t at, std::int32_t value) {
    for (int k = 0; k < 4; ++k) bytes[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(value >> (8 * k));
}

// The ID search code as installed: the game's block with its two operands renewed and each call
// reaching its routine where the builder placed it in this variant.
void ExpectSearchCode(const Opened& o, const MapLimitValues& v, std::int32_t e) {
    const std::int32_t at = o.builder.OffsetOf(kIdSearchPatchAddress);
    std::vector<std::uint8_t> expected(kIdSearchPatch.begin(), kIdSearchPatch.end());
    PutInt(expected, 9, PlacementFrom(e, v).pointers);
    PutInt(expected, 92, v.id);
    for (const SearchCodeCall& call : kSearchCodeCalls) {
        PutInt(expected, call.displacementAt, o.builder.Shifted(call.target) - o.builder.Shifted(call.end));
    }
    const auto& bytes = o.image.ImageData();
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin() + at));
}

void ExpectUnchanged(const ExecutableImage& image, const ExecutableImage& before) {
    EXPECT_TRUE(image.ImageData() == before.ImageData());
    EXPECT_EQ(image.ImageEnd(), before.ImageEnd());
}

// ---- The tables ------------------------------------------------------------------------------

TEST(MapLimitSites, TablesHoldTheListedNumberOfSites) {
    const std::array<std::size_t, 3> addressSites{45, 13, 10};
    const std::array<std::size_t, 3> countSites{20, 4, 4};
    const std::array<std::int32_t, 3> sizes{264184, 30804, 62924};
    for (std::size_t i = 0; i < kObjectPools.size(); ++i) {
        const ObjectPool& pool = kObjectPools[i];
        const auto grouped =
            std::accumulate(pool.groups.begin(), pool.groups.end(), std::size_t{0},
                            [](std::size_t n, const TableGroup& g) { return n + static_cast<std::size_t>(g.sites); });
        EXPECT_EQ(pool.addressSites.size(), addressSites[i]) << pool.name;
        EXPECT_EQ(grouped, addressSites[i]) << pool.name;
        EXPECT_EQ(pool.countSites.size(), countSites[i]) << pool.name;
        EXPECT_EQ(pool.SizeFor(pool.defaultCount), sizes[i]) << pool.name;
    }
    const std::array<std::size_t, 9> familySites{136, 15, 9, 45, 6, 30, 8, 2, 1};
    const std::array<std::int32_t, 9> expected{6500, -6500, 1385, 7885, -7885, 7916, -7916, 7943, 6492};
    for (std::size_t i = 0; i < kCountFamilies.size(); ++i) {
        EXPECT_EQ(kCountFamilies[i].sites.size(), familySites[i]) << kCountFamilies[i].name;
        EXPECT_EQ(kCountFamilies[i].ValueFor(IntStockOf(Limit::Ids), IntStockOf(Limit::Txds)), expected[i])
            << kCountFamilies[i].name;
    }

    const auto sites = [](const IdTable& t) {
        std::int32_t n = 0;
        for (const TableGroup& g : t.groups) n += g.sites;
        for (const TailGroup& g : t.tailGroups) n += g.siteCount;
        return n;
    };
    EXPECT_EQ(kIdPointerTable.groups.size() + kIdPointerTable.tailGroups.size(), 38u);
    EXPECT_EQ(sites(kIdPointerTable), 606);
    EXPECT_EQ(kIdRecordTable.groups.size() + kIdRecordTable.tailGroups.size(), 101u);
    EXPECT_EQ(sites(kIdRecordTable), 689);
    EXPECT_TRUE(std::is_sorted(kIdRecordGroups.begin(), kIdRecordGroups.end(),
                               [](const TableGroup& a, const TableGroup& b) { return a.offset < b.offset; }));
    EXPECT_TRUE(std::is_sorted(kIdPointerGroups.begin(), kIdPointerGroups.end(),
                               [](const TableGroup& a, const TableGroup& b) { return a.offset < b.offset; }));

    // The search code carries the table address and the ID count where later steps rewrite them.
    ASSERT_EQ(kIdSearchPatch.size(), 103u);
    EXPECT_EQ(kIdSearchPatch[0], kIdSearchPatchStockByte);
    EXPECT_EQ(kIdPointerTellingRows[3].site, kIdSearchPatchAddress + 9);
    EXPECT_EQ(kIdSites[116], kIdSearchPatchAddress + 92);
    EXPECT_EQ(kIdSearchPatch[9] | kIdSearchPatch[10] << 8 | kIdSearchPatch[11] << 16 | kIdSearchPatch[12] << 24,
              kIdPointerTable.oldBase);
    EXPECT_EQ(kIdSearchPatch[92] | kIdSearchPatch[93] << 8, IntStockOf(Limit::Ids));
}

// The search code's calls count from their own end, which no variant moves, to the game's two
// routines, which variants 1, 2 and 4 move by -80, +80 and +64 bytes.
TEST(IdSearchCodeFor, EachCallReachesItsRoutineInEveryLayout) {
    struct Row {
        Variant variant;
        std::int32_t length;
        std::uint32_t copyName, compareNames;  // the two displacements
    };
    const std::array<Row, 6> rows{{
        {Variant::Reference, 0, 0x1E3CE5, 0x1E3D7B},  // as designed
        {Variant::Variant1, 0, 0x1E3C95, 0x1E3D2B},
        {Variant::Variant2, 0, 0x1E3D35, 0x1E3DCB},
        {Variant::Variant3, 0, 0x1E3CE5, 0x1E3D7B},
        {Variant::Variant4, 0, 0x1E3D25, 0x1E3DBB},
        {Variant::Reference, kSizeVariantLength, 0x1E3CE5, 0x1E3D7B},
    }};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(VariantName(row.variant)) + " of length " + std::to_string(row.length));
        const Opened o = OpenStock(row.variant, row.length);
        const auto code = IdSearchCodeFor(o.image);
        std::vector<std::uint8_t> expected(kIdSearchPatch.begin(), kIdSearchPatch.end());
        PutInt(expected, 27, static_cast<std::int32_t>(row.copyName));
        PutInt(expected, 69, static_cast<std::int32_t>(row.compareNames));
        EXPECT_EQ(std::vector<std::uint8_t>(code.begin(), code.end()), expected);
    }
}

TEST(PagesFor, AlwaysOnePageMoreThanTheBytesFill) {
    EXPECT_EQ(PagesFor(0), 4096);
    EXPECT_EQ(PagesFor(4095), 4096);
    EXPECT_EQ(PagesFor(4096), 8192);
    EXPECT_EQ(PagesFor(264184), 266240);
}

// ---- The update --------------------------------------------------------------------------

using PatchMapLimitsInLayouts = test::InLayouts;

TEST_P(PatchMapLimitsInLayouts, DefaultsMoveEveryAddressAndKeepEveryCount) {
    const Variant variant = GetParam().variant;
    const std::int32_t length = GetParam().length;
    Opened o = OpenStock(variant, length);
    const std::int32_t e = o.image.ImageEnd();
    const std::int32_t size = SizeOfImage(o.image);
    Patch(o.image, kDefaults);
    ExpectMoved(o, kDefaults, e);
    ExpectSearchCode(o, kDefaults, e);
    EXPECT_EQ(o.image.ImageEnd() - e, 557056);
    EXPECT_EQ(SizeOfImage(o.image) - size, 557056);
    EXPECT_EQ(o.image.GetImageSize(), static_cast<std::int32_t>(o.builder.bytes().size()));
}

INSTANTIATE_TEST_SUITE_P(Layouts, PatchMapLimitsInLayouts, ::testing::ValuesIn(test::kVariantsAndLengths),
                         test::LayoutName());

TEST(PatchMapLimits, LargestIdePool) {
    Opened o = OpenStock(Variant::Variant3);
    const std::int32_t e = o.image.ImageEnd();
    const MapLimitValues v{32768, 385, 1210, 6500, 1385};
    Patch(o.image, v);
    EXPECT_EQ(At(o, 0x55FA42), 2228228);
    EXPECT_EQ(At(o, kTobjAddressSites[0]) - e, 2232320);
    ExpectMoved(o, v, e);
}

TEST(PatchMapLimits, EveryLimitRaised) {
    Opened o = OpenStock(Variant::Variant1);
    const std::int32_t e = o.image.ImageEnd();
    const MapLimitValues v{32768, 32768, 100000, 32768, 30000};
    Patch(o.image, v);
    ExpectMoved(o, v, e);
    ExpectSearchCode(o, v, e);
}

// A repeated update gives back the earlier pools and places new ones from the same base, in the
// same run and after the image was saved and opened again; the search code stays as it is.
TEST(PatchMapLimits, RepeatedUpdatesStartFromTheSameBase) {
    Opened o = OpenStock(Variant::Variant2);
    const std::int32_t e = o.image.ImageEnd();
    const MapLimitValues first{10000, 500, 2000, 20000, 5000};
    Patch(o.image, first);
    ExpectMoved(o, first, e);

    // A mark inside the installed code (not one of its operands) shows it is not written again.
    const std::int32_t mark = o.builder.OffsetOf(kIdSearchPatchAddress) + 1;
    o.image.WriteIntAtOffset(mark, 0x11223344);

    const MapLimitValues second{4000, 385, 1210, 6600, 1400};
    EXPECT_TRUE(AlreadyPatched(o.image));
    Patch(o.image, second);
    ExpectMoved(o, second, e);
    EXPECT_EQ(o.image.ReadIntAtOffset(mark), 0x11223344);

    // Saved and opened again: the open adds a page, the update still starts from E.
    Opened reopened{o.builder, OpenBytes(o.image.ImageData())};
    EXPECT_EQ(reopened.image.ImageEnd(), PlacementFrom(e, second).end + 4096);
    const MapLimitValues third{5000, 700, 1500, 9000, 2000};
    Patch(reopened.image, third);
    ExpectMoved(reopened, third, e);
    EXPECT_EQ(reopened.image.ReadIntAtOffset(mark), 0x11223344);
}

// An image moved before whose IDE count is the game's own again no longer looks moved: its
// first IDE address site does not hold the stock pool address, which is fatal.
TEST(PatchMapLimits, MovedImageWithStockIdeCountTakesTheFatalPath) {
    Opened o = OpenStock();
    Patch(o.image, {5000, 385, 1210, 6500, 1385});
    Patch(o.image, kDefaults);
    EXPECT_FALSE(AlreadyPatched(o.image));
    const ExecutableImage before = o.image;
    try {
        Patch(o.image, kDefaults);
        FAIL() << "the update went through";
    } catch (const InvalidOffsetAbort& abort) {
        EXPECT_EQ(abort.Address(), 0x55FEE9);
        EXPECT_STREQ(abort.what(), "ERROR: 0x55FEE9 is NOT a valid offset! Quitting...");
    }
    ExpectUnchanged(o.image, before);
}

// Every stock site of both ID tables may hold the old address plus 8; those sites are written
// exactly as the ones that hold the old address.
TEST(PatchMapLimits, TableSitesHoldingTheOldAddressPlusEight) {
    for (const bool pointers : {true, false}) {
        ImageBuilder builder({.variant = Variant::Variant4});
        const IdTable& table = pointers ? kIdPointerTable : kIdRecordTable;
        for (const PlantedTableSite& s : IdTableLayout(table)) {
            builder.PokeInt(builder.OffsetOf(s.address), table.oldBase + s.groupOffset + 8);
        }
        Opened o = Open(std::move(builder));
        const std::int32_t e = o.image.ImageEnd();
        Patch(o.image, kDefaults);
        ExpectMoved(o, kDefaults, e);
    }
}

// The groups that point past the records are listed sites: one of them may hold +8 alone.
TEST(PatchMapLimits, ListedRecordSiteHoldingPlusEight) {
    ImageBuilder builder;
    builder.PokeInt(builder.OffsetOf(0x62A01B), kIdRecordTable.oldBase + 157709 + 8);
    Opened o = Open(std::move(builder));
    const std::int32_t e = o.image.ImageEnd();
    Patch(o.image, kDefaults);
    ExpectMoved(o, kDefaults, e);
}

// A site that does not hold its stock value takes the fatal path naming it; the image is left
// exactly as it was, however far the update had come.
TEST(PatchMapLimits, AlteredSiteIsNamedAndNothingIsWritten) {
    struct Case {
        const char* what;
        std::int32_t site;
    };
    const Case cases[] = {
        {"first IDE address site", 0x55FEE9},
        {"IDE address site at offset 16", 0x55FED2},
        {"TOBJ size", 0x55FA53},
        {"IDE count", 0x5602A7},
        {"2dfx count", 0x48BAF7},
        {"ID family", 0x62A9C4},
        {"minus (ID plus TXD plus 31)", 0x40D87A},
        {"ID minus 8", 0x55FB1C},
        {"search code", kIdSearchPatchAddress},
        {"record group 98", 0x410651},
        {"record group 100", 0x62A01B},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageBuilder builder({.variant = Variant::Variant1});
        const std::int32_t at = builder.OffsetOf(c.site);
        const std::uint8_t altered = builder.bytes()[static_cast<std::size_t>(at)] ^ 0x40;
        builder.Poke(at, std::span(&altered, 1));
        Opened o = Open(std::move(builder));
        const ExecutableImage before = o.image;
        try {
            Patch(o.image, {20000, 1000, 5000, 20000, 5000});
            ADD_FAILURE() << "the update went through";
        } catch (const InvalidOffsetAbort& abort) {
            EXPECT_EQ(abort.Address(), c.site);
        }
        ExpectUnchanged(o.image, before);
    }
}

// What the update cannot work with is refused with a reason, and nothing is written.
TEST(PatchMapLimits, RefusalsWriteNothing) {
    const auto spread = [](const IdTable& table, std::int32_t offset) {
        for (const PlantedTableSite& s : IdTableLayout(table)) {
            if (s.groupOffset == offset && s.address >= test::kBuiltIdTableRegionCode) return s.address;
        }
        throw std::logic_error("no such site");
    };
    // Free places inside the code window.
    constexpr std::int32_t spare = 0x490000;
    struct Case {
        const char* what;
        std::function<void(ImageBuilder&)> damage;
        const char* reason;
    };
    const Case cases[] = {
        {"ObjectCountAnchor missing", [](ImageBuilder& b) { b.PokeInt(b.OffsetOf(test::kBuiltObjectCountAnchor), 0); },
         "ObjectCountAnchor"},
        {"a pointer site lost", [&](ImageBuilder& b) { b.PokeInt(b.OffsetOf(spread(kIdPointerTable, 396)), 0); },
         "IdPointerTable"},
        {"a record site too many",
         [&](ImageBuilder& b) { b.PokeInt(b.OffsetOf(spare + 0x100), kIdRecordTable.oldBase + 9); }, "IdRecordTable"},
        {"a telling row elsewhere",
         [&](ImageBuilder& b) {
             b.PokeInt(b.OffsetOf(0x55FB10), 0);
             b.PokeInt(b.OffsetOf(spare), kIdPointerTable.oldBase + 28);
         },
         "0x55FB10"},
        {"first telling site holds neither",
         [](ImageBuilder& b) { b.PokeInt(b.OffsetOf(0x4099F0), kIdRecordTable.oldBase + 4); }, "0x4099F0"},
        {"one site alone holds +8",
         [&](ImageBuilder& b) {
             b.PokeInt(b.OffsetOf(spread(kIdPointerTable, 1176)), kIdPointerTable.oldBase + 1176 + 8);
         },
         "IdPointerTable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageBuilder builder({.variant = Variant::Variant2});
        c.damage(builder);
        Opened o = Open(std::move(builder));
        const ExecutableImage before = o.image;
        try {
            Patch(o.image, kDefaults);
            ADD_FAILURE() << "the update went through";
        } catch (const Refusal& refusal) {
            EXPECT_NE(std::string(refusal.what()).find(c.reason), std::string::npos) << refusal.what();
            EXPECT_NE(std::string(refusal.what()).find("Nothing was changed."), std::string::npos);
        }
        ExpectUnchanged(o.image, before);
    }
}

// After an earlier update the IDE pool's place is taken from the image; a value outside the
// image's memory would shrink it by nonsense, so it is refused.
TEST(PatchMapLimits, ForeignEarlierPoolPlaceIsRefused) {
    for (const int kind : {0, 1, 2}) {
        Opened o = OpenStock();
        Patch(o.image, {5000, 385, 1210, 6500, 1385});
        const std::int32_t places[] = {0x300000, kImageBase, o.image.ImageEnd() + 1};
        o.image.WriteInt(0x55FEE9, places[kind]);
        const ExecutableImage before = o.image;
        EXPECT_THROW(Patch(o.image, kDefaults), Refusal);
        ExpectUnchanged(o.image, before);
    }
}

// Whatever lay under the search code before it is written is not taken for a site, and its own
// table operand is one even when the bytes under it said otherwise.
TEST(PatchMapLimits, BytesUnderTheSearchCodeAreNotSites) {
    ImageBuilder builder;
    const std::int32_t code = builder.OffsetOf(kIdSearchPatchAddress);
    builder.PokeInt(code + 9, 0);                             // the stock operand gone
    builder.PokeInt(code + 20, kIdPointerTable.oldBase + 4);  // and a decoy under the code
    builder.PokeInt(code + 101, kIdRecordTable.oldBase + 8);  // straddling its last bytes
    Opened o = Open(std::move(builder));
    const std::int32_t e = o.image.ImageEnd();
    Patch(o.image, kDefaults);
    ExpectMoved(o, kDefaults, e);
    ExpectSearchCode(o, kDefaults, e);
}

// The sites found are exactly those the builder planted, group by group in ascending order.
TEST(LocateIdTable, FindsThePlantedSites) {
    for (const Variant variant : {Variant::Reference, Variant::Variant3}) {
        const Opened o = OpenStock(variant);
        for (const IdTable* table : {&kIdPointerTable, &kIdRecordTable}) {
            const LocatedTable located = LocateIdTable(o.image, *table, false);
            EXPECT_EQ(located.base, table->oldBase);
            EXPECT_EQ(located.shift, 0);
            std::map<std::int32_t, std::vector<std::int32_t>> planted;
            for (const PlantedTableSite& s : IdTableLayout(*table))
                planted[s.groupOffset].push_back(o.builder.OffsetOf(s.address));
            for (std::size_t g = 0; g < table->groups.size(); ++g) {
                auto expected = planted[table->groups[g].offset];
                std::sort(expected.begin(), expected.end());
                EXPECT_EQ(located.groups[g], expected) << table->name << " offset " << table->groups[g].offset;
            }
        }
    }
}

// Wherever an earlier update put a table, its sites are found: when their values share the
// third byte (the usual case), only the fourth, or no byte at all (every position is tried).
TEST(LocateIdTable, FindsTheSitesOfAMovedTableWhereverItLies) {
    const Opened stock = OpenStock();
    const std::int32_t operand = kIdPointerTellingRows[3].site;
    for (const std::int32_t base : {0x00C61000, 0x01000100, 0x0100FF00, 0x00FFFC00}) {
        for (const IdTable* table : {&kIdPointerTable, &kIdRecordTable}) {
            SCOPED_TRACE(std::string(table->name) + " at " + std::to_string(base));
            ExecutableImage image = stock.image;
            image.WriteBytes(kIdSearchPatchAddress, kIdSearchPatch);
            std::map<std::int32_t, std::set<std::int32_t>> expected;
            for (const PlantedTableSite& s : IdTableLayout(*table)) {
                image.WriteInt(s.address, base + s.groupOffset);
                expected[s.groupOffset].insert(stock.builder.OffsetOf(s.address));
            }
            if (table == &kIdPointerTable) {
                image.WriteInt(operand, base);
                expected[0].insert(stock.builder.OffsetOf(operand));
            }
            const LocatedTable located = LocateIdTable(image, *table, true);
            EXPECT_EQ(located.base, base);
            for (std::size_t g = 0; g < table->groups.size(); ++g) {
                const auto& sites = expected[table->groups[g].offset];
                EXPECT_EQ(located.groups[g], std::vector<std::int32_t>(sites.begin(), sites.end()))
                    << "offset " << table->groups[g].offset;
            }
        }
    }
}

// ---- The group's fields ------------------------------------------------------------------

TEST(ApplyMapLimits, RangeEdgesAndTexts) {
    using enum Limit;
    struct Case {
        Limit field;
        const char* text;
        bool accepted;
    };
    const Case cases[] = {
        {Ide, "3885", true},    {Ide, "32768", true},     {Ide, "3884", false},    {Ide, "32769", false},
        {Tobj, "385", true},    {Tobj, "32768", true},    {Tobj, "384", false},    {Tobj, "32769", false},
        {TwoDfx, "1210", true}, {TwoDfx, "100000", true}, {TwoDfx, "1209", false}, {TwoDfx, "100001", false},
        {Ids, "6500", true},    {Ids, "32768", true},     {Ids, "6499", false},    {Ids, "32769", false},
        {Txds, "1385", true},   {Txds, "30000", true},    {Txds, "1384", false},   {Txds, "30001", false},
        {Ide, "", false},       {Ids, "7000.5", false},   {Txds, "abc", false},    {TwoDfx, "-1210", false},
    };
    const Opened stock = OpenStock();
    for (const Case& c : cases) {
        SCOPED_TRACE(RowOf(c.field).KeyName() + " '" + c.text + "'");
        PerLimit<std::string> texts;
        texts[Ide] = "3885";
        texts[Tobj] = "385";
        texts[TwoDfx] = "1210";
        texts[Ids] = "6500";
        texts[Txds] = "1385";
        texts[c.field] = c.text;
        ExecutableImage image = stock.image;
        EXPECT_EQ(ApplyMapLimits(image, texts), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(image.ImageEnd(), PlacementFrom(stock.image.ImageEnd(), ToCheckedMapLimits(texts)).end);
        } else {
            EXPECT_THROW(ToCheckedMapLimits(texts), EConvertError);
            ExpectUnchanged(image, stock.image);
        }
    }
}

}  // namespace
}  // namespace quindle
