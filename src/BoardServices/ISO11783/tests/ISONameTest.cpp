#include <gtest/gtest.h>

#include <array>

#include "ISO11783/ISOName.hpp"

namespace {

struct Fields {
    std::uint32_t selfConfig, industry, vsInstance, vehicleSystem, function, fInstance, ecu, manufacturer, identity;
};

// The NAME as ISO 11783-5 lays it out in the data field of the address-claimed
// message (PGN 60928), written byte by byte from the standard's table rather
// than from the 64-bit word the stack uses.
std::array<std::uint8_t, 8> StandardBytes(const Fields& f)
{
    std::array<std::uint8_t, 8> b{};
    b[0] = std::uint8_t(f.identity & 0xFF);                                         // identity LSB
    b[1] = std::uint8_t((f.identity >> 8) & 0xFF);                                  // identity 2nd byte
    b[2] = std::uint8_t(((f.identity >> 16) & 0x1F) | ((f.manufacturer & 0x07) << 5));  // identity MSbits, mfr LSbits
    b[3] = std::uint8_t((f.manufacturer >> 3) & 0xFF);                              // manufacturer MSbits
    b[4] = std::uint8_t((f.ecu & 0x07) | ((f.fInstance & 0x1F) << 3));              // ECU instance, function instance
    b[5] = std::uint8_t(f.function & 0xFF);                                         // function
    b[6] = std::uint8_t((f.vehicleSystem & 0x7F) << 1);                             // reserved bit 0, vehicle system
    b[7] = std::uint8_t((f.vsInstance & 0x0F) | ((f.industry & 0x07) << 4) | ((f.selfConfig & 1) << 7));
    return b;
}

}  // namespace

TEST(ISOName, LayoutMatchesTheStandardTable)
{
    const Fields cases[] = {
        {0, 0, 0, 0, 0, 0, 0, 0, 0},
        {1, 7, 15, 127, 255, 31, 7, 2047, 0x1FFFFF},
        {1, 2, 0, 0, 130, 0, 0, 0x2AB, 0x12345},  // a display on an agricultural implement network
        {0, 2, 3, 4, 29, 5, 1, 1, 0x0ABCDE},
        {1, 0, 1, 0, 0, 1, 0, 0x400, 1},
        {0, 4, 8, 64, 128, 16, 4, 0x7FF, 0x100000},
    };
    for (const auto& c : cases) {
        ISO_NAME n;
        ISOBuildNAME(c.selfConfig, c.industry, c.vsInstance, c.vehicleSystem, c.function, c.fInstance, c.ecu,
                     c.manufacturer, c.identity, &n);
        auto expected = StandardBytes(c);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(n.bytes[i], expected[i]) << "byte " << i << " of identity " << c.identity;
        ISONameFields d = ISODecodeNAME(n);
        EXPECT_EQ(d.selfConfigurable, c.selfConfig);
        EXPECT_EQ(d.industryGroup, c.industry);
        EXPECT_EQ(d.vehicleSystemInstance, c.vsInstance);
        EXPECT_EQ(d.vehicleSystem, c.vehicleSystem);
        EXPECT_EQ(d.reserved, 0u);
        EXPECT_EQ(d.function, c.function);
        EXPECT_EQ(d.functionInstance, c.fInstance);
        EXPECT_EQ(d.ecuInstance, c.ecu);
        EXPECT_EQ(d.manufacturerCode, c.manufacturer);
        EXPECT_EQ(d.identityNumber, c.identity);
    }
}

TEST(ISOName, OversizedFieldsDoNotSpillIntoTheirNeighbours)
{
    ISO_NAME n;
    ISOBuildNAME(0, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFFFF, &n);
    EXPECT_EQ(ISODecodeNAME(n).identityNumber, 0x1FFFFFu);
    EXPECT_EQ(ISODecodeNAME(n).manufacturerCode, 0u);
    ISOBuildNAME(0, 0, 0, 0, 0, 0, 0xFF, 0, 0, &n);
    EXPECT_EQ(ISODecodeNAME(n).ecuInstance, 7u);
    EXPECT_EQ(ISODecodeNAME(n).functionInstance, 0u);
    ISOBuildNAME(0, 0, 0, 0xFF, 0, 0, 0, 0, 0, &n);
    EXPECT_EQ(n.bytes[6], 0xFE) << "the reserved bit stays 0";
}

TEST(ISOName, LowerNameHasPriorityComparedFromTheTopByte)
{
    ISO_NAME a = ISONameFromU64(0x8000000000000001ull);
    ISO_NAME b = ISONameFromU64(0x7FFFFFFFFFFFFFFFull);
    EXPECT_EQ(ISOCompareNAME(a, b), 1);
    EXPECT_EQ(ISOCompareNAME(b, a), -1);
    EXPECT_EQ(ISOCompareNAME(a, a), 0);
}

TEST(ISOName, MaskedMatchComparesOnlyMaskedFieldsAndNeverTheReservedBit)
{
    ISO_NAME display, other, mask;
    ISOBuildNAME(1, 2, 0, 0, 130, 0, 0, 0x2AB, 0x111, &display);
    ISOBuildNAME(0, 2, 5, 1, 130, 3, 2, 0x001, 0x222, &other);
    ISOBuildNAME(0, 0, 0, 0, 0xFF, 0, 0, 0, 0, &mask);  // function only
    EXPECT_TRUE(ISONameMatches(other, display, mask));
    ISOBuildNAME(0, 0, 0, 0, 0xFF, 0x1F, 0, 0, 0, &mask);  // function and instance
    EXPECT_FALSE(ISONameMatches(other, display, mask));
    ISO_NAME withReserved = display;
    withReserved.bytes[6] |= 1;
    ISO_NAME all = ISONameFromU64(~0ull);
    EXPECT_TRUE(ISONameMatches(withReserved, display, all));
}
