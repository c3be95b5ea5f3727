// The desktop program's command line: which tokens give a link, and that a broken line starts as an empty one.
#include <gtest/gtest.h>

#include "deskhub/DeskCommandLine.h"

namespace {

struct LineCase
{
    // Ends up as the last part of the test's name, so each row needs its own, made of letters,
    // digits and underscores.
    const char* name;
    std::vector<std::wstring> args;
    // Kept apart from the text because an empty link still counts as one: "--protocol=" gives true
    // with "", while no arguments give false with "".
    bool hasLink;
    std::string link;
    // True only for the row whose option lacks its value; unknown options and stray tokens leave
    // it false.
    bool rejected;
};

class CommandLineCases : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(CommandLineCases, ReadsTheLink)
{
    const LineCase& c = GetParam();
    // The arguments hold no program name, so parsing starts at the first element.
    const DeskCommandLine line = DeskCommandLine::parse(c.args);
    EXPECT_EQ(line.hasLink(), c.hasLink);
    EXPECT_EQ(line.link(), c.link);
    EXPECT_EQ(line.rejected(), c.rejected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineCases,
    ::testing::Values(
        LineCase{"none", {}, false, "", false},
        LineCase{"equals", {L"--protocol=QZ://4711"}, true, "QZ://4711", false},
        LineCase{"next_token", {L"--protocol", L"QZ://4711/"}, true, "QZ://4711/", false},
        LineCase{"empty_value", {L"--protocol="}, true, "", false},
        LineCase{"prefix", {L"--proto=QZ://9"}, true, "QZ://9", false},
        LineCase{"help", {L"--help"}, false, "", false},
        LineCase{"undeclared", {L"--colour=red", L"stray"}, false, "", false},
        LineCase{"wide_text_as_utf8", {L"--protocol=QZ://\u6F84\u5C7F"}, true, "QZ://\xE6\xBE\x84\xE5\xB1\xBF", false},
        LineCase{"value_missing", {L"--protocol"}, false, "", true}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

}  // namespace
