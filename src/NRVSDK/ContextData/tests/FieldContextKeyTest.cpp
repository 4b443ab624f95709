#include <gtest/gtest.h>

#include "ContextData/FieldContextKey.hpp"
#include "IPC/IPCSerialize.hpp"

#include <cstring>
#include <vector>

namespace {

std::vector<std::uint8_t> KeyBytes(std::uint32_t version, std::uint8_t fill)
{
    std::vector<std::uint8_t> bytes(20, fill);
    std::memcpy(bytes.data(), &version, 4);
    return bytes;
}

TEST(FieldContextKey, IsTheVersionWordAndTheSixteenIdBytes)
{
    std::uint8_t id[16];
    for (int i = 0; i < 16; ++i)
        id[i] = static_cast<std::uint8_t>(0xA0 + i);
    FieldContextKey key;
    key.SetFieldId(id);
    ASSERT_EQ(key.GetSerializedSize(), 20u);
    std::uint8_t out[20] = {};
    IPCSerialize writer(out, sizeof out);
    ASSERT_EQ(key.Serialize(writer), 0u);
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 4), (std::vector<std::uint8_t>{1, 0, 0, 0}));
    EXPECT_EQ(std::memcmp(out + 4, id, 16), 0);
}

// A key read from a file: its id only when this program knows its layout.
// Another version must not leave the previous id behind as if read, or the
// record would pass for that field's.
TEST(FieldContextKey, ReadsOnlyItsOwnVersion)
{
    struct Case {
        std::uint32_t version;
        bool read;
    } cases[] = {{1, true}, {2, false}, {0, false}};
    for (const Case& c : cases) {
        FieldContextKey query;
        FieldContextKey stored;
        std::vector<std::uint8_t> bytes = KeyBytes(c.version, 0x00);
        IPCSerialize reader(bytes.data(), bytes.size());
        stored.SetVersion(c.version);
        EXPECT_EQ(stored.Deserialize(reader) == 0, c.read) << c.version;
        EXPECT_TRUE(stored.IsSameKey(query)) << "both all-zero ids";
        std::vector<std::uint8_t> other = KeyBytes(c.version, 0x5A);
        IPCSerialize otherReader(other.data(), other.size());
        stored.Deserialize(otherReader);
        EXPECT_EQ(stored.IsSameKey(query), !c.read) << c.version;
    }
}

}  // namespace
