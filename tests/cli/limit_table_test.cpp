// The limits table is the one description of each limit: every row reaches `show --json` under its
// key, `set` through its option, and a profile through its key, and the three agree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "limits/limit_table.h"
#include "support/image_builder.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace quindle {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// A value of the row's range that is not the game's own: one step further out.
double OtherValue(const LimitRow& row) {
    // Float limits move by 500 and whole-number ones by 100, in the row's outward direction: ide
    // goes from 3885 to 3985, south from -2000 to -2500.
    const double step = row.IsFloat() ? 500.0 : 100.0;
    return row.outward == Outward::Larger ? row.stock + step : row.stock - step;
}

// A whole-number limit is cast first because std::to_string on a double always prints six
// decimals, "3985.000000" instead of "3985".
std::string Text(const LimitRow& row, double value) {
    return row.IsFloat() ? std::to_string(value) : std::to_string(static_cast<std::int64_t>(value));
}

// A null object marks a key at the top level, such as streaming_mb. The result refers into
// `shown`, so a temporary passed here must be read within the same expression. A missing key
// throws and fails the test.
const Json& ShownValue(const Json& shown, const LimitRow& row) {
    return row.object ? shown.at(row.object).at(row.key) : shown.at(row.key);
}

Json Show(const fs::path& exe) {
    const auto shown = test::RunCli({"show", exe.string(), "--json"});
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    return Json::parse(shown.out);
}

TEST(LimitTable, EveryRowIsShownSetAndReadFromAProfileAlike) {
    test::TempDir dir;
    const auto stock = test::BuildStockImage();
    const fs::path stockExe = dir / "stock.exe";
    test::WriteFileBytes(stockExe, stock);
    const Json shownStock = Show(stockExe);

    std::set<std::string> options, keys;
    for (const LimitRow& row : kLimitTable) {
        SCOPED_TRACE(row.KeyName());
        // insert().second is false for a name already in the set, so a repeated option fails at
        // its own row.
        EXPECT_TRUE(options.insert(row.option).second) << "one option per limit";
        EXPECT_TRUE(keys.insert(row.KeyName()).second) << "one key per limit";
        EXPECT_EQ(ShownValue(shownStock, row).get<double>(), row.stock) << "a stock image shows the game's value";

        const double value = OtherValue(row);
        const fs::path byOption = dir / "option.exe";
        const fs::path byProfile = dir / "profile.exe";
        // Both copies start again from stock for each row, so a value set for an earlier row
        // cannot hide a wrong one.
        test::WriteFileBytes(byOption, stock);
        test::WriteFileBytes(byProfile, stock);

        const auto set = test::RunCli({"set", byOption.string(), row.option, Text(row, value)});
        ASSERT_EQ(set.exitCode, 0) << set.err;
        EXPECT_EQ(ShownValue(Show(byOption), row).get<double>(), value);

        Json profile = Json::object();
        if (row.object) {
            // `value` is a double, so a whole-number limit also reaches the profile as a fraction,
            // 3985.0, and has to be accepted.
            profile[row.object][row.key] = value;
        } else {
            profile[row.key] = value;
        }
        const fs::path profileFile = dir / "profile.json";
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // the program starts.
        std::ofstream(profileFile) << profile.dump();
        const auto applied = test::RunCli({"set", byProfile.string(), "--profile", profileFile.string()});
        ASSERT_EQ(applied.exitCode, 0) << applied.err;
        EXPECT_EQ(test::ReadFileBytes(byProfile), test::ReadFileBytes(byOption));
    }
    EXPECT_EQ(options.size(), kLimitCount);
}

TEST(LimitTable, EachGroupsRowsStandTogetherInTheOrderTheyAreChecked) {
    std::size_t rows = 0;
    for (const LimitGroup group :
         {LimitGroup::Bounds, LimitGroup::Map, LimitGroup::Ipl, LimitGroup::Streaming, LimitGroup::Nodes}) {
        for (const LimitRow& row : RowsOf(group)) {
            // `rows` runs on across the groups, so each group must begin at the index after the
            // previous one's last row.
            EXPECT_EQ(IndexOf(row), rows++) << row.KeyName();
            EXPECT_EQ(row.group, group);
        }
    }
    // Fails if a row belongs to none of the groups listed above.
    EXPECT_EQ(rows, kLimitCount);
}

}  // namespace
}  // namespace quindle
