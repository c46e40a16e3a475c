// Every patch on stock images that the fuzzer damages: the image opens (or the open refuses),
// then the patch either completes or refuses, and a refusal leaves the image exactly as it
// was (bytes, windows, ImageEnd). On an undamaged image each patch must also have done what it
// promised. A new patch is one driver and one row in kPatches.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "fuzz_check.h"
#include "limits/limit_table.h"
#include "patches/bounds.h"
#include "patches/ipl_limits.h"
#include "patches/map_limits.h"
#include "patches/node_limits.h"
#include "patches/open_sequence.h"
#include "patches/streaming_memory.h"
#include "patches/test_action.h"
#include "pe/image.h"
#include "support/image_builder.h"

using namespace quindle;

namespace {

template <typename T>
T InRange(FuzzedDataProvider& values, Range<T> range) {
    if constexpr (std::is_floating_point_v<T>) {
        return values.ConsumeFloatingPointInRange<T>(range.lowest, range.highest);
    } else {
        return values.ConsumeIntegralInRange<T>(range.lowest, range.highest);
    }
}

// Drivers: read the patch's values (in range, as the front ends pass them) and apply it.
// `undamaged` tells that the image is a stock image, where the result can be checked.

void RunBounds(ExecutableImage& image, FuzzedDataProvider& values, bool undamaged) {
    const float north = InRange(values, FloatRangeOf(Limit::North));
    const float south = InRange(values, FloatRangeOf(Limit::South));
    const float east = InRange(values, FloatRangeOf(Limit::East));
    const float west = InRange(values, FloatRangeOf(Limit::West));
    const float height = InRange(values, FloatRangeOf(Limit::Height));
    WriteBounds(image, north, south, east, west, height);
    if (undamaged) {
        QUINDLE_FUZZ_CHECK(ReadBounds(image) == SquareBounds({north, south, east, west}));
        QUINDLE_FUZZ_CHECK(ReadHeight(image) == height);
        QUINDLE_FUZZ_CHECK(IsRedirected(image));
    }
}

MapLimitValues MapLimitsInRange(FuzzedDataProvider& values) {
    return {InRange(values, IntRangeOf(Limit::Ide)), InRange(values, IntRangeOf(Limit::Tobj)),
            InRange(values, IntRangeOf(Limit::TwoDfx)), InRange(values, IntRangeOf(Limit::Ids)),
            InRange(values, IntRangeOf(Limit::Txds))};
}

void CheckMapLimits(const ExecutableImage& image, const MapLimitValues& v) {
    const ObjectLimits objects = ReadObjectLimits(image);
    const IdLimits ids = ReadIdLimits(image);
    QUINDLE_FUZZ_CHECK(objects.ide == v.ide && objects.tobj == v.tobj && objects.twoDfx == v.twoDfx);
    QUINDLE_FUZZ_CHECK(ids.ids == v.id && ids.txds == v.txd);
}

// On a stock image a second update follows the first, as when the user updates twice. A first
// update back to the game's own IDE count makes the moved image look unmoved: the second then
// ends fatally at the first IDE address site, with nothing written.
void RunMapLimits(ExecutableImage& image, FuzzedDataProvider& values, bool undamaged) {
    const MapLimitValues first = MapLimitsInRange(values);
    PatchMapLimits(image, first.ide, first.tobj, first.twoDfx, first.id, first.txd);
    if (!undamaged) return;
    CheckMapLimits(image, first);
    const MapLimitValues second = MapLimitsInRange(values);
    if (first.ide == IntRangeOf(Limit::Ide).lowest) {
        const auto once = image.ImageData();
        bool fatal = false;
        try {
            PatchMapLimits(image, second.ide, second.tobj, second.twoDfx, second.id, second.txd);
        } catch (const InvalidOffsetAbort&) {
            fatal = true;
        }
        QUINDLE_FUZZ_CHECK(fatal && image.ImageData() == once);
        return;
    }
    // The second update finds the moved tables by their addresses, and the noise between the
    // planted values can hold such an address (0x00D0333C at file offset 0xD5D0, IdPointerTable
    // + 828 once a boundary update and a reopen put the table at 0xD03000): a refusal is then
    // right, and it must leave the image as the first update did.
    const auto once = image.ImageData();
    try {
        PatchMapLimits(image, second.ide, second.tobj, second.twoDfx, second.id, second.txd);
    } catch (const Refusal&) {
        QUINDLE_FUZZ_CHECK(image.ImageData() == once);
        return;
    }
    CheckMapLimits(image, second);
}

void RunIplLimits(ExecutableImage& image, FuzzedDataProvider& values, bool undamaged) {
    const IplLimits limits{InRange(values, IntRangeOf(Limit::IplStatic)),
                           InRange(values, IntRangeOf(Limit::IplDynamic)),
                           InRange(values, FloatRangeOf(Limit::DrawDistance))};
    WriteIplLimits(image, limits);
    if (undamaged) {
        const IplLimits read = ReadIplLimits(image);
        QUINDLE_FUZZ_CHECK(read.shownStatic == limits.shownStatic);
        QUINDLE_FUZZ_CHECK(read.shownDynamic == limits.shownDynamic);
        QUINDLE_FUZZ_CHECK(read.drawDistance == limits.drawDistance);
    }
}

void RunStreamingMemory(ExecutableImage& image, FuzzedDataProvider& values, bool undamaged) {
    const std::int32_t megabytes = InRange(values, IntRangeOf(Limit::StreamingMb));
    PatchStreamingMemory(image, megabytes);
    if (undamaged) QUINDLE_FUZZ_CHECK(ReadStreamingMemory(image) == megabytes);
}

void RunNodeLimits(ExecutableImage& image, FuzzedDataProvider& values, bool undamaged) {
    NodeLimits limits{};
    for (std::size_t i = 0; i < kNodeSites.size(); ++i) limits[i] = InRange(values, IntRangeOf(kNodeSites[i].limit));
    WriteNodeLimits(image, limits);
    if (undamaged) QUINDLE_FUZZ_CHECK(ReadNodeLimits(image) == limits);
}

// No values: the action stores fixed constants, and a second run must end at its first site
// with nothing written.
void RunTestActionTwice(ExecutableImage& image, FuzzedDataProvider&, bool undamaged) {
    RunTestAction(image);
    if (undamaged) {
        const auto once = image.ImageData();
        bool fatal = false;
        try {
            RunTestAction(image);
        } catch (const InvalidOffsetAbort&) {
            fatal = true;
        }
        QUINDLE_FUZZ_CHECK(fatal);
        QUINDLE_FUZZ_CHECK(image.ImageData() == once);
    }
}

struct PatchDriver {
    const char* name;
    void (*run)(ExecutableImage& image, FuzzedDataProvider& values, bool undamaged);
    // A refused patch must leave the image as it was (all but the IPL group, which writes
    // field by field).
    bool transaction;
};

constexpr PatchDriver kPatches[] = {
    {"bounds", RunBounds, true},    {"map limits", RunMapLimits, true},
    {"IPL", RunIplLimits, false},   {"streaming memory", RunStreamingMemory, true},
    {"nodes", RunNodeLimits, true}, {"test action", RunTestActionTwice, true},
};

// Bytes of the input given to the patch's values; the rest damages the image.
constexpr std::size_t kValueBytes = 64;
// Where the PE header and the section table lie in every built image.
constexpr std::size_t kHeaderBytes = test::kBuiltHeaderSize;

struct Stock {
    std::vector<std::uint8_t> bytes;
    // Buffer offsets where the builder planted something: anchors, values, instructions.
    std::vector<std::size_t> planted;
};

// A stock image as built, or as saved after one boundary update with the stock values (the grid
// instructions already redirected, which later updates skip).
const Stock& StockImage(Variant variant, bool sizeVariant, bool updatedOnce) {
    static std::map<std::tuple<Variant, bool, bool>, Stock> cache;
    const auto key = std::make_tuple(variant, sizeVariant, updatedOnce);
    if (auto found = cache.find(key); found != cache.end()) return found->second;
    const std::int32_t length = sizeVariant ? kSizeVariantLength : 0;
    // Noise instead of zeros between the planted values: searches then skip ahead at memchr
    // speed instead of stopping at every byte, which keeps the instrumented runs fast.
    Stock stock{test::ImageBuilder({.variant = variant, .fileSize = length, .noise = true}).Build(), {}};
    if (updatedOnce) {
        ExecutableImage image(std::move(stock.bytes));
        (void)ReadCurrentValues(image);
        WriteBounds(image, FloatStockOf(Limit::North), FloatStockOf(Limit::South), FloatStockOf(Limit::East),
                    FloatStockOf(Limit::West), FloatStockOf(Limit::Height));
        stock.bytes = image.ImageData();
    }
    const auto blank =
        test::ImageBuilder({.variant = variant, .fileSize = length, .plantStock = false, .noise = true}).Build();
    for (std::size_t i = 0; i < stock.bytes.size(); ++i) {
        if (stock.bytes[i] != blank[i] && (i == 0 || stock.bytes[i - 1] == blank[i - 1])) stock.planted.push_back(i);
    }
    return cache.emplace(key, std::move(stock)).first->second;
}

// Overwrites a few bytes in the headers, around a planted value, or anywhere; or cuts the file short.
// Returns whether anything changed.
bool Damage(std::vector<std::uint8_t>& bytes, const std::vector<std::size_t>& planted, FuzzedDataProvider& input) {
    bool changed = false;
    while (input.remaining_bytes() > 0 && !bytes.empty()) {
        std::size_t at = 0;
        switch (input.ConsumeIntegralInRange(0, 7)) {
            case 0:
            case 1: at = input.ConsumeIntegralInRange<std::size_t>(0, kHeaderBytes - 1); break;
            case 2:
            case 3:
            case 4: {
                const std::size_t site = planted[input.ConsumeIntegralInRange<std::size_t>(0, planted.size() - 1)];
                at = std::max<std::size_t>(site, 16) - 16 + input.ConsumeIntegralInRange<std::size_t>(0, 64);
                break;
            }
            case 5:
            case 6: at = input.ConsumeIntegralInRange<std::size_t>(0, bytes.size() - 1); break;
            default:
                bytes.resize(input.ConsumeIntegralInRange<std::size_t>(0, bytes.size() - 1));
                changed = true;
                continue;
        }
        const auto patch = input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(1, 8));
        for (std::size_t i = 0; i < patch.size() && at + i < bytes.size(); ++i) {
            changed |= bytes[at + i] != patch[i];
            bytes[at + i] = patch[i];
        }
    }
    return changed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const auto variant =
        test::kAllVariants[input.ConsumeIntegralInRange<std::size_t>(0, test::kAllVariants.size() - 1)];
    const bool sizeVariant = input.ConsumeBool();
    const bool updatedOnce = input.ConsumeBool();
    const PatchDriver& patch = kPatches[input.ConsumeIntegralInRange<std::size_t>(0, std::size(kPatches) - 1)];
    const auto valueBytes = input.ConsumeBytes<std::uint8_t>(kValueBytes);
    FuzzedDataProvider values(valueBytes.data(), valueBytes.size());

    const Stock& stock = StockImage(variant, sizeVariant, updatedOnce);
    std::vector<std::uint8_t> bytes = stock.bytes;
    const bool undamaged = !Damage(bytes, stock.planted, input);

    ExecutableImage image(std::move(bytes));
    try {
        (void)ReadCurrentValues(image);
    } catch (const Refusal&) {
        QUINDLE_FUZZ_CHECK(!undamaged);
        return 0;
    } catch (const InvalidOffsetAbort&) {
        QUINDLE_FUZZ_CHECK(!undamaged);
        return 0;
    }

    const ExecutableImage before = image;
    const auto unchanged = [&] {
        return image.ImageData() == before.ImageData() && image.FirstWindow() == before.FirstWindow() &&
               image.SecondWindow() == before.SecondWindow() && image.ImageEnd() == before.ImageEnd();
    };
    try {
        patch.run(image, values, undamaged);
        QUINDLE_FUZZ_CHECK(image.GetImageSize() >= before.GetImageSize());
    } catch (const Refusal&) {
        QUINDLE_FUZZ_CHECK(!undamaged);
        QUINDLE_FUZZ_CHECK(!patch.transaction || unchanged());
    } catch (const InvalidOffsetAbort&) {
        QUINDLE_FUZZ_CHECK(!undamaged);
        QUINDLE_FUZZ_CHECK(!patch.transaction || unchanged());
    }
    return 0;
}
