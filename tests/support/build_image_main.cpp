// Writes a built stock image: quindle-build-image OUT [variant] [length]
// variant: reference (default), variant1 .. variant4; length: 0 for the natural one.
#include <cstdlib>
#include <iostream>
#include <string>

#include "support/image_builder.h"
#include "support/temp_dir.h"

namespace {
constexpr char kUsage[] = "usage: quindle-build-image OUT [reference|variant1..variant4] [length]";
}

int main(int argc, char** argv) {
    using namespace quindle;
    if (test::PrintUsageIfAsked(argc, argv, kUsage)) return 0;
    if (argc < 2) {
        std::cerr << kUsage << "\n";
        return 1;
    }
    Variant variant = Variant::Reference;
    if (argc > 2) {
        bool known = false;
        for (Variant v : test::kAllVariants) {
            // Wrapping the name in std::string makes this compare the text, not two pointers.
            if (argv[2] == std::string(VariantName(v))) {
                variant = v;
                known = true;
            }
        }
        // A wrong name ends the run here, before an image is built or OUT is written.
        if (!known) {
            std::cerr << "unknown variant " << argv[2] << "\n";
            return 1;
        }
    }
    // The length is read only from the third argument, so the variant has to be spelled out to
    // give one. strtol returns 0 for text with no leading number, which selects the natural
    // length.
    const std::int32_t length = argc > 3 ? static_cast<std::int32_t>(std::strtol(argv[3], nullptr, 10)) : 0;
    const auto bytes = test::BuildStockImage(variant, length);
    return test::WriteFileForTool(argv[1], bytes);
}
