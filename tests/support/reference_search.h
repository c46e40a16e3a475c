// The search's matching rule walked byte by byte, exactly as it is described: one pass,
// a match counter that drops to 0 on a mismatch without comparing the failing byte with
// the first pattern byte again. The fast search must agree with it on every input.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace quindle::test {

inline std::vector<std::int32_t> FindAllBytesByteByByte(std::span<const std::uint8_t> image,
                                                        std::span<const std::uint8_t> pattern) {
    std::vector<std::int32_t> hits;
    if (pattern.empty()) return hits;
    std::size_t m = 0;
    for (std::size_t k = 0; k < image.size(); ++k) {
        if (image[k] == pattern[m]) {
            if (++m == pattern.size()) {
                hits.push_back(static_cast<std::int32_t>(k + 1 - pattern.size()));
                m = 0;
            }
        } else {
            m = 0;
        }
    }
    return hits;
}

}  // namespace quindle::test
