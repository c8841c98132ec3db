#include "readers/CodexFetcher.h"

#include <array>
#include <chrono>
#include <filesystem>
#include <string_view>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "readers/CodexAppServer.h"
#include "readers/ToolLocator.h"
#include "support/FakeHome.h"
#include "support/FileBytes.h"
#include "support/Matchers.h"
#include "support/ProcessIds.h"

namespace ostrel {
namespace {

using ostrel::testing::FailsWith;
using ::testing::Field;
using ::testing::Optional;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

const fs::path fakeCodex = fs::path(OSTREL_FIXTURES_DIR) / "bin" / "codex";
constexpr Date now = dateFromSince1970(1796590000);

[[nodiscard]] double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

/// A temporary home and a locator whose children see only what the test sets,
/// so the fake server's scenario travels in its environment.
class FakeServer
{
public:
    explicit FakeServer(std::string_view scenario, std::string_view stderrText = {})
        : m_locator(home.system({{"FAKE_CODEX_SCENARIO", std::string(scenario)},
                                 {"FAKE_CODEX_STDERR", std::string(stderrText)},
                                 {"FAKE_CODEX_LOG", (home.path() / "log").string()},
                                 {"FAKE_CODEX_PIDFILE", (home.path() / "pid").string()}}))
    {}

    [[nodiscard]] FetchResult fetch(Seconds timeout = Seconds{30}, std::optional<std::string> tool = fakeCodex.string())
    {
        const CodexFetcher fetcher(CodexFetcher::Options{std::move(tool), timeout, &m_locator});
        return fetcher.fetch(now);
    }

    testing::FakeHome home{"ostrel-codex"};

private:
    ToolLocator m_locator;
};

TEST(CodexFetcher, ReadsTheUsageAndEndsAServerThatKeepsRunning)
{
    FakeServer server("answers");
    const auto start = Clock::now();
    const auto result = server.fetch();
    EXPECT_LT(secondsSince(start), 10.0) << "the fetch must not wait for the server to end";

    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->source, "codex app-server");
    EXPECT_EQ(result->plan, "Plus") << "the account's plan comes before the rate limits' one";
    EXPECT_THAT(result->weekly, Optional(Field(&UsageWindow::usedPercent, 40.0)));

    EXPECT_EQ(testing::contents(server.home.path() / "log"), "app-server\n" + CodexAppServer::requests());
    const pid_t pid = std::stoi(testing::contents(server.home.path() / "pid"));
    EXPECT_TRUE(testing::allEndedWithin({pid}, std::chrono::milliseconds(1500)))
        << "the server should end on SIGTERM, before any kill";
}

TEST(CodexFetcher, TurnsAServerWithoutUsableRepliesIntoTheMatchingFailure)
{
    struct Case
    {
        std::string_view name;
        std::string_view scenario;
        std::string stderrText;
        FetchFailure failure;
        Seconds timeout = Seconds{30};
    };

    const auto auth = [](std::string_view access, std::string_view refresh) {
        return R"({"OPENAI_API_KEY":"sk-proj-N0tAR3alK3y","tokens":{"access_token":")" + std::string(access)
               + R"(","refresh_token":")" + std::string(refresh) + R"(","account_id":"acct-1"}})";
    }("eyJhbGciOiJSUzI1NiJ9.eyJzdWIiOiJ1c2VyLTEyMyJ9.c2lnbmF0dXJlLW9mLXRoZS10b2tlbg", "rt_Q2xhaW1zQXJlTm90SGVyZQ");
    const std::string scrubbedAuth =
        R"({"OPENAI_API_KEY":"[token]","tokens":{"access_token":"[token]","refresh_token":"[token]","account_id":"acct-1"}})";
    using F = FetchFailure;
    const auto cases = std::to_array<Case>({
        {"rate limits refused for want of sign-in", "signed-out", "", F::notLoggedIn()},
        {"a signed-out message on standard error",
         "stderr",
         "Error: Not logged in. Run `codex login` first.\n",
         F::notLoggedIn()},
        {"a server that never answers", "silent", "", F::unreachable("Codex app-server timed out"), Seconds{0.3}},
        {"credentials it prints", "leak", "", F::unreachable("failed to use " + scrubbedAuth)},
        {"a piece of a token in an error message",
         "leak-rpc",
         "",
         F::unreachable("refresh failed for token [token]... (rejected by server)")},
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeServer server(c.scenario, c.stderrText);
        server.home.write(".codex/auth.json", auth);
        EXPECT_THAT(server.fetch(c.timeout), FailsWith(c.failure));
    }
}

TEST(CodexFetcher, ReportsAMissingTool)
{
    FakeServer server("answers");
    EXPECT_THAT(server.fetch(Seconds{5}, "/nonexistent/codex"), FailsWith(FetchFailure::cliMissing()));
}

}  // namespace
}  // namespace ostrel
