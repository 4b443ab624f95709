/*
 * Cuts a block of data into a chain of short frames for the bus and puts chains from other nodes
 * back together. On the way out ChainBuild fills the caller's buffer and ChainSend walks it up to
 * the 0 end mark. On the way in PeerReceiveFrame collects the frames in the slots of g_chains,
 * checks them and keeps the last good chain there. PeerClearLine stands apart: it clears the
 * guidance line in whichever place holds it and tells the page that shows it.
 */
#include "KXD4/FwChain.hpp"

#include <cstring>

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwGuidance.hpp"
#include "KXD4/FwGuidancePage.hpp"
#include "KXD4/FwLinePage.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwNodes.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/FwSetupScreens.hpp"
#include "KXD4/FwTrack.hpp"

namespace {

// Command, group and frame number take three of a frame's eight bytes, which leaves five for data.
constexpr std::uint8_t kFrameData = 5;
// Must match the size of ChainSlot::data, since it guards the writes into that array.
constexpr std::uint16_t kSlotBytes = 30;
constexpr std::uint8_t kSetupGuidancePage = 2;
constexpr std::uint8_t kInfoMapPage = 6;
constexpr std::uint8_t kLinePageKeys = 2;

ChainState g_chains;

// With flag 0 the byte is the real length. Otherwise it is flag and mark together: flag 2 with
// mark 0x40 gives 0x42, and ChainSend gets the length 4 back from the high nibble. The flag must
// therefore stay below 16.
std::uint8_t Form(std::uint8_t length, std::uint8_t flag, std::uint8_t mark)
{
    return flag == 0 ? length : static_cast<std::uint8_t>(flag | mark);
}

} // namespace

ChainState& Chains() { return g_chains; }

void ChainsReset() { g_chains = ChainState{}; }

std::uint32_t ReadU32LE(const std::uint8_t* b)
{
    // The top byte is widened before the shift, because as a plain int it could run into the sign
    // bit.
    return static_cast<std::uint32_t>(b[0]) | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

std::uint16_t ChainBuild(std::uint8_t* buffer, std::uint16_t size, const std::uint8_t* data, std::uint16_t length,
                         std::uint8_t command, std::uint8_t group, std::uint8_t flag)
{
    if (size < 10) {
        if (size > 0)
            buffer[0] = 0;
        return 0;
    }
    // Rounds up: 32 bytes give (32 + 4) / 5 = 7 frames, the last one partly filled.
    const std::uint16_t frames = static_cast<std::uint16_t>((length + kFrameData - 1) / kFrameData);
    // Header 5, data frames 9 each, end frame 8 and the end mark.
    if (frames > 253 || 5u + frames * 9u + 9u > size) {
        buffer[0] = 0;
        return 0;
    }
    std::uint16_t at = 0;
    // Frame number 0 marks the header. Its last byte counts the whole chain with header and end
    // frame, so 7 data frames announce 9.
    const std::uint8_t header[] = {Form(4, flag, 0x40), command, group, 0, static_cast<std::uint8_t>(frames + 2)};
    std::memcpy(buffer, header, sizeof header);
    at = sizeof header;
    std::uint8_t checksum = 0;
    for (std::uint16_t n = 1; n <= frames; ++n) {
        buffer[at++] = Form(8, flag, 0x80);
        buffer[at++] = command;
        buffer[at++] = group;
        buffer[at++] = static_cast<std::uint8_t>(n);
        for (std::uint16_t i = 0; i < kFrameData; ++i) {
            const std::uint16_t index = static_cast<std::uint16_t>((n - 1) * kFrameData + i);
            // Padding with 0 leaves the XOR as it is, so the checksum depends on the real data
            // alone.
            const std::uint8_t byte = index < length ? data[index] : 0;
            checksum ^= byte;
            buffer[at++] = byte;
        }
    }
    // Number 0xFF marks the end frame. The one-byte checksum is sent as a 32-bit value, low byte
    // first, the way the receiver reads it.
    const std::uint8_t end[] = {Form(7, flag, 0x70), command, group, 0xFF, checksum, 0, 0, 0};
    std::memcpy(buffer + at, end, sizeof end);
    at = static_cast<std::uint16_t>(at + sizeof end);
    buffer[at++] = 0;
    return at;
}

void ChainSend(const std::uint8_t* chain, std::uint8_t source, std::uint8_t destination)
{
    while (chain[0] != 0) {
        // The flag forms carry no length; every frame's data follow its byte.
        std::uint8_t length = chain[0];
        if (length > 8)
            length = (length & 0xF0) == 0x40 ? 4 : (length & 0xF0) == 0x70 ? 7 : 8;
        std::uint8_t msg[9] = {length};
        std::memcpy(msg + 1, chain + 1, length);
        CanQueueMessage(4, 0xFF, source, destination, msg);
        chain += length + 1;
    }
}

// The flag given here travels as data byte 25. The chain itself is built with flag 0, so its
// frames carry plain lengths.
void PeerSendLine(std::uint8_t destination, std::uint8_t lineNumber, std::uint8_t flag)
{
    std::uint8_t data[32] = {};
    const ReferenceRecord line = GuidanceLine();
    std::memcpy(data, &line.latitude, 8);
    std::memcpy(data + 8, &line.longitude, 8);
    std::memcpy(data + 16, &line.a, 4);
    std::memcpy(data + 20, &line.b, 4);
    data[24] = lineNumber;
    data[25] = flag;
    // 77 bytes, exactly what ChainBuild asks for 32 data bytes. More data needs a larger buffer,
    // or nothing is sent.
    std::uint8_t chain[5 + 7 * 9 + 9];
    if (ChainBuild(chain, sizeof chain, data, sizeof data, 0x4F, 0x10, 0) != 0)
        ChainSend(chain, Fw().ownAddress, destination);
}

// A chain is known by source, destination, command and group together. The frame number decides
// the rest: 0 opens a slot, 255 closes it, and the numbers between carry data.
void PeerReceiveFrame(std::uint8_t source, std::uint8_t destination, std::uint8_t command, const std::uint8_t* data,
                      std::uint8_t length)
{
    ChainState& c = g_chains;
    if (length < 2)
        return;
    const std::uint8_t group = data[0];
    const std::uint8_t n = data[1];
    if (n == 0) {
        for (ChainSlot& slot : c.slots) {
            if (slot.state != 0)
                continue;
            slot = ChainSlot{};
            slot.state = 1;
            slot.source = source;
            slot.destination = destination;
            slot.command = command;
            slot.group = group;
            // Without a count in the header this stays 0, and the first data frame then drops the
            // chain.
            slot.expected = length > 2 ? data[2] : 0;
            return;
        }
        ++c.refused;
        return;
    }
    ChainSlot* slot = nullptr;
    for (ChainSlot& s : c.slots)
        if (s.state == 1 && s.source == source && s.destination == destination && s.command == command &&
            s.group == group) {
            slot = &s;
            break;
        }
    if (slot == nullptr) {
        ++c.orphans;
        return;
    }
    if (n == 255) {
        // A short end frame gets a value that a one-byte XOR cannot reach, so the chain counts as
        // bad.
        slot->checksum = length >= 6 ? ReadU32LE(data + 2) : 0xFFFFFFFF;
        // Nothing acts on a chain once it is in: its slot is free again
        // at once, so that line sharing goes on after ten chains.
        if (slot->checksum == slot->runningXor) {
            slot->state = 2;
            // The copy must be taken before the slot is cleared below.
            c.last = *slot;
            ++c.completed;
        } else {
            ++c.badChecksums;
        }
        *slot = ChainSlot{};
        return;
    }
    // A header that announced 9 frames allows data numbers 1 to 7. Any other number drops the
    // whole chain and counts as an orphan.
    if (n < slot->expected - 1) {
        const std::uint8_t given = static_cast<std::uint8_t>(length - 2 < kFrameData ? length - 2 : kFrameData);
        // The place follows from the frame number, not from the order of arrival. Frame 7 starts
        // at 30, so its bytes enter the XOR but are not stored.
        const std::uint16_t offset = static_cast<std::uint16_t>((n - 1) * kFrameData);
        for (std::uint8_t i = 0; i < given; ++i) {
            slot->runningXor ^= data[2 + i];
            if (offset + i < kSlotBytes) {
                slot->data[offset + i] = data[2 + i];
                ++slot->count;
            }
        }
        return;
    }
    *slot = ChainSlot{};
    ++c.orphans;
}

// The line is cleared in one place only, tried in this order: the edit on the line page, the
// shared reference, the EEPROM record.
void PeerClearLine()
{
    LinePageState& page = LinePage();
    if (page.editPending) {
        // The line typed on the page is the one the partner cleared.
        page.editPending = false;
        page.remoteLine = LineRecord{};
        page.remoteSource = true;
    } else if (GuidanceLineShared()) {
        Track().sharedReference = ReferenceRecord{};
        GuidanceReference();
    } else {
        const std::size_t record = GuidanceLineRecord();
        // Clears the 24 bytes in the image, then marks the same range dirty; the two sizes must
        // stay equal.
        std::memset(eeImage.data() + record, 0, 24);
        EeMarkDirty(record, 24);
        GuidanceReference();
    }
    // The pages that show the line learn that it is gone.
    if (Fw().mode == 2 && SetupScreens().screen == kSetupGuidancePage)
        GuidancePage().setupRowsRequest = 1;
    else if (Fw().mode == 1 && Nodes().infoState == kInfoMapPage && page.state == kLinePageKeys)
        page.leave = true;
}
