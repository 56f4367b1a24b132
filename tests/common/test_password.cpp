/*
 * Tests password canonicalisation and hashing. canonicalPassword accepts empty text or a decimal
 * integer in the 32-bit signed range and rewrites it without leading zeros or a plus sign;
 * anything else is refused. hashPassword gives salted argon2id strings, and an empty password is
 * stored as empty text and verified only against empty text.
 */
#include "common/password.h"

#include <gtest/gtest.h>

namespace {

TEST(Password, CanonicalFormOfNumericPasswords) {
    const std::pair<const char*, const char*> accepted[] = {
        {"", ""},
        {"8888", "8888"},
        {"007", "7"},
        {"+5", "5"},
        {"-12", "-12"},
        {"000", "0"},
        {"2147483647", "2147483647"},
        {"-2147483648", "-2147483648"},
    };
    for (const auto& [typed, canonical] : accepted) {
        const auto c = password::canonicalPassword(QString::fromLatin1(typed));
        ASSERT_TRUE(c.has_value()) << typed;
        EXPECT_EQ(*c, QLatin1String(canonical)) << typed;
    }
    // One past each end of the 32-bit range is refused, as is a value too long even for 64 bits,
    // so the check is on range, not just on digits.
    for (const char* refused :
         {"2147483648", "-2147483649", "12a", "abc", " 12", "1 2", "1.5", "+", "-", "１２", "99999999999999999999"})
        EXPECT_FALSE(password::canonicalPassword(QString::fromUtf8(refused)).has_value()) << refused;
}

TEST(Password, HashRoundTripAndEmptyPassword) {
    const QString h = password::hashPassword("8888");
    EXPECT_TRUE(h.startsWith("$argon2id$"));
    // Two hashes of the same password differ because each one gets a fresh salt.
    EXPECT_NE(h, password::hashPassword("8888")); // salted
    EXPECT_TRUE(password::verifyPassword(h, "8888"));
    EXPECT_FALSE(password::verifyPassword(h, "8889"));
    EXPECT_FALSE(password::verifyPassword(h, ""));
    EXPECT_EQ(password::hashPassword(""), "");
    // An empty stored value matches only the empty password.
    EXPECT_TRUE(password::verifyPassword("", ""));
    EXPECT_FALSE(password::verifyPassword("", "8888"));
    // Free-text set passwords, and stored text that is no hash at all.
    EXPECT_TRUE(password::verifyPassword(password::hashPassword("帐套 口令"), "帐套 口令"));
    // Stored text that is not an argon2id hash never verifies, even against the very same text.
    EXPECT_FALSE(password::verifyPassword("8888", "8888"));
}

} // namespace
