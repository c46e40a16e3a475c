// File names beyond ASCII, and the Windows side of replacing a file: attributes kept, a file in use
// refused. On Windows every path here goes through the wide-character calls; a path that took the
// ANSI code page on the way would come out with '?' for these letters and miss its file.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "io/file_io.h"
#include "io/path_text.h"
#include "io/windows_api.h"
#include "pe/image.h"
#include "support/failing_file_ops.h"
#include "support/temp_dir.h"

namespace quindle {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

const std::vector<std::uint8_t> kOld{'M', 'Z', '\r', '\n', 0, 1, 2, '\n'};
const std::vector<std::uint8_t> kNew{'M', 'Z', '\n', '\r', '\n', 0xff, 0x1a, '\r'};

// The names in a folder, as UTF-8.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(PathToUtf8(entry.path().filename()));
    return names;
}

TEST(FileNames, NonAsciiNamesAreWrittenReadCopiedAndLoadedUnderTheirOwnName) {
    TempDir dir;
    const std::string folderName = "Spiele \xC3\xA4\xC3\xB6\xC3\xBC";   // "Spiele äöü"
    const std::string exeName = "gta-vc \xE6\x97\xA5\xE6\x9C\xAC.exe";  // "gta-vc 日本.exe"
    const std::string backupName =
        "\xCE\xB1\xCE\xBD\xCF\x84\xCE\xAF\xCE\xB3\xCF\x81\xCE\xB1\xCF\x86\xCE\xBF.bak";  // Greek
    const fs::path folder = dir.path() / PathFromUtf8(folderName);
    fs::create_directory(folder);
    const fs::path exe = folder / PathFromUtf8(exeName);
    const fs::path backup = folder / PathFromUtf8(backupName);

    ASSERT_TRUE(WriteWholeFile(exe, kOld));
    ASSERT_TRUE(WriteWholeFile(exe, kNew));  // over the existing file
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(exe, bytes));
    EXPECT_EQ(bytes, kNew);  // CR and LF bytes as they were: binary all the way
    ASSERT_TRUE(CopyWholeFile(exe, backup));
    EXPECT_EQ(ReadFileBytes(backup), kNew);

    for (FileAccess access : {FileAccess::ReadOnly, FileAccess::ReadWrite}) {
        ExecutableImage image;
        std::string why;
        ASSERT_TRUE(image.LoadImage(exe, access, &why)) << why;
        EXPECT_EQ(image.ImageData(), kNew);
    }
    EXPECT_EQ(Names(dir.path()), std::set<std::string>{folderName});
    EXPECT_EQ(Names(folder), (std::set<std::string>{exeName, backupName}));
}

TEST(FileNames, MessagesNameTheFileInUtf8) {
    TempDir dir;
    const std::string name = "fehlt-\xC3\x9F.exe";  // "fehlt-ß.exe"
    const fs::path missing = dir.path() / PathFromUtf8(name);
    std::vector<std::uint8_t> bytes;
    const FileResult read = ReadWholeFile(missing, bytes);
    EXPECT_FALSE(read);
    EXPECT_NE(read.error.find(PathToUtf8(missing)), std::string::npos) << read.error;
    const FileResult copied = CopyWholeFile(missing, dir.path() / "x.bak");
    EXPECT_NE(copied.error.find(name), std::string::npos) << copied.error;
}

#ifdef _WIN32

// The spellings of one Windows path: drive letter and backslashes as Windows prints them, forward
// slashes as many programs and people write them, and a mix.
TEST(WindowsFileNames, DriveLettersAndEitherSlashReachTheSameFile) {
    TempDir dir;
    fs::create_directory(dir / "game");
    const std::string folder = PathToUtf8(fs::absolute(dir.path()));
    ASSERT_GE(folder.size(), 3u);
    ASSERT_EQ(folder.substr(1, 2), ":\\") << folder;
    std::string forward = folder;
    for (char& c : forward) c = c == '\\' ? '/' : c;

    const std::string spellings[] = {folder + "\\game\\gta-vc.exe", forward + "/game/gta-vc.exe",
                                     forward + "/game\\gta-vc.exe"};
    std::uint8_t round = 0;
    for (const std::string& spelling : spellings) {
        SCOPED_TRACE(spelling);
        const std::vector<std::uint8_t> bytes{'M', 'Z', ++round};
        ASSERT_TRUE(WriteWholeFile(PathFromUtf8(spelling), bytes));
        EXPECT_EQ(ReadFileBytes(dir / "game" / "gta-vc.exe"), bytes);
        EXPECT_EQ(Names(dir / "game"), std::set<std::string>{"gta-vc.exe"});
    }
}

// Replacing keeps what Windows keeps of a file: hidden, system and archive attributes.
TEST(WindowsFileNames, ReplacingAFileKeepsItsAttributes) {
    TempDir dir;
    const fs::path target = dir / "gta-vc.exe";
    WriteFileBytes(target, kOld);
    const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
    ASSERT_TRUE(::SetFileAttributesW(target.c_str(), kept));

    ASSERT_TRUE(WriteWholeFile(target, kNew));
    EXPECT_EQ(ReadFileBytes(target), kNew);
    EXPECT_EQ(::GetFileAttributesW(target.c_str()) & (kept | FILE_ATTRIBUTE_READONLY), kept);
    EXPECT_EQ(Names(dir.path()), std::set<std::string>{"gta-vc.exe"});
}

// Where no file can be made beside it, the file is written in place through the same handles,
// reads and length setting, and keeps its attributes as it keeps everything else.
TEST(WindowsFileNames, AFileWrittenInPlaceKeepsItsAttributes) {
    TempDir dir;
    const fs::path target = dir / "gta-vc.exe";
    WriteFileBytes(target, kNew);
    const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
    ASSERT_TRUE(::SetFileAttributesW(target.c_str(), kept));
    test::FailingFileOps noTemporary({test::FailStep::Create, 0});

    const FileResult result = WriteWholeFile(target, kOld, noTemporary);
    ASSERT_TRUE(result) << result.error;
    EXPECT_TRUE(result.inPlace);
    EXPECT_EQ(ReadFileBytes(target), kOld);
    EXPECT_EQ(::GetFileAttributesW(target.c_str()) & (kept | FILE_ATTRIBUTE_READONLY), kept);
    EXPECT_EQ(Names(dir.path()), std::set<std::string>{"gta-vc.exe"});
}

// A file another program holds without sharing it for writing (the game while it runs) is refused
// and kept as it was; once it is let go, the write goes through.
TEST(WindowsFileNames, AFileInUseIsRefusedAndKept) {
    TempDir dir;
    const fs::path target = dir / "gta-vc.exe";
    WriteFileBytes(target, kOld);
    const HANDLE held =
        ::CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    const FileResult refused = WriteWholeFile(target, kNew);
    ExecutableImage image;
    const bool loadedForWriting = image.LoadImage(target, FileAccess::ReadWrite);
    ::CloseHandle(held);

    EXPECT_FALSE(refused);
    EXPECT_NE(refused.error.find(PathToUtf8(target)), std::string::npos) << refused.error;
    EXPECT_FALSE(loadedForWriting);
    EXPECT_EQ(ReadFileBytes(target), kOld);
    EXPECT_EQ(Names(dir.path()), std::set<std::string>{"gta-vc.exe"});
    ASSERT_TRUE(WriteWholeFile(target, kNew));
    EXPECT_EQ(ReadFileBytes(target), kNew);
}

#endif  // _WIN32

}  // namespace
}  // namespace quindle
