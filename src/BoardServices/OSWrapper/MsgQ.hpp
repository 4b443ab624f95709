#pragma once

#include <cstddef>
#include <cstdint>

// Point-to-point queues of fixed-size records, shared by every task of the
// program and addressed by queue id (1000 to 1499). Ids are handed out in
// creation order and never reused, so a sender may keep an id for good.

constexpr std::uint32_t MAX_WIN32_MESSAGE_QUEUES = 500;
constexpr std::uint32_t MSGQ_FIRST_QUEUE_ID = 1000;
// No such queue (a result of MsgQCreate and MsgQFindByName).
constexpr std::uint32_t MSGQ_NULL_ID = 0;
// Time-out value that waits for ever.
constexpr std::uint32_t MSGQ_WAIT_FOREVER = 0xFFFFFFFFu;

// Brings up the whole OS wrapper once at board start: the synchronisation
// object list, the queue set's lock, the region and partition list locks.
void OSWrapperInit();
// The reverse, at the end of the program.
void OSWrapperRelease();

// The file and line arguments name the caller's source position; they are kept
// for the callers' sake and not used.
std::uint32_t MsgQCreate(std::uint32_t depth, std::uint32_t width, const char* file = nullptr, int line = 0);
// A queue of up to depth messages of up to width bytes that packs them into
// bytes of storage: for messages mostly much shorter than the widest. A write
// fails (or waits) when depth messages are queued or the bytes are used up.
std::uint32_t MsgQCreatePacked(std::uint32_t depth, std::uint32_t width, std::size_t bytes);
int MsgQDelete(std::uint32_t queueId, const char* file = nullptr, int line = 0);

// 0 when written; -1 when the id is unknown or the write fails. A queue that
// stays full until the time-out sets the last error to SC_IPC_TIMEOUT_STATUS.
// A time-out of 0 only checks, here and in MsgQReceive: it never sleeps.
// The flags are accepted for the callers' sake; no reader asks for them.
int MsgQSend(std::uint32_t queueId, const void* data, std::uint32_t length, std::uint32_t timeoutMs,
             std::uint32_t flags = 0);
// Writes without waiting and without waking the reader: for a sender that
// posts a batch and then wakes each reader once with MsgQWake. 0 or -1 (full:
// last error SC_IPC_TIMEOUT_STATUS).
int MsgQSendQuiet(std::uint32_t queueId, const void* data, std::uint32_t length);
void MsgQWake(std::uint32_t queueId);
// Waits until at least `free` more messages fit (0), or the time-out (-1).
int MsgQWaitForRoom(std::uint32_t queueId, std::uint32_t free, std::uint32_t timeoutMs);
// The number of bytes read, or -1 (time-out: last error SC_IPC_TIMEOUT_STATUS;
// a buffer smaller than the message fails and leaves the message queued).
int MsgQReceive(std::uint32_t queueId, void* buffer, std::uint32_t bufferSize, std::uint32_t timeoutMs);
// Reads as many queued messages as fit, each at the next multiple of 8 bytes
// in the buffer, their lengths into lengths (up to maxCount), waiting as
// MsgQReceive does for the first: the number read, or -1 as MsgQReceive.
int MsgQReceiveMany(std::uint32_t queueId, void* buffer, std::uint32_t bufferSize, std::uint32_t* lengths,
                    std::uint32_t maxCount, std::uint32_t timeoutMs);
bool MsgQIsTimeout(std::uint32_t errorCode);
int MsgQGetCount(std::uint32_t queueId);

std::uint32_t MsgQFindByName(const char* name, const char* file = nullptr, int line = 0);
int MsgQSetName(std::uint32_t queueId, const char* name, const char* file = nullptr, int line = 0);
// A further name under which MsgQFindByName finds the queue, for a task that
// serves what its users send to two queues on one thread. The queue's own
// name stays the one MsgQGetName reports.
int MsgQAddName(std::uint32_t queueId, const char* name);
int MsgQGetName(std::uint32_t queueId, char* buffer, std::uint32_t size);
// Those that look a queue up by a name it does not have yet hear when a queue
// gets a name (its own or a further one): the count goes up first, then the
// observer is called on the naming thread with no lock held. One observer;
// null removes it.
std::uint64_t MsgQNameCount();
void MsgQSetNameObserver(void (*observer)());

void MsgQShowAll();
void MsgQReleaseAll();
