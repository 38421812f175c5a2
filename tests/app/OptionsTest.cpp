// The command line as ParseOptions reads it: every number is decimal.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/Options.h"

namespace {

struct Parsed {
    std::optional<int> exit;
    rubble::Options options;
};

Parsed Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "rubble");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    Parsed p;
    ::testing::internal::CaptureStderr();
    p.exit = rubble::ParseOptions(static_cast<int>(argv.size()), argv.data(), p.options);
    ::testing::internal::GetCapturedStderr();
    return p;
}

TEST(OptionsTest, NumbersAreReadAsDecimal) {
    struct Case {
        const char* option;
        const char* spelling;
        std::optional<double> value;  // empty: refused with exit 2
    };
    const Case cases[] = {
        {"--seconds", "16", 16},
        {"--seconds", "0x10", {}},
        {"--seconds", "0X1p4", {}},
        {"--seconds", "010", 10},
        {"--seconds", "1.5", 1.5},
        {"--seconds", ".5", 0.5},
        {"--seconds", "2.", 2},
        {"--seconds", "1e3", 1000},
        {"--seconds", "1E+2", 100},
        {"--seconds", "1e", {}},
        {"--seconds", "e3", {}},
        {"--seconds", "inf", {}},
        {"--seconds", "nan", {}},
        {"--seconds", "1,5", {}},
        {"--seconds", " 3", {}},
        {"--frames", "16", 16},
        {"--frames", "0x10", {}},
        {"--frames", "010", 10},
        {"--frames", "0010", 10},
        {"--frames", "0b11", {}},
        {"--frames", "1e3", {}},
        {"--frames", "+5", 5},
        {"--frames", "12abc", {}},
        {"--frames", "", {}},
        {"--seed", "010", 10},
        {"--seed", "0", 0},
        {"--seed", "000", 0},
        {"--seed", "0x7fffffff", {}},
        {"--seed", "4294967295", 4294967295.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " '" + c.spelling + "'");
        const std::string option = c.option;
        const char* otherLimit = option == "--frames" ? "--seconds" : "--frames";
        const Parsed p = Parse({"--headless", otherLimit, "1", c.option, c.spelling});
        if (!c.value) {
            EXPECT_EQ(p.exit, 2);
            continue;
        }
        ASSERT_EQ(p.exit, std::nullopt);
        if (option == "--seconds") {
            ASSERT_TRUE(p.options.seconds);
            EXPECT_EQ(*p.options.seconds, *c.value);
        } else if (option == "--frames") {
            ASSERT_TRUE(p.options.frames);
            EXPECT_EQ(*p.options.frames, *c.value);
        } else {
            ASSERT_TRUE(p.options.seed);
            EXPECT_EQ(*p.options.seed, *c.value);
        }
    }
    const Parsed sale =
        Parse({"--headless", "--frames", "1", "--autoplay", "--autoplay-first-sale", "010"});
    ASSERT_EQ(sale.exit, std::nullopt);
    EXPECT_EQ(sale.options.autoplayFirstSale, 10);
    EXPECT_EQ(
        Parse({"--headless", "--frames", "1", "--autoplay", "--autoplay-first-sale", "0x3"}).exit,
        2);
}

}  // namespace
