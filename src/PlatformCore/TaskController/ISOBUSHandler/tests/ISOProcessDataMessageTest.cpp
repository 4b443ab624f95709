/*
 * Pins down what the message record promises to the callback that fills it and the task that frees
 * it: it starts without a buffer, can be resized at will, and can be deleted through a base
 * pointer.
 */
#include "ISOBUSHandler/ISOProcessDataMessage.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

TEST(ISOProcessDataMessage, StartsEmpty)
{
    ISOProcessDataMessage m;
    EXPECT_EQ(m.priority, 0u);
    EXPECT_EQ(m.pgn, 0u);
    EXPECT_EQ(m.destination, 0);
    EXPECT_EQ(m.source, 0);
    EXPECT_EQ(m.dataLength, 0u);
    EXPECT_EQ(m.GetData(), nullptr);
}

TEST(ISOProcessDataMessage, SetDataLengthReplacesTheBuffer)
{
    ISOProcessDataMessage m;
    ASSERT_EQ(m.SetDataLength(8), 1);
    ASSERT_NE(m.GetData(), nullptr);
    EXPECT_EQ(m.dataLength, 8u);
    std::memset(m.GetData(), 0x5A, 8);  // ASan: exactly 8 bytes are ours

    ASSERT_EQ(m.SetDataLength(1785), 1);
    EXPECT_EQ(m.dataLength, 1785u);
    m.GetData()[1784] = 1;

    // A length of zero returns 0 where the others returned 1, but it still drops the old buffer
    // and resets dataLength.
    EXPECT_EQ(m.SetDataLength(0), 0);
    EXPECT_EQ(m.GetData(), nullptr);
    EXPECT_EQ(m.dataLength, 0u);
}

TEST(ISOProcessDataMessage, DeletedThroughItsBase)
{
    // The receiving task deletes what the callback allocated, knowing only the record.
    struct Tracked : ISOProcessDataMessage {
        explicit Tracked(bool& gone) : m_gone(gone) {}
        // The override compiles only while the record's own destructor is virtual, and that is
        // what lets the reset below reach this one.
        ~Tracked() override { m_gone = true; }
        bool& m_gone;
    };
    bool gone = false;
    std::unique_ptr<ISOProcessDataMessage> m = std::make_unique<Tracked>(gone);
    m->SetDataLength(16);
    m.reset();
    EXPECT_TRUE(gone);
}
