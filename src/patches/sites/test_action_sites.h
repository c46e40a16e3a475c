// The places the hidden test action rewrites: code that reads the float at 0x69CC54 is
// pointed at one of two new constants instead.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace quindle {

// What every listed site holds in the stock game.
inline constexpr std::int32_t kTestActionOldTarget = 0x69CC54;

// The two constants and where they are stored.
inline constexpr std::int32_t kTestActionConstantA = 0x69CC24;
inline constexpr float kTestActionValueA = 3072.0f;
inline constexpr std::int32_t kTestActionConstantB = 0x69CC28;
inline constexpr float kTestActionValueB = 1024.0f;

struct TestActionList {
    std::array<std::int32_t, 4> sites;
    std::size_t count;
    std::int32_t newTarget;
    std::span<const std::int32_t> Sites() const { return std::span(sites).first(count); }
};

// Rewritten in this order, list by list, site by site.
inline constexpr std::array<TestActionList, 7> kTestActionLists{{
    {{0x5C02F7, 0x5C0410, 0x5C1C12, 0x5C1D05}, 4, kTestActionConstantB},
    {{0x5C0339, 0x5C0455, 0x5C1D3D, 0x5C1C47}, 4, kTestActionConstantA},
    {{0x5BBF7E, 0x5BBB3E}, 2, kTestActionConstantA},
    {{0x5BC683, 0x5BCBF4}, 2, kTestActionConstantA},
    {{0x5BCEDF, 0x5BCF36}, 2, kTestActionConstantA},
    {{0x5BDE00, 0x5BDF1C, 0x5BE056, 0x5BE182}, 4, kTestActionConstantA},
    {{0x5C2CC3, 0x5C2BE2, 0x5C2A28, 0x5C2A92}, 4, kTestActionConstantA},
}};

// Rewritten only when it holds the old target; it never fails the action.
inline constexpr std::int32_t kTestActionOptionalSite = 0x5BF7C2;
inline constexpr std::int32_t kTestActionOptionalTarget = kTestActionConstantA;

}  // namespace quindle
