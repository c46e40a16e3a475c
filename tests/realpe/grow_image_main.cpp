// Opens an executable as the programs do (every reader, the page every open adds), grows the
// game's memory by more pages and saves the result: quindle-grow-image IN OUT PAGES
#include <cstdlib>
#include <iostream>
#include <string>

#include "io/file_io.h"
#include "patches/open_sequence.h"
#include "pe/image.h"
#include "pe/section_table.h"

namespace {
constexpr char kUsage[] = "usage: quindle-grow-image IN OUT PAGES";
}

int main(int argc, char** argv) {
    using namespace quindle;
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::cout << kUsage << "\n";
        return 0;
    }
    if (argc != 4) {
        std::cerr << kUsage << "\n";
        return 1;
    }
    ExecutableImage image;
    std::string why;
    if (!image.LoadImage(argv[1], FileAccess::ReadOnly, &why)) {
        std::cerr << "cannot open " << argv[1] << ": " << why << "\n";
        return 2;
    }
    try {
        (void)ReadCurrentValues(image);
        if (!GrowImage(image, std::atoi(argv[3]) * kPageSize)) {
            std::cerr << "cannot grow by " << argv[3] << " pages\n";
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 3;
    }
    if (const FileResult written = WriteWholeFile(argv[2], image.ImageData()); !written) {
        std::cerr << written.error << "\n";
        return 2;
    }
    return 0;
}
