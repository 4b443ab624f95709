#pragma once

#include <cstdint>

// Batched writes to the point-to-point queues: for a sender that gathers
// runs of messages for a reader, hands each run over with one visit to the
// queue and wakes the reader once with MsgQWake.

// Writes count messages laid out as MsgQReceiveMany lays them out (each at
// the next multiple of 8 bytes of data), in order, without waiting and
// without waking the reader: the number written, up to the first that does
// not fit (last error unchanged), or -1 for an unknown id. room, when given,
// learns how many more messages the queue's depth has room for.
int MsgQSendQuietMany(std::uint32_t queueId, const void* data, const std::uint32_t* lengths, std::uint32_t count,
                      std::uint32_t* room = nullptr);
