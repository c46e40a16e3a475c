// The command line's tests start from a stock executable of one layout, written as gta-vc.exe
// into a folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/image_builder.h"
#include "support/temp_dir.h"

namespace quindle::test {

class StockExecutableTest : public ::testing::Test {
protected:
    explicit StockExecutableTest(Variant variant, std::int32_t length = 0) : variant_(variant), length_(length) {}

    void SetUp() override {
        stock_ = BuildStockImage(variant_, length_);
        WriteFileBytes(exe_, stock_);
    }

    Variant variant_;
    std::int32_t length_;
    TempDir dir_;
    std::string exe_ = (dir_ / "gta-vc.exe").string();
    std::vector<std::uint8_t> stock_;
};

}  // namespace quindle::test
