#include "readers/TokenScrubber.h"

#include <array>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

constexpr std::string_view realToken = "sk-ant-oat01-Zm9vYmFyYmF6cXV4";

TEST(TokenScrubber, ReplacesEveryTokenOnceAndKeepsOrdinaryWords)
{
    struct Case
    {
        std::string_view name;
        std::vector<std::string_view> tokens;
        std::string_view text;
        std::string_view scrubbed;
    };

    const auto cases = std::to_array<Case>({
        {"an empty token is ignored", {""}, "HTTP 500", "HTTP 500"},
        {"a real token inside a longer word", {realToken}, "key=xsk-ant-oat01-Zm9vYmFyYmF6cXV4y.", "key=x[token]y."},
        {"a token found in its own placeholder", {"token"}, "token: token", "[token]: [token]"},
        {"one-letter tokens found in the placeholder", {"o", "t"}, "t o", "[token] [token]"},
        {"a short token inside words stays", {"T"}, "HTTP 500 at T", "HTTP 500 at [token]"},
        {"a short token next to token characters stays",
         {"abc"},
         "abc-def abc/x xabc abc",
         "abc-def abc/x xabc [token]"},
        {"a token holding another is replaced whole",
         {"sk-ant-oat01", realToken},
         "sk-ant-oat01-Zm9vYmFyYmF6cXV4 and sk-ant-oat01",
         "[token] and [token]"},
        {"a placeholder already there is left alone", {"token", "oken]"}, "[token] token", "[token] [token]"},
        {"the first 8 characters of a token at the end", {realToken}, "Bearer sk-ant-o", "Bearer [token]"},
        {"a token's start before trailing white space",
         {realToken},
         "Bearer sk-ant-oat01-Zm\n \n",
         "Bearer [token]\n \n"},
        {"7 characters of a token at the end stay", {realToken}, "a sk-ant-", "a sk-ant-"},
        {"a piece of a token inside a message",
         {realToken},
         "rejected oat01-Zm9vYmFyY\xe2\x80\xa6 (by server)",
         "rejected [token]\xe2\x80\xa6 (by server)"},
        {"pieces of two secrets side by side", {realToken, "0123456789"}, "a 23456789Zm9vYmFy b", "a [token] b"},
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TokenScrubber scrubber;
        for (const auto token : c.tokens) {
            scrubber.remember(std::string(token));
        }
        const std::string once = scrubber.scrub(c.text);
        EXPECT_EQ(once, c.scrubbed);
        EXPECT_EQ(scrubber.scrub(once), once) << "a second scrub changes nothing";
    }
}

}  // namespace
}  // namespace ostrel
