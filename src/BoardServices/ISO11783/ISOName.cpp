#include "ISO11783/ISOName.hpp"

namespace {
constexpr std::uint64_t Field(std::uint32_t value, int width, int shift)
{
    return (std::uint64_t(value) & ((std::uint64_t(1) << width) - 1)) << shift;
}
constexpr std::uint32_t Get(std::uint64_t v, int width, int shift)
{
    return std::uint32_t((v >> shift) & ((std::uint64_t(1) << width) - 1));
}
constexpr std::uint64_t RESERVED_BIT = std::uint64_t(1) << 48;
}  // namespace

std::uint64_t ISONameToU64(const ISO_NAME& name)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | name.bytes[i];
    return v;
}

ISO_NAME ISONameFromU64(std::uint64_t value)
{
    ISO_NAME n;
    for (int i = 0; i < 8; ++i)
        n.bytes[i] = std::uint8_t(value >> (8 * i));
    return n;
}

void ISOBuildNAME(std::uint32_t selfConfigurable, std::uint32_t industryGroup, std::uint32_t vehicleSystemInstance,
                  std::uint32_t vehicleSystem, std::uint32_t function, std::uint32_t functionInstance,
                  std::uint32_t ecuInstance, std::uint32_t manufacturerCode, std::uint32_t identityNumber,
                  ISO_NAME* name)
{
    if (!name)
        return;
    std::uint64_t v = Field(identityNumber, 21, 0) | Field(manufacturerCode, 11, 21) | Field(ecuInstance, 3, 32) |
                      Field(functionInstance, 5, 35) | Field(function, 8, 40) | Field(vehicleSystem, 7, 49) |
                      Field(vehicleSystemInstance, 4, 56) | Field(industryGroup, 3, 60) |
                      Field(selfConfigurable, 1, 63);
    *name = ISONameFromU64(v);
}

ISONameFields ISODecodeNAME(const ISO_NAME& name)
{
    std::uint64_t v = ISONameToU64(name);
    return ISONameFields{Get(v, 1, 63), Get(v, 3, 60), Get(v, 4, 56), Get(v, 7, 49), Get(v, 1, 48),
                         Get(v, 8, 40), Get(v, 5, 35), Get(v, 3, 32), Get(v, 11, 21), Get(v, 21, 0)};
}

int ISOCompareNAME(const ISO_NAME& a, const ISO_NAME& b)
{
    for (int i = 7; i >= 0; --i) {
        if (a.bytes[i] != b.bytes[i])
            return a.bytes[i] > b.bytes[i] ? 1 : -1;
    }
    return 0;
}

bool ISONameEqual(const ISO_NAME& a, const ISO_NAME& b)
{
    return ISOCompareNAME(a, b) == 0;
}

bool ISONameMatches(const ISO_NAME& name, const ISO_NAME& wanted, const ISO_NAME& mask)
{
    // Every field is compared under the mask's bits of that same field, so
    // comparing the whole words bit by bit is the same thing.
    std::uint64_t m = ISONameToU64(mask) & ~RESERVED_BIT;
    return (ISONameToU64(name) & m) == (ISONameToU64(wanted) & m);
}
