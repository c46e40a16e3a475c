// The fitting of paths.ipl as it was first written, line by line through strings and the
// general number routines: the reference that FitPathLines must equal byte for byte.
#pragma once

#include <cstdint>
#include <span>

#include "gamedata/paths_ipl.h"

namespace quindle::test {

PathsFit ReferenceFitPathLines(std::span<const std::uint8_t> file, float imageMultiplier, float extent,
                               char decimalSeparator);

// Every observable part of two fittings is the same.
inline bool SameFit(const PathsFit& a, const PathsFit& b) {
    const auto sameMessages = [&] {
        if (a.messages.size() != b.messages.size()) return false;
        for (std::size_t m = 0; m < a.messages.size(); ++m) {
            if (a.messages[m].kind != b.messages[m].kind || a.messages[m].caption != b.messages[m].caption ||
                a.messages[m].text != b.messages[m].text) {
                return false;
            }
        }
        return true;
    };
    const auto sameNumber = [](double x, double y) { return x == y || (x != x && y != y); };
    return a.outcome == b.outcome && a.comment == b.comment && sameNumber(a.oldMultiplier, b.oldMultiplier) &&
           sameNumber(a.newMultiplier, b.newMultiplier) && sameMessages() && a.bytes == b.bytes &&
           a.badLine == b.badLine && a.rescaledLines == b.rescaledLines && a.removedLines == b.removedLines;
}

}  // namespace quindle::test
