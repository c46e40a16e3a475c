// Writes a generated game folder of the game's size: quindle-build-game-folder OUT
// (60 IDE and 60 IPL files, 30,000 definitions, 60,000 placements, 6,000 archive entries).
#include <filesystem>
#include <iostream>
#include <string>

#include "support/game_sized_folder.h"
#include "support/temp_dir.h"

namespace {
constexpr char kUsage[] = "usage: quindle-build-game-folder OUT";
}

int main(int argc, char** argv) {
    using namespace quindle;
    if (test::PrintUsageIfAsked(argc, argv, kUsage)) return 0;
    if (argc != 2) {
        std::cerr << kUsage << "\n";
        return 1;
    }
    try {
        test::WriteGameSizedFolder(argv[1]);
    } catch (const std::exception& error) {
        std::cerr << "quindle-build-game-folder: " << error.what() << "\n";
        return 2;
    }
    return 0;
}
