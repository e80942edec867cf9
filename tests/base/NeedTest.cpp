#include "support/Need.h"
#include "support/ScopedEnv.h"
#include "support/Testing.h"

#include <gtest/gtest-spi.h>

#include <optional>
#include <vector>

namespace {

void needsAMissingPart() { ORLATCH_NEED(false, "a part this machine lacks"); }
void needsAPresentPart() { ORLATCH_NEED(true, "a part this machine has"); }

// What a check reported, caught before it reaches this test's own result.
std::vector<testing::TestPartResult> reported(void (*check)())
{
    testing::TestPartResultArray results;
    {
        const testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        check();
    }
    std::vector<testing::TestPartResult> out;
    for (int i = 0; i < results.size(); ++i)
        out.push_back(results.GetTestPartResult(i));
    return out;
}

}  // namespace

// A skip passes in CI: there, and only for CI=true, a missing part fails the test.
TEST(Need, AMissingPartSkipsButFailsUnderCI)
{
    using Type = testing::TestPartResult::Type;
    const struct {
        std::optional<QByteArray> ci;
        Type missing;
    } cases[] = {
        {std::nullopt, Type::kSkip},
        {QByteArray("false"), Type::kSkip},
        {QByteArray("1"), Type::kSkip},
        {QByteArray("true"), Type::kFatalFailure},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ci.value_or("unset").toStdString());
        const ScopedEnv ci("CI");
        if (c.ci)
            qputenv("CI", *c.ci);
        else
            qunsetenv("CI");
        const std::vector<testing::TestPartResult> missing = reported(needsAMissingPart);
        ASSERT_EQ(missing.size(), 1u);
        EXPECT_EQ(missing[0].type(), c.missing);
        EXPECT_NE(std::string(missing[0].message()).find("needs a part this machine lacks"), std::string::npos);
        EXPECT_TRUE(reported(needsAPresentPart).empty());
    }
}
