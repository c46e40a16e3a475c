// A game folder read the way the game's loader reads it: the load lists, IDE and IPL sections,
// object.dat and the archive directories, the need of each limit they give, the fixed limits, the
// warnings, and the faults that stop the reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "gamedata/game_folder.h"
#include "io/path_text.h"
#include "support/game_folder_builder.h"
#include "support/temp_dir.h"

namespace quindle {
namespace {

using test::DirectoryBytes;
using test::GameFolderBuilder;
using Files = std::map<std::string, std::string>;

// The need of the row keyed `key` ("map.ids", "bounds.north"); -1 where none is derived.
double Need(const FolderNeeds& needs, const std::string& key) {
    // Walks the table that keys the limits, since the needs are indexed by limit and not by name.
    // A key outside the table throws, so a misspelt key fails its test instead of passing for a
    // need that was not derived.
    for (const LimitRow& row : kLimitTable) {
        if (row.KeyName() == key) return needs.needs[row.limit].value_or(-1);
    }
    throw std::logic_error("no such key " + key);
}

// Keeps the order in which the reading gave the warnings, so a test that compares the whole vector
// checks their order as well as their text.
std::vector<std::string> WarningsOf(const FolderNeeds& needs, WarningKind kind) {
    std::vector<std::string> shown;
    for (const FolderWarning& warning : needs.warnings) {
        if (warning.kind == kind) shown.push_back(warning.Shown());
    }
    return shown;
}

std::size_t CountOf(const FolderNeeds& needs, WarningKind kind) { return WarningsOf(needs, kind).size(); }

// Streamed into the count checks, so that a wrong count prints every warning of the folder, of
// whatever kind, and not just two numbers.
std::string AllWarnings(const FolderNeeds& needs) {
    std::string all;
    for (const FolderWarning& warning : needs.warnings) all += warning.Shown() + "\n";
    return all;
}

// `files` read from memory, over a folder whose default.dat, object.dat and gta3.dir are there
// and empty unless given.
FolderNeeds ReadFolder(const Files& files) {
    // The loop below writes over these entries, so a test that gives one of the three names
    // replaces the empty file. data/gta_vc.dat is left out on purpose of the defaults: a folder
    // without it is a fault, which one of the fault cases relies on.
    Files all{{"data/default.dat", ""}, {"data/object.dat", ""}, {"models/gta3.dir", ""}};
    for (const auto& [name, bytes] : files) all[name] = bytes;
    test::FilesInMemory memory(all);
    return ReadGameFolder(memory);
}

// The message of the fault that stops the reading of `files`, or "read" when nothing does.
std::string FaultOf(const Files& files) {
    // Catches GameFolderError alone. Another exception type goes on to the test framework and
    // fails the test, so it can't pass for a fault the reader reports.
    try {
        ReadFolder(files);
        return "read";
    } catch (const GameFolderError& error) {
        return error.what();
    }
}

// A placement of `id` at (x, y) in the 13 fields the game reads first.
std::string Inst(int id, const std::string& model, const std::string& x = "0", const std::string& y = "0") {
    // The coordinates are text, so a test can write "-250.5" or "1e39" just as a file would hold
    // it. The line ends in its own newline, which lets calls be joined into a section; the third
    // field is the interior, here 0.
    return std::to_string(id) + ", " + model + ", 0, " + x + ", " + y + ", 10, 1, 1, 1, 0, 0, 0, 1\n";
}

// --- the load lists

TEST(LoadLists, KeywordsAreUpperCasePrefixesAndAPathIsTheRestOfItsLine) {
    // One object with one TXD in each IDE file. An empty folder already needs 8 objects and 8
    // TXDs, so reading one of these files shows as 9 and 9, and reading neither shows as 8 and 8.
    const Files mod{{"data/a.ide", "objs\n1000, a, ta, 0\nend\n"},
                    {"data/my mod x.ide", "objs\n1001, b, tb, 0\nend\n"},
                    {"data/a.ipl", "inst\n" + Inst(1000, "a")}};
    // data/none.ide is in no case's files, so a reader that went on after EXIT, or that took the #
    // line for an IDE line, would stop with a fault. In the lower-case row the IDE file is passed
    // over, so ID 1000 stays undefined and its placement is counted under placesNothing. The row
    // of lines read past expects one of its eight lines to be reported as unknown.
    const struct {
        const char* what;
        std::string list;
        double objects, txds, statics;
        std::size_t unknown, placesNothing;
    } cases[] = {
        {"the game's own style", "IDE DATA\\A.IDE\r\nIPL data/A.ipl\r\n", 9, 9, 1, 0, 0},
        {"a lower-case keyword is no line the game knows", "ide data/a.ide\nIPL data/a.ipl\n", 8, 8, 0, 1, 1},
        {"a keyword is a prefix; the path starts at its 5th byte", "IDE:data/a.ide\n", 9, 9, 0, 0, 0},
        {"leading and trailing blanks", "  \tIDE data/a.ide \t \r\n", 9, 9, 0, 0, 0},
        {"a path holds spaces, and commas read as spaces", "IDE data/my mod,x.ide\n", 9, 9, 0, 0, 0},
        {"EXIT ends the list", "IDE data/a.ide\nEXIT\nIDE data/none.ide\n", 9, 9, 0, 0, 0},
        {"TEXDICTION takes no slot", "TEXDICTION models/generic/vehicle.txd\nIDE data/a.ide\n", 9, 9, 0, 0, 0},
        {"lines read past",
         "IMAGEPATH x\nCOLFILE 0 x\nMODELFILE x\nHIERFILE x\nSPLASH x\nMAPZONE x\nLOADSOMETHING x\n# IDE "
         "data/none.ide\n",
         8, 8, 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so the list of one case can't reach the next.
        Files files = mod;
        files["data/gta_vc.dat"] = c.list;
        const FolderNeeds needs = ReadFolder(files);
        EXPECT_EQ(Need(needs, "map.ide"), c.objects);
        EXPECT_EQ(Need(needs, "map.txds"), c.txds);
        EXPECT_EQ(Need(needs, "ipl.static"), c.statics);
        EXPECT_EQ(CountOf(needs, WarningKind::UnknownLine), c.unknown) << AllWarnings(needs);
        EXPECT_EQ(CountOf(needs, WarningKind::PlacesNothing), c.placesNothing) << AllWarnings(needs);
    }
}

// object.dat and the archive directories are read at a list's first IPL line, and tell only of
// the models defined by then; an archive added later is never read.
TEST(LoadLists, ObjectDatAndArchivesAreReadAtEachListsFirstIplLine) {
    // object.dat names both models and gta3.dir holds both .dff files, so what differs between the
    // cases is when the two IDE files are read. models/late.dir does not exist: the case that adds
    // late.img after the first IPL line would stop with a fault if the archive were read.
    const Files mod{{"data/a.ide", "objs\n1000, a, ta, 0\nend\n"},
                    {"data/b.ide", "objs\n1001, b, tb, 0\nend\n"},
                    {"data/a.ipl", "inst\n" + Inst(1000, "a")},
                    {"data/b.ipl", "inst\n" + Inst(1001, "b")},
                    {"data/object.dat", "a\nb\n"},
                    {"models/gta3.dir", DirectoryBytes({"a.dff", "b.dff", "g.txd"})},
                    {"models/early.dir", DirectoryBytes({"early.txd"})}};
    // In the first case the first IPL line comes when just a is defined. So a is dynamic, b.dff
    // counts as one extra model, and b, defined afterwards, is placed as static: 1, 1 and 1. With
    // both definitions first, both are dynamic and no extra model is left. With no IPL line even
    // gta3 is never read, which gives the one warning and leaves its g.txd uncounted.
    const struct {
        const char* what;
        std::string defaultDat, list;
        // The TXD sums are written as the game's own 8, then those the IDE files name, then those
        // found in the archives. The first case is ta and tb from the IDE files and g from
        // gta3.dir, 8 + 2 + 1 = 11.
        double dynamics, statics, txds;
        std::int64_t extraModels;
        std::size_t neverRead;
    } cases[] = {
        {"definitions after the first IPL line are not dynamic", "",
         "IDE data/a.ide\nIPL data/a.ipl\nIDE data/b.ide\nIPL data/b.ipl\n", 1, 1, 8 + 2 + 1, 1, 0},
        {"all definitions first", "", "IDE data/a.ide\nIDE data/b.ide\nIPL data/a.ipl\nIPL data/b.ipl\n", 2, 0,
         8 + 2 + 1, 0, 0},
        {"each list reads them at its own first IPL line", "IDE data/a.ide\nIPL data/a.ipl\n",
         "IDE data/b.ide\nIPL data/b.ipl\n", 2, 0, 8 + 2 + 1, 1, 0},
        {"an archive added before the first IPL line is read", "",
         "CDIMAGE models/early.img\nIDE data/a.ide\nIPL data/a.ipl\n", 1, 0, 8 + 1 + 1 + 1, 1, 0},
        {"an archive added after it never is", "", "IDE data/a.ide\nIPL data/a.ipl\nCDIMAGE models/late.img\n", 1, 0,
         8 + 1 + 1, 1, 1},
        {"no IPL line: nothing read", "", "IDE data/a.ide\n", 0, 0, 8 + 1, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Files files = mod;
        files["data/default.dat"] = c.defaultDat;
        files["data/gta_vc.dat"] = c.list;
        const FolderNeeds needs = ReadFolder(files);
        EXPECT_EQ(Need(needs, "ipl.dynamic"), c.dynamics);
        EXPECT_EQ(Need(needs, "ipl.static"), c.statics);
        EXPECT_EQ(Need(needs, "map.txds"), c.txds);
        EXPECT_EQ(needs.Fixed(FixedLimit::ExtraModels), c.extraModels);
        EXPECT_EQ(CountOf(needs, WarningKind::ArchiveNeverRead), c.neverRead) << AllWarnings(needs);
    }
}

TEST(LoadLists, AMissingDefaultDatOrObjectDatIsReadAsEmpty) {
    // Builds the files itself because ReadFolder would add the two files whose absence is tested.
    // The IPL line is needed: without one object.dat is not asked for and would give no warning.
    test::FilesInMemory files({{"data/gta_vc.dat", "IPL data/a.ipl\n"}, {"data/a.ipl", ""}, {"models/gta3.dir", ""}});
    const FolderNeeds needs = ReadGameFolder(files);
    EXPECT_EQ(WarningsOf(needs, WarningKind::MissingFile),
              (std::vector<std::string>{"data/default.dat: missing: read as empty",
                                        "data/object.dat: missing: read as empty"}));
}

// --- IDE files

TEST(IdeFiles, SectionsByTheirFirstBytesAndEntriesAsTheGameKeepsThem) {
    // IDs below the game's own highest leave map.ids at 248; 9500 lifts it to 9501. A tobj entry
    // counts under map.tobj and not under map.ide. A dropped entry leaves no trace in the needs,
    // its TXD included, which is why the tobj entry of 3 fields keeps 8 TXDs. In the last case T1,
    // t1 and t1 are one TXD, T2 another and GENERIC is already held: 8 + 2 = 10, for 8 + 5 = 13
    // objects.
    const struct {
        const char* what;
        std::string ide;
        double objects, timed, effects, ids, txds;
        // An ignored line is one outside a section, while a dropped entry is inside one but has
        // too few fields. With the header OBJS no section opens, so the header, the entry and its
        // end are all ignored: 3.
        std::size_t dropped, ignored;
    } cases[] = {
        {"a header with a comment after it", "objs # map objects\n100, a, t, 0\nend\n", 9, 0, 0, 248, 9, 0, 0},
        {"a stray second end swallows nothing", "objs\n100 a t 0\nend\nend\ntobj\n101 b t 0 1 2\nend\n", 9, 1, 0, 248,
         9, 0, 1},
        {"four bytes start a section, three end it", "objsfoo\n100 a t 0\nendx\n101 b t 0\n", 9, 0, 0, 248, 9, 0, 1},
        {"headers are lower case", "OBJS\n100 a t 0\nend\n", 8, 0, 0, 248, 8, 0, 3},
        {"blanks before a header", " \tobjs\n100 a t 0\nend\n", 9, 0, 0, 248, 9, 0, 0},
        {"an objs entry of 3 fields is dropped", "objs\n100 a t\n101 b t 0\nend\n", 9, 0, 0, 248, 9, 1, 0},
        {"a tobj entry of 3 fields is dropped", "tobj\n100 a t\nend\n", 8, 0, 0, 248, 8, 1, 0},
        {"every 2dfx line is an effect", "2dfx\n1 2 3\nanything\nend\n", 8, 0, 2, 248, 8, 0, 0},
        {"the highest ID defined, plus one", "objs\n9000 a t 0\nend\ncars\n9500 c ct\nend\n", 9, 0, 0, 9501, 10, 0, 0},
        {"TXD names in any letter case, the game's own among them",
         "objs\n100 a T1 0\n101 b t1 0\n102 c T2 0\n103 d t1 0\n104 e GENERIC 0\nend\n", 13, 0, 0, 248, 10, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FolderNeeds needs = ReadFolder({{"data/gta_vc.dat", "IDE data/a.ide\n"}, {"data/a.ide", c.ide}});
        EXPECT_EQ(Need(needs, "map.ide"), c.objects);
        EXPECT_EQ(Need(needs, "map.tobj"), c.timed);
        EXPECT_EQ(Need(needs, "map.2dfx"), c.effects);
        EXPECT_EQ(Need(needs, "map.ids"), c.ids);
        EXPECT_EQ(Need(needs, "map.txds"), c.txds);
        EXPECT_EQ(CountOf(needs, WarningKind::DroppedEntry), c.dropped) << AllWarnings(needs);
        EXPECT_EQ(CountOf(needs, WarningKind::IgnoredLine), c.ignored) << AllWarnings(needs);
    }
}

TEST(IdeFiles, ModelsOfFixedLimitsCountAndTheirShortEntriesAreLeftOut) {
    // These sections have fixed limits of their own, so map.ide stays at 8, yet their IDs and TXDs
    // still count with the rest. The short hier entry is left out before its ID is taken: the
    // highest ID is 300, which makes map.ids 301 and not 302. The new TXDs are colt45, cuttxd,
    // cartxd (shared by both cars) and pedtxd, so 8 + 4 = 12.
    const FolderNeeds needs = ReadFolder(
        {{"data/gta_vc.dat", "IDE data/a.ide\n"},
         {"data/a.ide",
          "weap\n258 colt45 colt45\nend\nhier\n300 cut cuttxd\n301 x\nend\ncars\n130 car cartxd 0\n131 car2 cartxd\n"
          "end\npeds\n1 ped pedtxd\nend\n"}});
    EXPECT_EQ(needs.Fixed(FixedLimit::Weapons), 1);
    EXPECT_EQ(needs.Fixed(FixedLimit::Hier), 1);
    EXPECT_EQ(needs.Fixed(FixedLimit::Cars), 2);
    EXPECT_EQ(needs.Fixed(FixedLimit::Peds), 1);
    EXPECT_EQ(Need(needs, "map.ide"), 8);
    EXPECT_EQ(Need(needs, "map.ids"), 301);
    EXPECT_EQ(Need(needs, "map.txds"), 12);
    EXPECT_EQ(WarningsOf(needs, WarningKind::DroppedEntry),
              std::vector<std::string>{"data/a.ide: line 6: hier entry of 2 fields (the game needs 3): left out"});
    EXPECT_TRUE(needs.FixedOver().empty());
}

// An ID defined again takes a record of its own: placed after, it is what the later definition
// made it; the game's own IDs are defined from the start.
TEST(IdeFiles, AnIdDefinedAgainCountsTwiceAndTheLaterDefinitionHolds) {
    // Three definitions are read on top of the game's 8, and none takes the place of an earlier
    // record, so map.ide is 11. ID 240 is one the game defines itself, which gives the first of
    // the two warnings.
    const Files mod{{"data/gta_vc.dat", "IDE data/a.ide\nIDE data/b.ide\nIPL data/a.ipl\n"},
                    {"data/a.ide", "objs\n100, a, t, 0\n240, mine, t, 0\nend\n"},
                    {"data/b.ide", "objs\n100, b, t, 0\nend\n"},
                    {"data/a.ipl", "inst\n" + Inst(100, "b")}};
    // When the first IPL line is reached, ID 100 is named b. The name a in object.dat then finds
    // no model and the placement is static; the name b finds it and the placement is dynamic.
    for (const auto& [objectDat, dynamics] : {std::pair{"a\n", 0.0}, std::pair{"b\n", 1.0}}) {
        SCOPED_TRACE(objectDat);
        Files files = mod;
        files["data/object.dat"] = objectDat;
        const FolderNeeds needs = ReadFolder(files);
        EXPECT_EQ(Need(needs, "map.ide"), 11);
        EXPECT_EQ(Need(needs, "ipl.dynamic"), dynamics);
        EXPECT_EQ(Need(needs, "ipl.static"), 1 - dynamics);
        EXPECT_EQ(WarningsOf(needs, WarningKind::DefinedAgain),
                  (std::vector<std::string>{"data/a.ide: line 3: ID 240 is defined again (one of the game's own "
                                            "objects): this definition counts from here on",
                                            "data/b.ide: line 2: ID 100 is defined again (defined before at "
                                            "data/a.ide: line 2): this definition counts from here on"}));
    }
}

// A path group (a header and 12 node lines) makes its ID a path object, whose placements the game
// keeps apart: type 0 to 2, an ID under 4500, and a first node line whose first integer is not 0.
TEST(IdeFiles, PathObjectsArePlacedApart) {
    const auto group = [](const std::string& header, const std::string& firstNode) {
        std::string text = header + "\n" + firstNode + ", 0, 0, 0, 0, 0\n";
        // Starts at 1 because the first node line is already written, so a group has exactly 12. A
        // group of another length would shift where the next header is looked for, and the case
        // with two groups depends on finding the second.
        for (int i = 1; i < 12; ++i) text += "0, 0, 0, 0, 0, 0\n";
        return text;
    };
    // The last field is 1 where ID 100 becomes a path object and 0 where it does not. The IPL file
    // places ID 100 twice, so the flag is doubled below: 2 path objects and 0 static placements,
    // or 0 and 2.
    const struct {
        const char* what;
        std::string path;
        std::int64_t pathPlacements;
    } cases[] = {
        {"a path object", group("0, 100, thing", "1"), 1},
        {"types 1 and 2 too", group("2, 100, thing", "3"), 1},
        {"type 3 is none", group("3, 100, thing", "1"), 0},
        {"IDs from 4500 are none", group("0, 4500, thing", "1"), 0},
        {"a first node of 0 is none", group("0, 100, thing", "0"), 0},
        {"the second group of a section", group("0, 7, x", "1") + group("1, 100, thing", "1"), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FolderNeeds needs =
            ReadFolder({{"data/gta_vc.dat", "IDE data/a.ide\nIPL data/a.ipl\n"},
                        {"data/a.ide", "objs\n100, a, t, 0\n4500, b, t, 0\nend\npath\n" + c.path + "end\n"},
                        {"data/a.ipl", "inst\n" + Inst(100, "a") + Inst(100, "a")}});
        EXPECT_EQ(needs.Fixed(FixedLimit::PathObjects), 2 * c.pathPlacements);
        EXPECT_EQ(Need(needs, "ipl.static"), 2 - 2 * c.pathPlacements);
        // A path placement leaves the static count but is still an inst entry, so this total is 2
        // in both outcomes.
        EXPECT_EQ(needs.counts.inst, 2);
        // Two path placements are already enough to put one fixed limit over, and with none of
        // them nothing is over.
        EXPECT_EQ(needs.FixedOver().size(), c.pathPlacements ? 1u : 0u);
    }
}

// --- object.dat

TEST(ObjectDat, EntriesUntilTheFirstStarAnywhere) {
    // Both models are placed once, so a name that takes effect moves one placement from static to
    // dynamic. In the case of the star inside an entry, crate is still taken before the reading
    // ends and box after it is not: 1 dynamic and 1 static. A star on the first line leaves both
    // static, even where that line is a comment.
    const struct {
        const char* what;
        std::string objectDat;
        double dynamics;
    } cases[] = {
        {"a model name", "box\n", 1},
        {"comments, blanks, letter case, fields", "; comment\r\n\r\n  \tBOX, 1, 2\r\n", 1},
        {"a star in a comment ends it", "; *** dynamic ***\nbox\n", 0},
        {"a star in an entry ends it after that entry", "crate 1 2 * 3\nbox\n", 1},
        {"a # line is an entry here: its star ends it", "# *\nbox\n", 0},
        {"a # line without a star is an entry of no model", "#x\nbox\ncrate\n", 2},
        {"a name no model has", "barrel\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FolderNeeds needs = ReadFolder({{"data/gta_vc.dat", "IDE data/a.ide\nIPL data/a.ipl\n"},
                                              {"data/a.ide", "objs\n100 box t 0\n101 crate t 0\nend\n"},
                                              {"data/a.ipl", "inst\n" + Inst(100, "box") + Inst(101, "crate")},
                                              {"data/object.dat", c.objectDat}});
        EXPECT_EQ(Need(needs, "ipl.dynamic"), c.dynamics);
        EXPECT_EQ(Need(needs, "ipl.static"), 2 - c.dynamics);
    }
}

TEST(ObjectDat, ANameMakesTheLowestIdWithItDynamic) {
    // The lower ID is defined second and placed twice, so the counts tell which one was chosen.
    // With ID 50 dynamic they are 2 and 1. Taking the first definition, ID 100, would give 1 and
    // 2, and taking both would give 3 and 0.
    const FolderNeeds needs =
        ReadFolder({{"data/gta_vc.dat", "IDE data/a.ide\nIPL data/a.ipl\n"},
                    {"data/a.ide", "objs\n100 box t 0\n50 box t 0\nend\n"},
                    {"data/a.ipl", "inst\n" + Inst(100, "box") + Inst(50, "box") + Inst(50, "box")},
                    {"data/object.dat", "box\n"}});
    EXPECT_EQ(Need(needs, "ipl.dynamic"), 2);
    EXPECT_EQ(Need(needs, "ipl.static"), 1);
}

// --- archive directories

TEST(ArchiveDirectories, EntryNamesAsTheGameReadsThem) {
    // The one model defined uses the TXD generic, which is held from the start, so TXDs above 8
    // come from the directory. Names of TXDs and collisions count once, but each .dff entry
    // without a definition counts, so u.dff given twice makes 2 extra models. "a.b.txd" has the
    // name a and the kind "b.txd", which is no TXD, while "c.txdx" begins with txd and counts.
    const struct {
        const char* what;
        // In the case on name length, 19 characters and ".txd" fill the 23 bytes exactly and
        // count. With 20 characters the last byte falls away and the kind reads "tx". With 21 the
        // dot is the 22nd byte and is skipped. One of the three counts, so the need is 9. The name
        // with a NUL is built with its length, since a plain literal would stop at the NUL.
        std::vector<std::string> entries;
        double txds;
        std::int64_t collisions, extraModels;
    } cases[] = {
        {"TXD names in any letter case, once each", {"a.txd", "A.TXD", "b.Txd", "generic.txd"}, 10, 1, 0},
        {"no dot, a name cut at its first dot, a kind as a prefix", {"a", "a.b.txd", "c.txdx", "d.ifp"}, 9, 1, 0},
        {"23 bytes read, a dot past the 21st byte skipped",
         {"0123456789012345678.txd", "01234567890123456789.txd", "012345678901234567890.txd"},
         9,
         1,
         0},
        {"a NUL ends the name", {std::string("a\0b.txd", 7)}, 8, 1, 0},
        {"collision slots, generic held from the start", {"x.col", "X.COL", "generic.col"}, 8, 2, 0},
        {"models without a definition, each entry", {"m.dff", "M.DFF", "u.dff", "u.dff"}, 8, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FolderNeeds needs = ReadFolder({{"data/gta_vc.dat", "IDE data/a.ide\nIPL data/a.ipl\n"},
                                              {"data/a.ide", "objs\n1000 m generic 0\nend\n"},
                                              {"data/a.ipl", ""},
                                              {"models/gta3.dir", DirectoryBytes(c.entries)}});
        EXPECT_EQ(Need(needs, "map.txds"), c.txds);
        EXPECT_EQ(needs.Fixed(FixedLimit::CollisionSlots), c.collisions);
        EXPECT_EQ(needs.Fixed(FixedLimit::ExtraModels), c.extraModels);
        // gta3 counts as an archive although no list line names it.
        EXPECT_EQ(needs.counts.archives, 1);
    }
}

// Each archive holds a TXD of its own name, so one left unread would lower the sum: 8 of the
// game's own and 8 more are 16. With gta3 the 8 listed archives make 9, which is over the fixed
// limit.
TEST(ArchiveDirectories, EveryCdimageLineIsAnArchive) {
    std::string list;
    for (int i = 0; i < 8; ++i) list += "CDIMAGE models/mod" + std::to_string(i) + ".img\n";
    Files files{{"data/gta_vc.dat", list + "IPL data/a.ipl\n"}, {"data/a.ipl", ""}};
    for (int i = 0; i < 8; ++i)
        files["models/mod" + std::to_string(i) + ".dir"] = DirectoryBytes({"t" + std::to_string(i) + ".txd"});
    const FolderNeeds needs = ReadFolder(files);
    EXPECT_EQ(needs.Fixed(FixedLimit::Archives), 9);
    EXPECT_EQ(needs.counts.archives, 9);
    EXPECT_EQ(Need(needs, "map.txds"), 16);
    // Stops the test here when the list is empty, because the next line reads its first element.
    ASSERT_EQ(needs.FixedOver().size(), 1u);
    EXPECT_EQ(needs.FixedOver()[0].limit, FixedLimit::Archives);
}

// --- IPL files

TEST(IplFiles, PlacementsInEitherFormAndTheBoundsAroundThem) {
    // The expected bounds keep 100 units around a placement and then go outward to a multiple of
    // 100. For x = -250.5 that is -350.5 and -150.5, which become -400 and -100; for y = 120 it is
    // 20 and 220, which become 0 and 300. A position already on a multiple of 100, such as 5000,
    // gives 4900 and 5100.
    const struct {
        const char* what;
        std::string ipl;
        double statics;
        std::vector<double> bounds;  // west, east, south, north; none when nothing is placed
        // The field "east" ends the reading after three fields, so the entry is dropped as too
        // short. An entry with an undefined ID is complete and counts under placesNothing, once
        // for each time it is placed. In the case with a cull section the last line comes after
        // "endx" has closed the section, so it is the one ignored line.
        std::size_t dropped, placesNothing, ignored;
    } cases[] = {
        {"13 fields: an interior before x",
         "inst\n100, a, 3, 5000, -3000, 10, 1, 1, 1, 0, 0, 0, 1\nend\n",
         1,
         {4900, 5100, -3100, -2900},
         0,
         0,
         0},
        {"12 fields: x first",
         "inst\n100, a, 5000, -3000, 10, 1, 1, 1, 0, 0, 0, 1\nend\n",
         1,
         {4900, 5100, -3100, -2900},
         0,
         0,
         0},
        {"14 numbers are read as 13",
         "inst\n100, a, 0, 5000, -3000, 10, 1, 1, 1, 0, 0, 0, 1, 99\nend\n",
         1,
         {4900, 5100, -3100, -2900},
         0,
         0,
         0},
        {"11 fields are dropped", "inst\n100, a, 5000, -3000, 10, 1, 1, 1, 0, 0, 0\nend\n", 0, {}, 1, 0, 0},
        {"a field that is no number ends the reading",
         "inst\n100, a, 0, east, 0, 10, 1, 1, 1, 0, 0, 0, 1\nend\n",
         0,
         {},
         1,
         0,
         0},
        {"an undefined ID places nothing, each time",
         "inst\n" + Inst(200, "z") + Inst(200, "z") + Inst(100, "a", "-250.5", "120"),
         1,
         {-400, -100, 0, 300},
         0,
         2,
         0},
        {"only inst counts; sections by their first bytes",
         "cull\n" + Inst(100, "a") + "end\ninstances\n" + Inst(100, "a", "-100", "100") + "endx\n" + Inst(100, "a"),
         1,
         {-200, 0, 0, 200},
         0,
         0,
         1},
        {"headers are lower case", "INST\n" + Inst(100, "a") + "end\n", 0, {}, 0, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FolderNeeds needs = ReadFolder({{"data/gta_vc.dat", "IDE data/a.ide\nIPL data/a.ipl\n"},
                                              {"data/a.ide", "objs\n100, a, t, 0\nend\n"},
                                              {"data/a.ipl", c.ipl}});
        EXPECT_EQ(Need(needs, "ipl.static"), c.statics);
        // No model is dynamic or a path object here, so the placements that took effect and the
        // static ones are the same number.
        EXPECT_EQ(needs.counts.inst, c.statics);
        // Taken in the order of the bounds field: west, east, south, north. The -1 of a bound not
        // derived can't be mistaken for a real one, as the bounds expected here are multiples of
        // 100.
        const std::vector<double> bounds = {Need(needs, "bounds.west"), Need(needs, "bounds.east"),
                                            Need(needs, "bounds.south"), Need(needs, "bounds.north")};
        EXPECT_EQ(bounds, c.bounds.empty() ? std::vector<double>(4, -1) : c.bounds);
        EXPECT_EQ(CountOf(needs, WarningKind::DroppedEntry), c.dropped) << AllWarnings(needs);
        EXPECT_EQ(CountOf(needs, WarningKind::PlacesNothing), c.placesNothing) << AllWarnings(needs);
        EXPECT_EQ(CountOf(needs, WarningKind::IgnoredLine), c.ignored) << AllWarnings(needs);
    }
}

TEST(IplFiles, APlacementBeforeItsDefinitionPlacesNothing) {
    // The same placement is read before and after the definition, so just the second one counts.
    // Definitions are not gathered in advance: the order of the list lines decides.
    const FolderNeeds needs = ReadFolder({{"data/gta_vc.dat", "IPL data/a.ipl\nIDE data/a.ide\nIPL data/b.ipl\n"},
                                          {"data/a.ide", "objs\n100, a, t, 0\nend\n"},
                                          {"data/a.ipl", "inst\n" + Inst(100, "a")},
                                          {"data/b.ipl", "inst\n" + Inst(100, "a")}});
    EXPECT_EQ(Need(needs, "ipl.static"), 1);
    EXPECT_EQ(WarningsOf(needs, WarningKind::PlacesNothing),
              std::vector<std::string>{"data/a.ipl: line 2: ID 100 is not defined here: the placement places nothing"});
    // An IPL file counts as read even when nothing in it was placed.
    EXPECT_EQ(needs.counts.iplFiles, 2);
}

TEST(IplFiles, APositionBeyondAFloatIsPlacedButLeftOutOfTheBounds) {
    // 1e39 is larger than the largest float, about 3.4e38. That placement still takes a static
    // slot, so the count is 2, but the east bound comes from x = 50 alone: 150, taken outward to
    // 200.
    const FolderNeeds needs =
        ReadFolder({{"data/gta_vc.dat", "IDE data/a.ide\nIPL data/a.ipl\n"},
                    {"data/a.ide", "objs\n100, a, t, 0\nend\n"},
                    {"data/a.ipl", "inst\n" + Inst(100, "a", "1e39", "0") + Inst(100, "a", "50", "50")}});
    EXPECT_EQ(Need(needs, "ipl.static"), 2);
    EXPECT_EQ(Need(needs, "bounds.east"), 200);
    EXPECT_EQ(CountOf(needs, WarningKind::PositionOutOfRange), 1u);
}

TEST(IplFiles, AFolderThatPlacesNothingDerivesNoBounds) {
    // An empty list shows what the game needs by itself, the base of 8 objects and 8 TXDs that the
    // other tests add to. The static count is a derived 0, unlike the bounds, which are not
    // derived at all and show as -1.
    const FolderNeeds needs = ReadFolder({{"data/gta_vc.dat", ""}});
    for (const char* key : {"bounds.north", "bounds.south", "bounds.east", "bounds.west"})
        EXPECT_EQ(Need(needs, key), -1) << key;
    EXPECT_EQ(Need(needs, "map.ide"), 8);
    EXPECT_EQ(Need(needs, "map.txds"), 8);
    EXPECT_EQ(Need(needs, "ipl.static"), 0);
}

// --- faults

TEST(GameFolderFaults, NameTheFileAndTheLine) {
    const struct {
        const char* what;
        Files files;
        // Checked as parts, so the wording between them may change but the file, the line and the
        // offending value must stay in the message. No part occurs in "read", so a case without a
        // fault fails.
        std::vector<std::string> expected;  // parts of the message
    } cases[] = {
        {"no gta_vc.dat", {}, {"gta_vc.dat"}},
        {"a listed file missing", {{"data/gta_vc.dat", "IDE data/none.ide\n"}}, {"none.ide"}},
        {"a line that names no file",
         {{"data/gta_vc.dat", "IDE data/a.ide\nIDE   \n"}, {"data/a.ide", ""}},
         {"gta_vc.dat", "line 2", "IDE names no file"}},
        {"an ID beyond 32 bits",
         {{"data/gta_vc.dat", "IDE data/a.ide\n"}, {"data/a.ide", "objs\n1, a, t, 0\n99999999999, b, t, 0\nend\n"}},
         {"data/a.ide", "line 3", "99999999999", "beyond 32 bits"}},
        {"a flag beyond 32 bits",
         {{"data/gta_vc.dat", "IDE data/a.ide\n"}, {"data/a.ide", "objs\n1, a, t, -4294967296\nend\n"}},
         {"data/a.ide", "line 2", "-4294967296"}},
        {"a placed ID beyond 32 bits",
         {{"data/gta_vc.dat", "IPL data/a.ipl\n"},
          {"data/a.ipl", "inst\n2147483648, a, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1\nend\n"}},
         {"data/a.ipl", "line 2", "2147483648"}},
        {"a path header's ID beyond 32 bits",
         {{"data/gta_vc.dat", "IDE data/a.ide\n"}, {"data/a.ide", "path\n0, 99999999999, x\nend\n"}},
         {"data/a.ide", "line 2"}},
        {"an archive's directory missing",
         {{"data/gta_vc.dat", "CDIMAGE models/nothing.img\nIPL data/a.ipl\n"}, {"data/a.ipl", ""}},
         {"models/nothing.DIR"}},
        {"an archive without a dot",
         {{"data/gta_vc.dat", "CDIMAGE models/noext\nIPL data/a.ipl\n"}, {"data/a.ipl", ""}},
         {"gta_vc.dat", "line 1", "models/noext", "no dot"}},
        {"a directory cut short",
         {{"data/gta_vc.dat", "IPL data/a.ipl\n"}, {"data/a.ipl", ""}, {"models/gta3.dir", std::string(40, 'a')}},
         {"models/gta3.dir", "truncated"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string fault = FaultOf(c.files);
        for (const std::string& part : c.expected) EXPECT_NE(fault.find(part), std::string::npos) << fault;
    }
    // An integer beyond 32 bits in a line the game never reads as an integer is no fault.
    EXPECT_EQ(FaultOf({{"data/gta_vc.dat", "IDE data/a.ide\n"}, {"data/a.ide", "2dfx\n99999999999\nend\n"}}), "read");
}

// --- the folder on disk

// A mod in the game's own style: backslashes, capitals, CR LF, names in other letter cases.
TEST(GameFolderOnDisk, FindsNamesInAnyLetterCase) {
    // The names in the list differ in case from those on disk, in folders as well as files, so on
    // a case-sensitive file system they are found by comparing names and not by opening the listed
    // path.
    test::TempDir dir;
    GameFolderBuilder(dir.path())
        .File("data/gta_vc.dat", "CDIMAGE MODELS\\MOD.IMG\r\nIDE DATA\\MAPS\\MOD.IDE\r\nIPL data/maps/MOD.ipl\r\n")
        .File("data/default.dat", "")
        .File("data/object.dat", "box\r\n")
        .File("data/Maps/Mod.ide", "objs\r\n100, box, boxtxd, 0\r\nend\r\n")
        .File("data/Maps/mod.IPL", "inst\r\n100, box, 0, 5000, -3000, 10, 1, 1, 1, 0, 0, 0, 1\r\nend\r\n")
        .Directory("models/gta3.dir", {"generic.txd"})
        .Directory("models/mod.dir", {"boxtxd.txd", "extra.txd"});
    const FolderNeeds needs = ReadGameFolder(dir.path());
    // The one placement is dynamic, and the bounds are still derived from it: x = 5000 gives an
    // east bound of 5100. The TXD boxtxd is named by the IDE file and held by the archive but
    // counts once, so with extra the need is 10.
    EXPECT_EQ(Need(needs, "ipl.dynamic"), 1);
    EXPECT_EQ(Need(needs, "map.txds"), 10);
    EXPECT_EQ(Need(needs, "bounds.east"), 5100);
    EXPECT_EQ(needs.counts.ideFiles, 1);
    EXPECT_EQ(needs.counts.archives, 2);
    EXPECT_TRUE(needs.warnings.empty()) << AllWarnings(needs);
}

// What stands under a listed name must be a regular file the reader can hold: a folder, a pipe,
// a device or a file larger than the game can load is a fault naming it, never a hang or a crash.
TEST(GameFolderOnDisk, ANameThatIsNoRegularFileIsAFault) {
    test::TempDir dir;
    GameFolderBuilder(dir.path()).File("data/gta_vc.dat", "IDE data/listed\n").File("data/default.dat", "");
    const std::filesystem::path listed = dir / "data" / "listed";
    // Each maker returns whether it could set up its kind, and the loop asserts on that. A system
    // that refuses to make a pipe or a link then fails with a clear cause, and the reader is not
    // tried on a missing file.
    std::vector<std::pair<const char*, std::function<bool()>>> kinds = {
        {"a folder", [&] { return std::filesystem::create_directory(listed); }},
    };
#ifndef _WIN32
    kinds.emplace_back("a pipe", [&] { return ::mkfifo(listed.c_str(), 0600) == 0; });
    kinds.emplace_back("a device", [&] {
        std::error_code error;
        // /dev/zero never reaches its end, so a reader that reads until the end of the file would
        // not come back.
        std::filesystem::create_symlink("/dev/zero", listed, error);
        return !error;
    });
    kinds.emplace_back("a 40 GB file", [&] {
        std::error_code error;
        test::WriteFileBytes(listed, {});
        // The size is widened before the shift, because 40 shifted by 30 does not fit in an int.
        // The file is lengthened without writing its contents, so where the file system keeps such
        // files sparse it takes next to no space.
        std::filesystem::resize_file(listed, std::uintmax_t{40} << 30, error);
        return !error;
    });
#endif
    for (const auto& [what, make] : kinds) {
        SCOPED_TRACE(what);
        // Clears what the previous kind left under the same name. For the device this removes the
        // link and not what it points to.
        std::filesystem::remove_all(listed);
        ASSERT_TRUE(make());
        // Read on a thread of its own, so that a reader that hangs fails the test instead.
        std::promise<std::string> fault;
        // The future is taken before the thread starts, so the waiting side is ready whenever the
        // result comes.
        std::future<std::string> faultRead = fault.get_future();
        // The thread passes on a GameFolderError as text. Another exception would leave the thread
        // function and end the whole program, so the reader has to turn its failures into that
        // type.
        std::thread reader([&] {
            try {
                ReadGameFolder(dir.path());
                fault.set_value("read");
            } catch (const GameFolderError& error) {
                fault.set_value(error.what());
            }
        });
        const bool done = faultRead.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
#ifndef _WIN32
        // Opening the pipe for writing releases a reader blocked in its open, and closing it at
        // once gives that reader the end of the file. O_NONBLOCK keeps this open from blocking in
        // turn when no reader is there; it then fails, and closing the invalid descriptor does
        // nothing.
        if (!done) ::close(::open(listed.c_str(), O_WRONLY | O_NONBLOCK));  // lets a reader stuck on the pipe go
#endif
        // Joined before the assertion, which leaves the test when it fails: destroying a thread
        // that is still joinable ends the program, and the thread uses local variables of this
        // function by reference.
        reader.join();
        ASSERT_TRUE(done) << "the reading hung";
        const std::string message = faultRead.get();
        EXPECT_NE(message.find(PathToUtf8(listed)), std::string::npos) << message;
        // Something does stand under the name, so the message may not say that the file is
        // missing.
        EXPECT_EQ(message.find("No such file"), std::string::npos) << message;
    }
}

// A path that is not there, or a file, is named with its cause, as every other file is.
TEST(GameFolderOnDisk, NotAFolderSaysWhy) {
    test::TempDir dir;
    GameFolderBuilder(dir.path()).File("a file", "");
    const struct {
        const char* name;
        const char* cause;
    } cases[] = {{"missing", ": No such file or directory"}, {"a file", ": Not a directory"}};
    for (const auto& c : cases) {
        try {
            // The next line is reached just when nothing was thrown. Without it a path read
            // without complaint would let the case pass with no check made.
            ReadGameFolder(dir / c.name);
            ADD_FAILURE() << c.name << " was read";
        } catch (const GameFolderError& error) {
            // The whole text is compared, so the path and the cause from the system must both be
            // there in this form.
            EXPECT_EQ(error.what(), "cannot read " + PathToUtf8(dir / c.name) + c.cause);
        }
    }
}

// Names are found whatever their letter case and separators; a name outside ASCII is found too.
TEST(FindInFolder, AnyLetterCaseEitherSeparator) {
    test::TempDir dir;
    GameFolderBuilder(dir.path()).File("Data/Maps/Vice \xC3\xA4.IDE", "objs\nend\n");
    // The separators and the ASCII letters differ from the name on disk, while the two UTF-8 bytes
    // of the letter outside ASCII are the same in both.
    const auto found = FindInFolder(dir.path(), "DATA\\maps/vice \xC3\xA4.ide");
    ASSERT_TRUE(found);
    // Compares the files and not the spelling of their paths, so it holds whichever letter case
    // the result is written in.
    EXPECT_TRUE(std::filesystem::equivalent(*found, dir.path() / PathFromUtf8("Data/Maps/Vice \xC3\xA4.IDE")));
    EXPECT_FALSE(FindInFolder(dir.path(), "data/maps"));  // a folder is not a file
    EXPECT_FALSE(FindInFolder(dir.path(), "data/none.ide"));
}

// A load list's rooted name (a leading `/`, or a drive on Windows) is looked for under the
// folder, never at the root it names.
TEST(FindInFolder, ARootedNameStaysInTheFolder) {
    test::TempDir dir;
    GameFolderBuilder(dir.path()).File("outside.ide", "objs\nend\n").File("game/data/inside.ide", "objs\nend\n");
    // The searched folder is one level below the temporary one, so outside.ide exists but lies
    // outside it. Joining a rooted path with the / of std::filesystem drops the left side, and a
    // reader that did so would find that file.
    const std::filesystem::path game = dir / "game";
    const std::string outside = PathToUtf8(dir / "outside.ide");
    EXPECT_FALSE(FindInFolder(game, outside)) << outside;
    // The leading separator is passed over and the rest is searched as usual, so a rooted name is
    // not refused outright.
    const auto inside = FindInFolder(game, "/data/inside.ide");
    ASSERT_TRUE(inside);
    EXPECT_TRUE(std::filesystem::equivalent(*inside, game / "data" / "inside.ide"));
}

// IDs from 0 to 2^20 - 1 are kept in a table, the others (negative or larger) in a map: either
// side of the edge a placed ID is what its definition made it, and the lowest ID comes first.
TEST(GameFolder, EveryIdIsToldApartWhereverItIsKept) {
    // 1048575 is the last ID of the table and 1048576 the first of the map. The list is not
    // sorted, so IDs kept on the two sides are defined and placed in turn.
    const std::vector<int> ids = {1, 700000, 800000, 1048575, 1048576, 1048577, -5, 2000000};
    std::string definitions = "objs\n", placements = "inst\n";
    for (const int id : ids) {
        // A negative ID gets a name without a minus sign: -5 becomes m1005, which no other ID in
        // the list makes.
        const std::string model = "m" + std::to_string(id < 0 ? 1000 - id : id);
        definitions += std::to_string(id) + ", " + model + ", t, 1\n";
        placements += Inst(id, model);
    }
    definitions += "3000000, m1005, t, 1\n";  // a second ID with -5's name: -5 is the lower
    const FolderNeeds needs = ReadFolder({{"data/gta_vc.dat", "IDE data/a.ide\nIPL data/a.ipl\n"},
                                          {"data/a.ide", definitions + "end\n"},
                                          {"data/a.ipl", placements + Inst(3000000, "m1005") + "end\n"},
                                          {"data/object.dat", "m1048575\nm1048577\nm1005\nm800000\n"}});
    // object.dat names four models, and m1005 stands for two IDs of which one becomes dynamic, so
    // 4 of the 9 placements are dynamic and 5 static. Were both made dynamic, it would be 5 and 4.
    // The highest ID, 3000000, gives a map.ids of 3000001.
    EXPECT_EQ(Need(needs, "ipl.dynamic"), 4);
    EXPECT_EQ(Need(needs, "ipl.static"), 5);
    EXPECT_EQ(Need(needs, "map.ids"), 3000001);
    EXPECT_EQ(CountOf(needs, WarningKind::PlacesNothing), 0u);
}

TEST(ProfileValueOf, NoLowerThanTheGamesOwnValueAndNoBoundFurtherIn) {
    // Runs over the whole table, so a row added later is checked with no change here. Where larger
    // is outward, a stock value of 100 keeps 101 and lifts 99 to 100; where smaller is outward, it
    // keeps 99 and brings 101 back to 100.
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
