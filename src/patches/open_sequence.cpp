/*
 * Fills one CurrentValues from the separate limit readers. Values that come as optionals may be
 * missing and stay empty, while the node limits are plain numbers. Nothing is caught here, so a
 * throwing reader yields no result at all.
 */
#include "patches/open_sequence.h"

#include "patches/bounds.h"
#include "patches/ipl_limits.h"
#include "patches/map_limits.h"
#include "patches/node_limits.h"
#include "patches/streaming_memory.h"
#include "pe/section_table.h"

namespace quindle {

namespace {

template <typename T>
std::optional<double> Widened(const std::optional<T>& value) {
    // An absent value stays absent rather than turning into 0. The wrap is spelled out because a
    // bare double and nullopt share no common type.
    return value ? std::optional<double>(*value) : std::nullopt;
}

void PutBounds(LimitValues& values, const std::optional<Bounds>& bounds) {
    if (!bounds) return;
    values[Limit::North] = bounds->north;
    values[Limit::South] = bounds->south;
    values[Limit::East] = bounds->east;
    values[Limit::West] = bounds->west;
}

}  // namespace

CurrentValues ReadCurrentValues(ExecutableImage& image) {
    CheckSectionTable(image);
    CurrentValues current;
    LimitValues& values = current.values;
    const ObjectLimits objects = ReadObjectLimits(image);
    values[Limit::Ide] = Widened(objects.ide);
    values[Limit::Tobj] = Widened(objects.tobj);
    values[Limit::TwoDfx] = Widened(objects.twoDfx);
    PutBounds(values, ReadBounds(image));
    values[Limit::Height] = Widened(ReadHeight(image));
    const IdLimits ids = ReadIdLimits(image);
    values[Limit::Ids] = Widened(ids.ids);
    values[Limit::Txds] = Widened(ids.txds);
    // ReadNodeLimits below relies on this having run, so it cannot move up among the searches.
    ReadSectionTable(image);
    current.variant = image.DetectVariant();
    current.sizeVariant = image.IsSizeVariant();
    current.redirected = IsRedirected(image);
    const IplLimits ipl = ReadIplLimits(image);
    values[Limit::IplStatic] = ipl.shownStatic;
    values[Limit::IplDynamic] = ipl.shownDynamic;
    values[Limit::DrawDistance] = ipl.drawDistance;
    values[Limit::StreamingMb] = ReadStreamingMemory(image);
    const NodeLimits nodes = ReadNodeLimits(image);
    // The table names the limit for each slot: nodes[0] goes to PtrNodes, nodes[3] to ObjectNodes.
    for (std::size_t i = 0; i < kNodeSites.size(); ++i) values[kNodeSites[i].limit] = nodes[i];
    return current;
}

}  // namespace quindle
