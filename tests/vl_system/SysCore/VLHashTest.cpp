/*
 * Checks a 32-bit string hash against fixed values, against a slow 64-bit reference and once at
 * compile time. The common point is that bytes from 0x80 up count as negative, whatever sign plain
 * char has on the platform.
 */
#include "VLHash.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace VL {
namespace vl_hash_test {

    // Slow reference: h(i+1) = h(i) * 33 + byte, with the byte taken as signed.
    uint64_t referenceDjb2(const char* text)
    {
        uint64_t h = 5381;
        for (; *text; ++text) {
            int byte = static_cast<unsigned char>(*text);
            if (byte >= 128)
                byte -= 256;
            // A negative byte becomes a huge unsigned number, but 2^32 divides 2^64, so wrapping
            // first and reducing afterwards still gives the right value: for 0xE9, 177573 - 23 =
            // 177550.
            h = (h * 33 + static_cast<uint64_t>(static_cast<int64_t>(byte))) % (1ull << 32);
        }
        return h;
    }

    TEST(Djb2Test, HashesBytesAsSignedValues)
    {
        struct Case {
            const char* name;
            const char* text;
            uint32_t expected;
        };
        // 5381 * 33 = 177573; "abc": ((177573 + 97) * 33 + 98) * 33 + 99; 0xE9 counts as -23.
        const Case cases[] = {
            { "empty", "", 5381u },
            { "abc", "abc", 193485963u },
            { "high byte", "\xE9", 177550u },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(djb2(c.text), c.expected);
        }
    }

    TEST(Djb2Test, MatchesReferenceOnLongAndMixedTexts)
    {
        const char* texts[] = { "BaSeCOMmanD", "\x80\xFF\x7F mixed \xC3\xA9t\xC3\xA9",
            "a rather longer identifier that wraps the 32-bit value many times" };
        for (const char* text : texts) {
            SCOPED_TRACE(text);
            EXPECT_EQ(djb2(text), referenceDjb2(text));
        }
    }

    static_assert(djb2("abc") == 193485963u, "usable for compile-time identifiers");

} // namespace
} // namespace VL
