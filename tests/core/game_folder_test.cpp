// A game folder read the way the game loads it: the load lists, IDE and IPL sections, object.dat
// and the archive directories, and the need of each limit they give; the faults that stop it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/file_io.h"
#include "core/game_folder.h"
#include "core/path_text.h"
#include "support/game_folder_builder.h"
#include "support/temp_dir.h"

namespace quindle {
namespace {

using test::GameFolderBuilder;

double Need(const FolderNeeds& needs, const char* object, const char* key) {
    for (const LimitRow& row : kLimitTable) {
        const bool sameObject = object ? row.object && std::string(row.object) == object : !row.object;
        if (sameObject && std::string(row.key) == key) {
            const auto need = needs.needs[IndexOf(row)];
            if (!need) throw std::logic_error(std::string("no need for ") + key);
            return *need;
        }
    }
    throw std::logic_error("no such key");
}

bool HasNeed(const FolderNeeds& needs, const char* key) {
    return std::any_of(kLimitTable.begin(), kLimitTable.end(),
                       [&](const LimitRow& row) { return std::string(row.key) == key && needs.needs[IndexOf(row)]; });
}

bool Warns(const FolderNeeds& needs, const std::string& part) {
    return std::any_of(needs.warnings.begin(), needs.warnings.end(),
                       [&](const std::string& w) { return w.find(part) != std::string::npos; });
}

// A folder of one mod: its load list in the game's own style (backslashes, capitals, CR LF).
class GameFolderTest : public ::testing::Test {
protected:
    GameFolderTest() : folder_(dir_.path()) {
        folder_.Directory("models/gta3.dir", {"generic.txd", "barrel.dff", "PARTICLE.TXD"});
    }
    FolderNeeds Read() { return ReadGameFolder(dir_.path()); }

    test::TempDir dir_;
    GameFolderBuilder folder_;
};

TEST_F(GameFolderTest, CountsEveryRuleOfTheTable) {
    folder_.File("data/default.dat", "IDE DATA\\DEFAULT.IDE\r\n")
        .File("data/gta_vc.dat",
              "# the mod's list\r\n"
              "\r\n"
              "ide data\\maps\\mod\\MOD.ide\r\n"
              "IPL DATA/MAPS/MOD/mod.IPL\r\n"
              "TexDiction models\\Particle.txd\r\n"
              "COLFILE 0 models\\coll\\generic.col\r\n"
              "MODELFILE models\\generic.dff\r\n"
              "SPLASH loadsc0\r\n"
              "CDIMAGE models\\mod.img\r\n")
        .File("data/default.ide", "weap\n258, colt45, colt45, 1, 30, 0\nend\ncars\n130, landstal, landstal\nend\n")
        .File("data/maps/mod/mod.ide",
              "# objects\n"
              "objs\n"
              "  100, Box, boxtxd, 1, 100, 0\n"
              "7000 barrel  barreltxd 1 100 0   # blanks between fields\n"
              "END\n"
              "tobj\n7001, lamp, LAMPTXD, 1, 100, 0, 20, 6\nend\n"
              "2dfx\n100, 0, 0, 0, 255, 255, 255, 255, 0\n7000, 0, 0, 0, 255, 255, 255, 255, 0\nend\n"
              "txdp\nnot, read, at, all\nend\n"
              "hier\n9000, cutobj, cuttxd\nend\n")
        .File("data/maps/mod/mod.ipl",
              "inst\n"
              "100, Box, 0, 5000, -3000, 10, 1, 1, 1, 0, 0, 0, 1\n"
              "7000, barrel, 3, -250.5, 120, 10, 1, 1, 1, 0, 0, 0, 1\n"  // an interior before x
              "7001, lamp, 0, 0, 10, 1, 1, 1, 0, 0, 0, 1\n"
              "end\n"
              "cull\n1, 2, 3\nend\n")
        .File("data/object.dat", "; dynamic objects\nBARREL, 1, 2, 3\n*\nbox, 1\n")
        .Directory("models/mod.dir", {"boxtxd.txd", "extra.txd", "x.col"});
    const FolderNeeds needs = Read();

    EXPECT_EQ(Need(needs, "map", "ide"), 2);
    EXPECT_EQ(Need(needs, "map", "tobj"), 1);
    EXPECT_EQ(Need(needs, "map", "2dfx"), 2);
    EXPECT_EQ(Need(needs, "map", "ids"), 9001);  // the highest of objs, tobj, weap, hier, cars, peds
    // boxtxd barreltxd lamptxd cuttxd colt45 landstal (entries), particle (TEXDICTION),
    // generic (gta3.dir), extra (mod.dir): letter case and repeats count once.
    EXPECT_EQ(Need(needs, "map", "txds"), 9);
    EXPECT_EQ(Need(needs, "ipl", "static"), 2);   // Box and lamp: object.dat ends before box
    EXPECT_EQ(Need(needs, "ipl", "dynamic"), 1);  // barrel
    // x from -250.5 to 5000, y from -3000 to 120; 100 units inside, on whole hundreds.
    EXPECT_EQ(Need(needs, "bounds", "west"), -400);
    EXPECT_EQ(Need(needs, "bounds", "east"), 5100);
    EXPECT_EQ(Need(needs, "bounds", "south"), -3100);
    EXPECT_EQ(Need(needs, "bounds", "north"), 300);
    EXPECT_FALSE(HasNeed(needs, "height"));
    EXPECT_FALSE(HasNeed(needs, "streaming_mb"));
    EXPECT_EQ(needs.counts.ideFiles, 2);
    EXPECT_EQ(needs.counts.iplFiles, 1);
    EXPECT_EQ(needs.counts.archives, 2);
    EXPECT_EQ(needs.counts.inst, 3);
    EXPECT_TRUE(needs.warnings.empty()) << needs.warnings.front();
}

TEST_F(GameFolderTest, WarnsOfWhatItReadsPastOrMisses) {
    folder_.File("data/gta_vc.dat", "IPL data/a.ipl\nLOADSOMETHING x\n")
        .File("data/a.ipl", "inst\n4242, ghost, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1\n1, 2, 3\nend\n");
    const FolderNeeds needs = Read();
    EXPECT_TRUE(Warns(needs, "default.dat is missing"));
    EXPECT_TRUE(Warns(needs, "object.dat is missing"));
    EXPECT_TRUE(Warns(needs, "unknown keyword LOADSOMETHING"));
    EXPECT_TRUE(Warns(needs, "ID 4242 is placed but defined nowhere"));
    EXPECT_TRUE(Warns(needs, "an inst entry of 3 fields"));
    EXPECT_EQ(Need(needs, "ipl", "static"), 1);  // the undefined ID counts as static
    EXPECT_EQ(Need(needs, "map", "ide"), 0);
    EXPECT_EQ(Need(needs, "map", "ids"), 0);
}

TEST_F(GameFolderTest, AFolderThatPlacesNothingDerivesNoBounds) {
    folder_.File("data/gta_vc.dat", "");
    const FolderNeeds needs = Read();
    EXPECT_FALSE(HasNeed(needs, "north"));
    EXPECT_FALSE(HasNeed(needs, "west"));
    EXPECT_EQ(Need(needs, "map", "txds"), 2);  // gta3.dir's two
}

// Each fault names the file (and the line), and nothing is derived.
TEST_F(GameFolderTest, FaultsNameTheFileAndTheLine) {
    const std::string longLine(100000, 'x');
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        std::vector<std::string> expected;  // parts of the message
    } cases[] = {
        {"no gta_vc.dat", {}, {"gta_vc.dat"}},
        {"a listed file missing", {{"data/gta_vc.dat", "IDE data/none.ide\n"}}, {"none.ide"}},
        {"an ID that is not a number",
         {{"data/gta_vc.dat", "IDE data/a.ide\n"}, {"data/a.ide", "objs\n1, a, b\n12x, c, d\nend\n"}},
         {"a.ide", "line 3", "12x"}},
        {"binary junk as an entry",
         {{"data/gta_vc.dat", "IDE data/a.ide\n"}, {"data/a.ide", std::string("objs\n\x01\xFF\x80, q\nend\n")}},
         {"a.ide", "line 2", "\\x01\\xFF\\x80"}},
        {"a position that is not a number",
         {{"data/gta_vc.dat", "IPL data/a.ipl\n"},
          {"data/a.ipl", "inst\n1, a, 0, east, 0, 1, 1, 1, 0, 0, 0, 1\nend\n"}},
         {"a.ipl", "line 2", "east"}},
        {"a line of any length", {{"data/gta_vc.dat", "IDE data/a.ide\n"}, {"data/a.ide", "objs\n" + longLine + "\nend\n"}},
         {"a.ide", "line 2", "..."}},
        {"a CDIMAGE without its directory", {{"data/gta_vc.dat", "CDIMAGE models/nothing.img\n"}}, {"nothing.dir"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        GameFolderBuilder folder(dir.path());
        folder.Directory("models/gta3.dir", {"a.txd"});
        for (const auto& [name, text] : c.files) folder.File(name, text);
        try {
            ReadGameFolder(dir.path());
            ADD_FAILURE() << "read";
        } catch (const GameFolderError& error) {
            for (const std::string& part : c.expected) EXPECT_NE(std::string(error.what()).find(part), std::string::npos) << error.what();
        }
    }
}

// The folder's files read from the disk; the IDE files given only once `holdFor` IPL files have
// been asked for (or after a while: a single core has no helper to ask for them).
class FilesOnDisk : public GameFiles {
public:
    FilesOnDisk(std::filesystem::path folder, int holdFor) : folder_(std::move(folder)), holdFor_(holdFor) {}

    bool Find(const std::string& name, GameFile& file) override {
        if (name.size() > 4 && name.substr(name.size() - 4) == ".ipl") {
            const std::lock_guard<std::mutex> lock(mutex_);
            ++placementsAsked_;
            asked_.notify_all();
        } else if (name.size() > 4 && name.substr(name.size() - 4) == ".ide") {
            std::unique_lock<std::mutex> lock(mutex_);
            asked_.wait_for(lock, std::chrono::seconds(2), [&] { return placementsAsked_ >= holdFor_; });
        }
        const std::filesystem::path path = folder_ / name;
        if (!std::filesystem::exists(path)) return false;
        file.shownName = name;
        if (!ReadWholeFile(path, file.bytes)) throw GameFolderError("cannot read " + name);
        return true;
    }
    std::string Missing(const std::string& name) const override { return name + " is missing"; }

private:
    std::filesystem::path folder_;
    int holdFor_;
    std::mutex mutex_;
    std::condition_variable asked_;
    int placementsAsked_ = 0;
};

// The IPL files are read on several cores at once: what is reported must still be what reading
// them in turn reports (warnings in file and line order, each undefined ID once, the first fault).
class ManyPlacementFiles : public ::testing::Test {
protected:
    static constexpr int kFiles = 12;

    ManyPlacementFiles() : folder_(dir_.path()) {
        folder_.Directory("models/gta3.dir", {}).File("data/default.dat", "").File("data/object.dat", "");
        folder_.File("data/defs.ide", "objs\n1, one, t, 1, 100, 0\nend\n");
    }
    static std::string FileName(int k) { return "data/p" + std::to_string(k) + ".ipl"; }
    // The load list: the definitions, then the placement files.
    void List(const std::string& first = "IDE data/defs.ide\n") {
        std::string list = first;
        for (int k = 0; k < kFiles; ++k) list += "IPL " + FileName(k) + "\n";
        folder_.File("data/gta_vc.dat", list);
    }
    static std::string Placement(int id, int x) {
        return std::to_string(id) + ", m, " + std::to_string(x) + ", 0, 0, 1, 1, 1, 0, 0, 0, 1\n";
    }

    test::TempDir dir_;
    GameFolderBuilder folder_;
};

TEST_F(ManyPlacementFiles, WarnAndCountAsReadInTurn) {
    std::vector<std::string> expected;
    for (int k = 0; k < kFiles; ++k) {
        // Each file: an ID defined nowhere (9000 + k % 4, so that most come again in a later
        // file), an entry of 3 fields, at once another undefined ID of its own, a known placement.
        std::string text = "inst\n" + Placement(9000 + k % 4, -100 * k) + "1, 2, 3\n" + Placement(9100 + k, 0);
        text += std::string(2000, '#') + "\n" + Placement(1, 100 * k) + "end\n";
        folder_.File(FileName(k), text);
        if (k < 4) expected.push_back("ID " + std::to_string(9000 + k) + " is placed but defined nowhere");
        expected.push_back(FileName(k) + ": line 3: an inst entry of 3 fields read past");
        expected.push_back("ID " + std::to_string(9100 + k) + " is placed but defined nowhere");
    }
    List();
    // In turns: from the disk as it comes, and with the definitions held back until half the
    // placement files are asked for, so that those are read before the definitions are known
    // (where the processor has a second core).
    for (int round = 0; round < 20; ++round) {
        FilesOnDisk files(dir_.path(), round % 2 == 1 ? kFiles / 2 : 0);
        const FolderNeeds needs = ReadGameFolder(files);
        std::vector<std::string> warnings = needs.warnings;
        for (std::string& warning : warnings) {
            // The file names as the folder shows them, relative as the load list writes them.
            if (const auto at = warning.find("data/p"); at != std::string::npos && warning.find(": line") != std::string::npos) {
                warning.erase(0, at);
            }
        }
        ASSERT_EQ(warnings, expected) << "round " << round;
        EXPECT_EQ(needs.counts.iplFiles, kFiles);
        EXPECT_EQ(needs.counts.inst, 3 * kFiles);
        EXPECT_EQ(Need(needs, "ipl", "static"), 3 * kFiles);  // undefined IDs count as static
        EXPECT_EQ(Need(needs, "bounds", "east"), 100 * (kFiles - 1) + 100);
        EXPECT_EQ(Need(needs, "bounds", "west"), -100 * (kFiles - 1) - 100);
    }
}

TEST_F(ManyPlacementFiles, TheFirstFaultInLoadOrderIsReported) {
    const struct {
        const char* what;
        const char* definitions;           // the first line of the load list
        std::map<int, std::string> files;  // placement files that differ from a good one; "" missing
        const char* expected;
    } cases[] = {
        {"two files with a bad position",
         "IDE data/defs.ide\n",
         {{3, "inst\n1, m, 0, x3, 0, 1, 1, 1, 0, 0, 0, 1\nend\n"}, {9, "inst\n1, m, x9, 0, 0, 1, 1, 1, 0, 0, 0, 1\nend\n"}},
         "x3"},
        {"a missing file before a bad one",
         "IDE data/defs.ide\n",
         {{2, ""}, {8, "inst\n1, m, 0, x8, 0, 1, 1, 1, 0, 0, 0, 1\nend\n"}},
         "p2.ipl"},
        {"a bad definition before a bad placement",
         "IDE data/bad.ide\n",
         {{0, "inst\nx0, m, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1\nend\n"}},
         "bad.ide"},
    };
    folder_.File("data/bad.ide", "objs\nnot_an_id, one, t, 1, 100, 0\nend\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int k = 0; k < kFiles; ++k) {
            std::filesystem::remove(dir_.path() / "data" / ("p" + std::to_string(k) + ".ipl"));
            const auto it = c.files.find(k);
            if (it == c.files.end()) {
                folder_.File(FileName(k), "inst\n" + Placement(1, k) + "end\n");
            } else if (!it->second.empty()) {
                folder_.File(FileName(k), it->second);
            }
        }
        List(c.definitions);
        for (int round = 0; round < 20; ++round) {
            try {
                ReadGameFolder(dir_.path());
                ADD_FAILURE() << "read";
            } catch (const GameFolderError& error) {
                ASSERT_NE(std::string(error.what()).find(c.expected), std::string::npos) << error.what() << " in round " << round;
            }
        }
    }
}

TEST_F(GameFolderTest, ATruncatedDirectoryEntryIsAFault) {
    folder_.File("data/gta_vc.dat", "").File("models/gta3.dir", std::string(40, 'a'));
    try {
        Read();
        ADD_FAILURE() << "read";
    } catch (const GameFolderError& error) {
        EXPECT_NE(std::string(error.what()).find("gta3.dir"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("truncated"), std::string::npos) << error.what();
    }
}

// Definitions in a row mostly share their TXD, which is then not looked up again: a TXD name that
// differs from the one before in any one place, at any length, is another TXD.
TEST_F(GameFolderTest, ATxdThatDiffersFromTheOneBeforeInOnePlaceCounts) {
    std::string definitions = "objs\n";
    int id = 1, expected = 2;  // gta3.dir's two
    for (std::size_t length = 1; length <= 20; ++length) {
        const std::string name(length, 't');
        for (std::size_t place = 0; place < length; ++place) {
            std::string other = name;
            other[place] = 'u';
            definitions += std::to_string(id) + ", m, " + name + "\n" + std::to_string(id + 1) + ", m, " + other + "\n";
            id += 2;
            ++expected;
        }
        ++expected;  // the name itself, counted once however often it comes back
    }
    folder_.File("data/gta_vc.dat", "IDE data/a.ide\n").File("data/a.ide", definitions + "end\n");
    EXPECT_EQ(Need(Read(), "map", "txds"), expected);
}

// IDs from 0 to 2^20 - 1 are told apart by a table, the others (negative or larger) by a map:
// either side of the edge, and after the table has grown past most of its IDs, a placed ID is
// what its definition made it.
TEST_F(GameFolderTest, EveryIdIsToldApartWhereverItIsKept) {
    const std::vector<int> ids = {1, 700000, 800000, 1048575, 1048576, 1048577, -5, 2000000};
    std::string definitions = "objs\n", placements = "inst\n";
    for (const int id : ids) {
        const std::string model = "m" + std::to_string(id < 0 ? 1000 - id : id);
        definitions += std::to_string(id) + ", " + model + ", t, 1, 100, 0\n";
        placements += std::to_string(id) + ", " + model + ", 0, 0, 0, 1, 1, 1, 0, 0, 0, 1\n";
    }
    folder_.File("data/gta_vc.dat", "IDE data/a.ide\nIPL data/a.ipl\n")
        .File("data/a.ide", definitions + "end\n")
        .File("data/a.ipl", placements + "end\n")
        .File("data/object.dat", "m1048575\nm1048577\nm1005\nm800000\n");
    const FolderNeeds needs = Read();
    EXPECT_EQ(Need(needs, "ipl", "dynamic"), 4);
    EXPECT_EQ(Need(needs, "ipl", "static"), 4);
    EXPECT_EQ(Need(needs, "map", "ids"), 2000001);
    EXPECT_FALSE(Warns(needs, "defined nowhere"));
}

// A folder of 3,000 definitions and placements (and 500 TXD entries in its directory), and a
// folder of one, whose last line ends the file without LF.
void MakeLargeAndSmall(const std::filesystem::path& large, const std::filesystem::path& small) {
    std::string definitions = "objs\n", placements = "inst\n";
    for (int id = 1; id <= 3000; ++id) {
        definitions += std::to_string(id) + ", model" + std::to_string(id) + ", txd" + std::to_string(id % 50) + ", 1, 100, 0\n";
        placements += std::to_string(id) + ", m, " + std::to_string(id) + ".5, -" + std::to_string(id) + ", 0, 1, 1, 1, 0, 0, 0, 1\n";
    }
    GameFolderBuilder(large)
        .File("data/gta_vc.dat", "IDE data/a.ide\nIPL data/a.ipl\n")
        .File("data/a.ide", definitions + "end\n")
        .File("data/a.ipl", placements + "end\n")
        .File("data/object.dat", "seven, 1\n")
        .Directory("models/gta3.dir", std::vector<std::string>(500, "big.txd"));
    GameFolderBuilder(small)
        .File("data/gta_vc.dat", "IDE data/a.ide\nIPL data/a.ipl\n")
        .File("data/a.ide", "objs\n7, seven, t\nend\n")
        .File("data/a.ipl", "inst\n7, seven, 12, 34, 0, 1, 1, 1, 0, 0, 0, 1")
        .Directory("models/gta3.dir", {"one.txd"});
}

bool SameNeeds(const FolderNeeds& a, const FolderNeeds& b) {
    return a.needs == b.needs && a.warnings == b.warnings && a.counts.inst == b.counts.inst && a.counts.ideFiles == b.counts.ideFiles &&
           a.counts.iplFiles == b.counts.iplFiles && a.counts.archives == b.counts.archives;
}

// The buffers a reading reads with are kept for the next: a smaller folder read after a larger
// one sees nothing of the larger one's bytes, and the larger one read again gives what it gave
// first.
TEST(GameFolder, EachReadingReadsOnlyItsOwnFiles) {
    test::TempDir large, small;
    MakeLargeAndSmall(large.path(), small.path());
    const FolderNeeds first = ReadGameFolder(large.path());
    const FolderNeeds smallNeeds = ReadGameFolder(small.path());
    EXPECT_EQ(smallNeeds.counts.inst, 1);
    EXPECT_EQ(Need(smallNeeds, "map", "ids"), 8);
    EXPECT_EQ(Need(smallNeeds, "map", "txds"), 2);  // t and one
    EXPECT_EQ(Need(smallNeeds, "ipl", "static"), 1);  // dynamic in the large folder's object.dat only
    EXPECT_EQ(Need(smallNeeds, "bounds", "east"), 200);
    EXPECT_EQ(Need(smallNeeds, "bounds", "south"), -100);
    EXPECT_EQ(first.counts.inst, 3000);
    EXPECT_TRUE(SameNeeds(ReadGameFolder(large.path()), first));
    EXPECT_TRUE(SameNeeds(ReadGameFolder(small.path()), smallNeeds));
}

// Two readings at once (the window's, and the command line's in the same process, say) share
// the kept helper threads and buffers: each still gives what it gives alone.
TEST(GameFolder, TwoReadingsAtOnceEachGiveTheirOwn) {
    test::TempDir large, small;
    MakeLargeAndSmall(large.path(), small.path());
    const FolderNeeds largeAlone = ReadGameFolder(large.path());
    const FolderNeeds smallAlone = ReadGameFolder(small.path());
    for (int round = 0; round < 10; ++round) {
        bool largeSame = false, smallSame = false;
        std::thread other([&] { largeSame = SameNeeds(ReadGameFolder(large.path()), largeAlone); });
        for (int i = 0; i < 5; ++i) smallSame = SameNeeds(ReadGameFolder(small.path()), smallAlone);
        other.join();
        EXPECT_TRUE(largeSame) << "round " << round;
        EXPECT_TRUE(smallSame) << "round " << round;
    }
}

// A path that is not there, or a file, is named with its cause, as every other file is.
TEST(GameFolder, NotAFolderSaysWhy) {
    test::TempDir dir;
    GameFolderBuilder(dir.path()).File("a file", "");
    const struct {
        const char* name;
        const char* cause;
    } cases[] = {{"missing", ": No such file or directory"}, {"a file", ": Not a directory"}};
    for (const auto& c : cases) {
        try {
            ReadGameFolder(dir / c.name);
            ADD_FAILURE() << c.name << " was read";
        } catch (const GameFolderError& error) {
            EXPECT_EQ(error.what(), "cannot read " + PathToUtf8(dir / c.name) + c.cause);
        }
    }
}

// Names are found whatever their letter case and separators; a name outside ASCII is found too.
TEST(FindInFolder, AnyLetterCaseEitherSeparator) {
    test::TempDir dir;
    GameFolderBuilder(dir.path()).File("Data/Maps/Vice \xC3\xA4.IDE", "objs\nend\n");
    const auto found = FindInFolder(dir.path(), "DATA\\maps/vice \xC3\xA4.ide");
    ASSERT_TRUE(found);
    EXPECT_TRUE(std::filesystem::equivalent(*found, dir.path() / PathFromUtf8("Data/Maps/Vice \xC3\xA4.IDE")));
    EXPECT_FALSE(FindInFolder(dir.path(), "data/maps"));  // a folder is not a file
    EXPECT_FALSE(FindInFolder(dir.path(), "data/none.ide"));
}

// A load list's rooted name (a leading `/`, or a drive on Windows) is looked for under the
// folder, never at the root it names.
TEST(FindInFolder, ARootedNameStaysInTheFolder) {
    test::TempDir dir;
    GameFolderBuilder(dir.path()).File("outside.ide", "objs\nend\n").File("game/data/inside.ide", "objs\nend\n");
    const std::filesystem::path game = dir / "game";
    const std::string outside = PathToUtf8(dir / "outside.ide");
    EXPECT_FALSE(FindInFolder(game, outside)) << outside;
    const auto inside = FindInFolder(game, "/data/inside.ide");
    ASSERT_TRUE(inside);
    EXPECT_TRUE(std::filesystem::equivalent(*inside, game / "data" / "inside.ide"));
}

TEST(ProfileValueOf, NoLowerThanTheGamesOwnValueAndNoBoundFurtherIn) {
    for (const LimitRow& row : kLimitTable) {
        SCOPED_TRACE(row.KeyName());
        const double further = row.outward == Outward::Larger ? row.stock + 1 : row.stock - 1;
        const double inside = row.outward == Outward::Larger ? row.stock - 1 : row.stock + 1;
        EXPECT_EQ(ProfileValueOf(row, further), further);
        EXPECT_EQ(ProfileValueOf(row, inside), row.stock);
    }
}

}  // namespace
}  // namespace quindle
