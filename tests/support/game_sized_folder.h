// A game folder of the game's size, made from nothing of the real game: 60 IDE and 60 IPL files
// holding 30,000 definitions and 60,000 placements, object.dat, and an archive directory of 6,000
// entries (6.6 MB in all). For timing the game-folder reading as a user meets it.
#pragma once

#include <filesystem>
#include <vector>

namespace quindle::test {

// Writes the folder into `folder` (made if missing).
void WriteGameSizedFolder(const std::filesystem::path& folder);

// The files the game reads of such a folder, in the order it reads them: what a whole-process
// read of the same bytes (`cat`) is given.
std::vector<std::filesystem::path> GameSizedFolderFiles(const std::filesystem::path& folder);

}  // namespace quindle::test
