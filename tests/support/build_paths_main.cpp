// Writes a generated paths.ipl of the game's size: quindle-build-paths OUT [game|dense]
// game (default): the game's line shape; dense: the same size in shorter lines.
#include <exception>
#include <iostream>
#include <string>

#include "core/path_text.h"
#include "support/generated_paths.h"
#include "support/temp_dir.h"

int main(int argc, char** argv) {
    using namespace quindle;
    const std::string shape = argc > 2 ? argv[2] : "game";
    if (argc < 2 || (shape != "game" && shape != "dense")) {
        std::cerr << "usage: quindle-build-paths OUT [game|dense]\n";
        return 1;
    }
    const auto bytes = shape == "game" ? testing::GameSizedPathsFile() : testing::DenseGameSizedPathsFile();
    try {
        testing::WriteFileBytes(PathFromUtf8(argv[1]), bytes);
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 2;
    }
    return 0;
}
