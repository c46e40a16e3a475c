// The places where the game keeps the addresses, counts and sizes of the five arrays the map
// limits move: the three object pools, the count families of the ID and TXD limits, the two ID
// tables and the ID search code. Every address is a game address of the reference layout.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "pe/image.h"

namespace quindle {

// Where the current counts are read: at these distances from the anchors' first bytes.
inline constexpr Anchor kObjectCountAnchor{0x00003443, static_cast<std::int32_t>(0xC35B42A0u)};
inline constexpr Anchor kIdCountAnchor{0x0FFFFD83, 0x00013084};
inline constexpr Anchor kTxdCountAnchor{0x0C244489, static_cast<std::int32_t>(0xC1891074u)};

inline constexpr std::int32_t kIdeCountAt = 19;     // after ObjectCountAnchor
inline constexpr std::int32_t kTobjCountAt = 82;    // after ObjectCountAnchor
inline constexpr std::int32_t kTwoDfxCountAt = 391; // after ObjectCountAnchor
inline constexpr std::int32_t kIdCountAt = 30;      // after IdCountAnchor
inline constexpr std::int32_t kTxdCountAt = 9;      // after TxdCountAnchor

// A group of address sites of a moved array: each site holds the array's base + offset.
struct TableGroup {
    std::int32_t offset;
    std::int32_t sites;
};

// ---- Object pools -------------------------------------------------------------------------
// A pool's byte size is count x element size + 4. Its address sites are listed group by
// group in the order of `groups`.

struct ObjectPool {
    const char* name;
    std::int32_t oldBase;
    std::int32_t elementSize;
    std::array<TableGroup, 3> groups;
    std::span<const std::int32_t> addressSites;
    std::int32_t sizeSite;
    std::span<const std::int32_t> countSites;
    std::int32_t defaultCount;

    constexpr std::int32_t SizeFor(std::int32_t count) const { return count * elementSize + 4; }
};

// IDE object definitions: offset 0, then 43 sites at offset 12, then offset 16.
inline constexpr std::array<std::int32_t, 45> kIdeAddressSites{{
    0x55FEE9, 0x55F732, 0x55F755, 0x55F75B, 0x55F764, 0x55F83A, 0x55F842, 0x55F858,
    0x55F9BA, 0x55FB24, 0x55FB2E, 0x55FBB3, 0x55FBB9, 0x55FBC2, 0x55FBFA, 0x55FC17,
    0x55FC1D, 0x55FC26, 0x55FC5E, 0x55FC7B, 0x55FC81, 0x55FC8A, 0x55FCC2, 0x55FCDF,
    0x55FCE5, 0x55FCEE, 0x55FD26, 0x55FD43, 0x55FD49, 0x55FD52, 0x55FD8A, 0x55FDA7,
    0x55FDAD, 0x55FDB6, 0x55FDEE, 0x55FE0B, 0x55FE11, 0x55FE1A, 0x55FE52, 0x55FE6F,
    0x55FE75, 0x55FE7E, 0x55FEE0, 0x55FEF3, 0x55FED2,
}};
inline constexpr std::array<std::int32_t, 20> kIdeCountSites{{
    0x55F736, 0x55F743, 0x55FB32, 0x55FBA1, 0x55FBFE, 0x55FC05, 0x55FC62, 0x55FC69,
    0x55FCC6, 0x55FCCD, 0x55FD2A, 0x55FD31, 0x55FD8E, 0x55FD95, 0x55FDF2, 0x55FDF9,
    0x55FE56, 0x55FE5D, 0x55FEC1, 0x5602A7,
}};

// Time objects: offset 0, then 11 sites at offset 12, then offset 16.
inline constexpr std::array<std::int32_t, 13> kTobjAddressSites{{
    0x55FF28, 0x55F6E2, 0x55F705, 0x55F70B, 0x55F714, 0x55F86E, 0x55F876, 0x55F893,
    0x55F9CE, 0x55FB96, 0x55FF1F, 0x55FF32, 0x55FF11,
}};
inline constexpr std::array<std::int32_t, 4> kTobjCountSites{{
    0x55F6E6, 0x55F6F3, 0x55FF00, 0x560247,
}};

// 2dfx objects: offset 0, then 8 sites at offset 12, then offset 16.
inline constexpr std::array<std::int32_t, 10> kTwoDfxAddressSites{{
    0x56005D, 0x55F571, 0x55F989, 0x55F991, 0x55F9A8, 0x55F9B0, 0x55FB38, 0x560054,
    0x560067, 0x560046,
}};
inline constexpr std::array<std::int32_t, 4> kTwoDfxCountSites{{
    0x48BAF7, 0x48BAFE, 0x560035, 0x560087,
}};

// In the order they are moved.
inline constexpr std::array<ObjectPool, 3> kObjectPools{{
    {"IDE", 0x709EA0, 68, {{{0, 1}, {12, 43}, {16, 1}}}, kIdeAddressSites, 0x55FA42, kIdeCountSites, 3885},
    {"TOBJ", 0x74A6A4, 80, {{{0, 1}, {12, 11}, {16, 1}}}, kTobjAddressSites, 0x55FA53, kTobjCountSites, 385},
    {"2dfx", 0x75EF04, 52, {{{0, 1}, {12, 8}, {16, 1}}}, kTwoDfxAddressSites, 0x55FAA8, kTwoDfxCountSites, 1210},
}};

// The first address site of the IDE pool: after an update it holds where that update placed the pools.
inline constexpr std::int32_t kIdePoolBaseSite = kIdeAddressSites[0];

// ---- Count families of the ID and TXD limits ------------------------------------------------
// Every site of a family holds sign x ((ID) + (TXD) + add) for the counts the game was built with.

struct CountFamily {
    const char* name;
    std::span<const std::int32_t> sites;
    bool withId;
    bool withTxd;
    std::int32_t add;
    std::int32_t sign;

    constexpr std::int32_t ValueFor(std::int32_t id, std::int32_t txd) const {
        return sign * ((withId ? id : 0) + (withTxd ? txd : 0) + add);
    }
};

inline constexpr std::array<std::int32_t, 136> kIdSites{{
    0x401573, 0x40998B, 0x409B27, 0x409B9F, 0x409BA9, 0x409BC2, 0x409BCA, 0x409BD8,
    0x409C37, 0x409C8A, 0x409D09, 0x409D0F, 0x409D27, 0x409D2F, 0x409D3C, 0x409D9A,
    0x409DC9, 0x409E49, 0x409E4F, 0x409E67, 0x409E6F, 0x409E7C, 0x409EDA, 0x409F09,
    0x409F89, 0x409F8F, 0x409FA7, 0x409FAF, 0x409FBC, 0x40A01A, 0x40A0D8, 0x40A153,
    0x40A159, 0x40A171, 0x40A179, 0x40A186, 0x40A1E4, 0x40A39F, 0x40A414, 0x40A41E,
    0x40A437, 0x40A43F, 0x40A44D, 0x40A4B2, 0x40A612, 0x40A69A, 0x40A719, 0x40A71F,
    0x40A737, 0x40A73F, 0x40A74C, 0x40A7AA, 0x40A7C7, 0x40A7CD, 0x40A7E5, 0x40A7ED,
    0x40A7FA, 0x40A858, 0x40A8CC, 0x40A94A, 0x40A950, 0x40A968, 0x40A970, 0x40A97D,
    0x40A9E2, 0x40AD79, 0x40ADF5, 0x40AE06, 0x40AE1F, 0x40AE27, 0x40AE35, 0x40AE94,
    0x40AEB9, 0x40B818, 0x40B92C, 0x40BA2F, 0x40BA64, 0x40BAF2, 0x40BD0F, 0x40BD40,
    0x40BF64, 0x40C021, 0x40C23F, 0x40C417, 0x40C5EB, 0x40C642, 0x40C6B4, 0x40C6D2,
    0x40C7AB, 0x40C7EC, 0x40C859, 0x40C906, 0x40C922, 0x40C9F1, 0x40CA2D, 0x40CA5D,
    0x40CABF, 0x40CAFE, 0x40CB26, 0x40D45E, 0x40D5E7, 0x40D612, 0x40D708, 0x40D722,
    0x40D826, 0x40D835, 0x40D941, 0x40D98C, 0x40E37E, 0x40E42B, 0x40E43E, 0x40FCDD,
    0x40FFAB, 0x40FFE0, 0x410048, 0x4105FF, 0x45E8B8, 0x48DD17, 0x4C28BE, 0x4C2905,
    0x4C295A, 0x4C61DE, 0x55F80B, 0x56F3F5, 0x56F3FD, 0x580A47, 0x604799, 0x60480F,
    0x604D3D, 0x604DB8, 0x61DAE1, 0x61DAF6, 0x61DC41, 0x61DCE4, 0x62A7A2, 0x62A9C4,
}};
inline constexpr std::array<std::int32_t, 15> kMinusIdSites{{
    0x40B93C, 0x40C43B, 0x40C485, 0x40C4A2, 0x40C4BC, 0x40C6E2, 0x40C869, 0x40C875,
    0x40C88A, 0x40C932, 0x40D477, 0x40D622, 0x40D633, 0x40D732, 0x40D845,
}};
inline constexpr std::array<std::int32_t, 9> kTxdSites{{
    0x41065F, 0x580FD6, 0x58102D, 0x61D98C, 0x61D9E6, 0x61DAA6, 0x61DBA6, 0x61DCFC,
    0x61DD3A,
}};
inline constexpr std::array<std::int32_t, 45> kIdPlusTxdSites{{
    0x409995, 0x409B2F, 0x409BD0, 0x409C92, 0x409D34, 0x409DD1, 0x409E74, 0x409F11,
    0x409FB4, 0x40A0E0, 0x40A17E, 0x40A3A7, 0x40A445, 0x40A61A, 0x40A6A2, 0x40A744,
    0x40A7F2, 0x40A8D3, 0x40A975, 0x40AD81, 0x40AE2D, 0x40AEC1, 0x40B934, 0x40C423,
    0x40C507, 0x40C64A, 0x40C6DA, 0x40C6F7, 0x40C861, 0x40C92A, 0x40C947, 0x40D466,
    0x40D61A, 0x40D72A, 0x40D742, 0x40D83D, 0x40D853, 0x40FD1B, 0x40FFE8, 0x629FBA,
    0x62A026, 0x62A1F9, 0x62A312, 0x62A64C, 0x62A662,
}};
inline constexpr std::array<std::int32_t, 6> kMinusIdPlusTxdSites{{
    0x40C517, 0x40C533, 0x40C707, 0x40C957, 0x40D752, 0x40D863,
}};
inline constexpr std::array<std::int32_t, 30> kIdPlusTxdPlus31Sites{{
    0x40496B, 0x405B86, 0x40B94D, 0x40BA89, 0x40BD6C, 0x40BD89, 0x40BDA7, 0x40C50F,
    0x40C582, 0x40C652, 0x40C6FF, 0x40C722, 0x40C94F, 0x40C972, 0x40D652, 0x40D74A,
    0x40D762, 0x40D85B, 0x40D872, 0x40E457, 0x40FD48, 0x51562B, 0x51563A, 0x51564A,
    0x51565A, 0x51566E, 0x535DB1, 0x535F12, 0x631A12, 0x631A9F,
}};
inline constexpr std::array<std::int32_t, 8> kMinusIdPlusTxdPlus31Sites{{
    0x40B955, 0x40C596, 0x40C72A, 0x40C97A, 0x40D65A, 0x40D66B, 0x40D76A, 0x40D87A,
}};
inline constexpr std::array<std::int32_t, 2> kIdPlusTxdPlus58Sites{{
    0x40B453, 0x4102B2,
}};
inline constexpr std::array<std::int32_t, 1> kIdMinus8Sites{{0x55FB1C}};

// In the order they are written.
inline constexpr std::array<CountFamily, 9> kCountFamilies{{
    {"ID", kIdSites, true, false, 0, 1},
    {"minus ID", kMinusIdSites, true, false, 0, -1},
    {"TXD", kTxdSites, false, true, 0, 1},
    {"ID plus TXD", kIdPlusTxdSites, true, true, 0, 1},
    {"minus (ID plus TXD)", kMinusIdPlusTxdSites, true, true, 0, -1},
    {"ID plus TXD plus 31", kIdPlusTxdPlus31Sites, true, true, 31, 1},
    {"minus (ID plus TXD plus 31)", kMinusIdPlusTxdPlus31Sites, true, true, 31, -1},
    {"ID plus TXD plus 58", kIdPlusTxdPlus58Sites, true, true, 58, 1},
    {"ID minus 8", kIdMinus8Sites, true, false, -8, 1},
}};

// ---- The two ID tables ----------------------------------------------------------------------
// Their address sites are too many to list: they are found in the image by the values they
// hold (see map_limits.cpp). The telling rows below are sites whose place is known, which
// every search must find in their groups.

// A site known to belong to the group with the given offset.
struct TellingRow {
    std::int32_t groupOffset;
    std::int32_t site;
};

// A group of IdRecordTable that points at the end of the ID records or of the TXD records,
// so its offset follows the counts: 20 x (ID [+ TXD]) + add. Its sites are listed.
struct TailGroup {
    bool pastTxds;
    std::int32_t add;
    std::array<std::int32_t, 2> sites;
    std::int32_t siteCount;
};

struct IdTable {
    const char* name;
    std::int32_t oldBase;
    std::int32_t entrySize;
    std::span<const TableGroup> groups;       // found by their values, ascending offsets
    std::span<const TellingRow> tellingRows;  // the first is the offset-0 group's first site
    std::span<const TailGroup> tailGroups;    // after `groups`, in this order
};

// IdPointerTable: 4-byte entries indexed by ID.
inline constexpr std::array<TableGroup, 38> kIdPointerGroups{{
    {0, 548}, {4, 2}, {8, 3}, {12, 3}, {16, 2}, {20, 1},
    {24, 1}, {28, 4}, {388, 2}, {392, 2}, {396, 2}, {400, 2},
    {404, 2}, {408, 2}, {412, 2}, {416, 2}, {436, 1}, {564, 1},
    {580, 1}, {624, 1}, {628, 1}, {648, 2}, {652, 1}, {660, 1},
    {828, 1}, {844, 1}, {880, 1}, {944, 1}, {960, 1}, {964, 1},
    {968, 1}, {972, 1}, {976, 1}, {980, 1}, {984, 1}, {988, 1},
    {1032, 1}, {1176, 4},
}};
inline constexpr std::array<TellingRow, 12> kIdPointerTellingRows{{
    {0, 0x4014F0}, {0, 0x40150D}, {0, 0x401533},
    {0, 0x45E865},  // the table operand inside the ID search code
    {28, 0x45E02B}, {28, 0x53AC13}, {28, 0x53B432}, {28, 0x55FB10},
    {1176, 0x4FF651}, {1176, 0x4FF9F4}, {1176, 0x4FFBF2}, {1176, 0x4FFEA6},
}};

// IdRecordTable: 20-byte records indexed by ID, then the TXDs' records and 66 more.
inline constexpr std::array<TableGroup, 98> kIdRecordGroups{{
    {0, 134}, {4, 45}, {8, 90}, {9, 98}, {10, 17}, {12, 19},
    {16, 25}, {28, 1}, {40, 4}, {44, 1}, {48, 5}, {49, 2},
    {60, 4}, {64, 1}, {68, 3}, {69, 2}, {80, 4}, {84, 1},
    {88, 3}, {89, 2}, {108, 1}, {128, 1}, {1940, 8}, {1944, 2},
    {1948, 3}, {1949, 4}, {1960, 8}, {1964, 2}, {1968, 3}, {1969, 4},
    {1980, 8}, {1984, 2}, {1988, 3}, {1989, 4}, {2000, 8}, {2004, 2},
    {2008, 3}, {2009, 4}, {2020, 8}, {2024, 2}, {2028, 3}, {2029, 4},
    {2040, 8}, {2044, 2}, {2048, 3}, {2049, 4}, {2060, 8}, {2064, 2},
    {2068, 3}, {2069, 4}, {2080, 8}, {2084, 2}, {2088, 3}, {2089, 4},
    {2180, 3}, {2184, 1}, {2188, 2}, {2189, 2}, {2748, 2}, {2928, 2},
    {3140, 4}, {3144, 1}, {3148, 3}, {3149, 2}, {3208, 1}, {3240, 4},
    {3244, 1}, {3248, 3}, {3249, 2}, {3260, 4}, {3264, 1}, {3268, 3},
    {3269, 2}, {3300, 4}, {3304, 1}, {3308, 4}, {3309, 2}, {3628, 1},
    {4328, 1}, {4400, 4}, {4404, 1}, {4408, 3}, {4409, 2}, {4720, 4},
    {4724, 1}, {4728, 2}, {4729, 2}, {4808, 1}, {4828, 1}, {4848, 1},
    {4868, 1}, {4888, 1}, {4908, 1}, {4928, 1}, {4948, 1}, {5228, 1},
    {5548, 1}, {5828, 1},
}};
inline constexpr std::array<TellingRow, 3> kIdRecordTellingRows{{
    {0, 0x4099F0}, {0, 0x409B59}, {0, 0x409B61},
}};
inline constexpr std::array<TailGroup, 3> kIdRecordTailGroups{{
    {false, 8, {0x40BD2D, 0x410651}, 2},  // 20 x ID + 8
    {true, 8, {0x62A309, 0}, 1},          // 20 x (ID + TXD) + 8
    {true, 9, {0x62A01B, 0}, 1},          // 20 x (ID + TXD) + 9
}};
inline constexpr std::int32_t kIdRecordExtraRecords = 66;

inline constexpr IdTable kIdPointerTable{"IdPointerTable", 0x92D4C8, 4, kIdPointerGroups, kIdPointerTellingRows, {}};
inline constexpr IdTable kIdRecordTable{"IdRecordTable", 0x94DDD0, 20, kIdRecordGroups, kIdRecordTellingRows,
                                        kIdRecordTailGroups};

// ---- The ID search code ---------------------------------------------------------------------
// Written once per executable over the game's own search: it walks the (moved) IdPointerTable up
// to the ID count. Its calls are relative, so it is valid only at this address, and only as long
// as the routines it calls lie where the reference layout has them (see IdSearchCodeFor).
inline constexpr std::int32_t kIdSearchPatchAddress = 0x45E85C;
// The game's code there starts with a short jump.
inline constexpr std::uint8_t kIdSearchPatchStockByte = 0xEB;
inline constexpr std::array<std::uint8_t, 103> kIdSearchPatch{{
    0xEB, 0x58, 0x89, 0xC0, 0x89, 0xE8, 0x8B, 0x0C, 0x85, 0xC8, 0xD4, 0x92,
    0x00, 0x85, 0xC9, 0x74, 0x48, 0x8D, 0x44, 0x24, 0x14, 0x83, 0xC1, 0x04,
    0x51, 0x50, 0xE8, 0xE5, 0x3C, 0x1E, 0x00, 0x31, 0xD2, 0x59, 0x59, 0x0F,
    0xB7, 0xCA, 0x8A, 0x44, 0x0C, 0x14, 0x3C, 0x61, 0x72, 0x09, 0x3C, 0x7A,
    0x77, 0x05, 0x80, 0x44, 0x0C, 0x14, 0xE0, 0x42, 0x66, 0x83, 0xFA, 0x15,
    0x72, 0xE5, 0x8D, 0x44, 0x24, 0x14, 0x57, 0x50, 0xE8, 0x7B, 0x3D, 0x1E,
    0x00, 0x85, 0xC0, 0x59, 0x59, 0x75, 0x0A, 0x89, 0xE8, 0xB3, 0x01, 0x89,
    0x86, 0xE0, 0x1D, 0x7D, 0x00, 0x45, 0x81, 0xFD, 0x64, 0x19, 0x00, 0x00,
    0x73, 0x05, 0x84, 0xDB, 0x74, 0x9E, 0x90,
}};

// A relative call inside the ID search code: where its 32-bit displacement lies (from the
// block's first byte; the call ends right after it) and the game routine it reaches, as a
// reference-layout address. The bytes above hold the displacements of the reference layout.
struct RelativeCall {
    std::int32_t displacementAt;
    std::int32_t target;
    constexpr std::int32_t End() const { return displacementAt + 4; }
};
inline constexpr std::array<RelativeCall, 2> kIdSearchPatchCalls{{
    {27, 0x642560},  // copies a name
    {69, 0x642620},  // compares two names, 0 when equal
}};

}  // namespace quindle
