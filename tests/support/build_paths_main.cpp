// Writes a generated paths.ipl of the game's size: quindle-build-paths OUT [game|dense]
// game (default): the game's line shape; dense: the same size in shorter lines.
#include <iostream>
#include <string>

#include "support/generated_paths.h"
#include "support/temp_dir.h"

namespace {
constexpr char kUsage[] = "usage: quindle-build-paths OUT [game|dense]";
}

int main(int argc, char** argv) {
    using namespace quindle;
    if (test::PrintUsageIfAsked(argc, argv, kUsage)) return 0;
    const std::string shape = argc > 2 ? argv[2] : "game";
    if (argc < 2 || (shape != "game" && shape != "dense")) {
        std::cerr << kUsage << "\n";
        return 1;
    }
    const auto bytes = shape == "game" ? test::GameSizedPathsFile() : test::DenseGameSizedPathsFile();
    return test::WriteFileForTool(argv[1], bytes);
}
