/*
 * Checks how access tokens are made and compared: fresh ones must have the right form and differ
 * from each other, and near misses must not match.
 */
#include "host/web/access_token.h"

#include <gtest/gtest.h>

#include <set>

namespace luma::host::web {
namespace {

TEST(AccessToken, IsThirtyTwoHexDigitsAndNeverRepeats) {
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        std::string token = MakeAccessToken();
        ASSERT_EQ(token.size(), 32u);
        EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << token;
        // insert gives false in second when the set already holds the token.
        EXPECT_TRUE(seen.insert(token).second) << token;
    }
}

TEST(AccessToken, MatchesOnlyItself) {
    const std::string token = "0123456789abcdef0123456789abcdef";
    EXPECT_TRUE(TokenMatches(token, token));
    // In order: empty, a digit short, a digit too long, first digit changed, last digit in upper
    // case. Neither a prefix nor a match that ignores case may pass.
    struct Case {
        const char* given;
    } cases[] = {{""},
                 {"0123456789abcdef0123456789abcde"},
                 {"0123456789abcdef0123456789abcdef0"},
                 {"1123456789abcdef0123456789abcdef"},
                 {"0123456789abcdef0123456789abcdeF"}};
    for (const auto& c : cases) EXPECT_FALSE(TokenMatches(c.given, token)) << c.given;
    EXPECT_FALSE(TokenMatches("", "")) << "an empty token lets nobody in";
}

}  // namespace
}  // namespace luma::host::web
