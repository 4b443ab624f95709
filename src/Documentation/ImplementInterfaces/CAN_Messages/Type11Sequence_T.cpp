/*
 * Gathers a structure from single CAN frames, or builds one for sending, in one fixed array of
 * frame slots. On receipt, Begin takes the first frame and sets the expected frame count, and
 * AddFrame files each later frame by its sequence number and judges whether the structure is
 * complete. For sending, Build lays out the frames, the SetData methods fill them and
 * ComputeChecksum comes last. Both paths rely on m_frameCount, which bounds the data accessors,
 * and on the sequence number byte of each slot, where 0 marks a data or closing slot as empty.
 */
#include "CAN_Messages/Type11Sequence_T.hpp"

#include "OSWrapper/Assert.hpp"

namespace {

constexpr const char* kSource = "Documentation\\ImplementInterfaces\\CAN_Messages\\Type11Sequence_T";

constexpr std::uint8_t kHeaderLength = 5;
constexpr std::uint8_t kDataBytesPerFrame = 4;
constexpr std::uint8_t kFirstDataByte = CAN_DATA_4;

// Controllers that send their structured data without header and closing
// frame.
bool SendsHeaderless(std::uint8_t source)
{
    return source == CAN_ADDRESS_SPRAYER || source == CAN_ADDRESS_SPREADER;
}

// Data frames of a headerless structure: its length is 10 c + 6 data bytes,
// where c is data byte 4 (the number of unit records).
std::uint32_t HeaderlessDataFrames(std::uint8_t recordCount)
{
    // Rounds up to whole frames: 3 records make 36 data bytes, and (36 + 3) / 4 gives 9 frames. 12
    // records need 32 frames and still fit; 13 need 34, which AddFrame refuses.
    return (10u * recordCount + 6u + kDataBytesPerFrame - 1) / kDataBytesPerFrame;
}

} // namespace

Type11Sequence_T::Type11Sequence_T()
{
    Reset();
}

void Type11Sequence_T::Reset()
{
    m_withHeader = 1;
    m_complete = 0;
    m_checksumGood = 0;
    m_active = 0;
    m_frameCount = 0;
    // IsFilled and DataFramesInPlace look at this byte, so zeroing it is enough to empty a slot.
    // The other payload bytes keep their old values.
    for (CAN_MessageBase& frame : m_frames)
        frame.Payload[CAN_DATA_3] = 0;
}

void Type11Sequence_T::Begin(const CAN_MessageBase& frame)
{
    if (IsActive()) {
        AssertionFailed("false == IsActive", kSource, __LINE__);
        return;
    }
    if (frame.Payload[CAN_TYPE] != CAN_61_STRUCTURE_DATA) {
        AssertionFailed("CAN_61_STRUCTURE_DATA == message->Payload[CAN_TYPE]", kSource, __LINE__);
        return;
    }
    const std::uint8_t sequence = SequenceNumber(frame);
    if (sequence == 0 && frame.GetLength() >= kHeaderLength) {
        const std::uint8_t dataFrames = frame.Payload[CAN_DATA_4];
        if (dataFrames > MAX_DATA_FRAMES)
            return;
        m_withHeader = 1;
        m_frames[0] = frame;
        m_frameCount = static_cast<std::uint8_t>(dataFrames + 2);
        m_active = 1;
    } else if (sequence == 1 && SendsHeaderless(frame.GetSourceAddress()) &&
               frame.GetLength() == CAN_PAYLOAD_SIZE) {
        m_withHeader = 0;
        m_frames[1] = frame;
        // The header it would have had; the real length is known once data
        // frame 2 (with data byte 4) is in.
        CAN_MessageBase header;
        header.SetSourceAddress(frame.GetSourceAddress());
        header.SetLength(kHeaderLength);
        header.Payload[CAN_COMMAND] = frame.Payload[CAN_COMMAND];
        header.Payload[CAN_TYPE] = CAN_61_STRUCTURE_DATA;
        header.Payload[CAN_DATA_2] = frame.Payload[CAN_DATA_2];
        header.Payload[CAN_DATA_3] = 0;
        header.Payload[CAN_DATA_4] = 2;
        m_frames[0] = header;
        // On a headerless structure a count of 2 marks the length as unknown. GetDataLength is 0
        // until AddFrame sets the real count, so data reads give 0 in the meantime.
        m_frameCount = 2;
        m_active = 1;
    }
}

// A false result can mean that the frame was ignored and gathering goes on, or that the structure
// was discarded by Reset. IsActive tells the two apart.
bool Type11Sequence_T::AddFrame(const CAN_MessageBase& frame)
{
    if (!IsActive())
        return false;
    const CAN_MessageBase& header = m_frames[0];
    // Both sets use type 11 with their own structure ids: a frame of the
    // other set is another structure.
    if (frame.GetSourceAddress() != header.GetSourceAddress() || frame.Payload[CAN_DATA_2] != GetStructId() ||
        frame.Payload[CAN_COMMAND] != header.Payload[CAN_COMMAND] ||
        frame.Payload[CAN_TYPE] != CAN_61_STRUCTURE_DATA)
        return false;
    // Data and closing frames carry four bytes after the sequence number; a
    // shorter frame would be read as 255s.
    if (frame.GetLength() != CAN_PAYLOAD_SIZE)
        return false;

    const std::uint8_t sequence = SequenceNumber(frame);
    // Until data frame 2 of a headerless structure is in, its length is
    // unknown: any data frame that fits the slots may come.
    const bool lengthUnknown = !HasHeader() && m_frameCount == 2;
    const std::uint8_t lastDataFrame =
        lengthUnknown ? MAX_DATA_FRAMES : static_cast<std::uint8_t>(m_frameCount - 2);
    std::uint8_t slot;
    if (sequence == CLOSING_FRAME) {
        // While the length of a headerless structure is unknown this is slot 1, which data frame 1
        // already fills, so a closing frame at that point discards the structure.
        slot = static_cast<std::uint8_t>(m_frameCount - 1);
    } else if (sequence == 0) {
        // The controller started the structure again.
        Reset();
        return false;
    } else if (sequence > lastDataFrame) {
        return false;
    } else {
        slot = sequence;
    }
    if (IsFilled(slot)) {
        Reset();
        return false;
    }
    m_frames[slot] = frame;

    if (!HasHeader() && slot == 2 && sequence == 2) {
        // Data byte 4 is the first data byte of data frame 2. A value of 3 gives 9 data frames and
        // a frame count of 11, counting the slots of the absent header and closing frame.
        const std::uint32_t dataFrames = HeaderlessDataFrames(frame.Payload[kFirstDataByte]);
        if (dataFrames > MAX_DATA_FRAMES) {
            Reset();
            return false;
        }
        m_frames[0].Payload[CAN_DATA_4] = static_cast<std::uint8_t>(dataFrames);
        m_frameCount = static_cast<std::uint8_t>(dataFrames + 2);
    }

    if (sequence == CLOSING_FRAME) {
        const std::uint8_t last = static_cast<std::uint8_t>(m_frameCount - 2);
        // Completeness is judged when the closing frame comes in. If a data frame is missing then,
        // the frame is still stored and the call returns true, but m_complete stays 0.
        if (DataFramesInPlace(last)) {
            m_complete = 1;
            // A wrong sum leaves the structure complete with m_checksumGood at 0, so a caller has
            // to ask for both.
            if (SumOfData(last) == frame.GetU32(CAN_DATA_4))
                m_checksumGood = 1;
        }
    } else if (!HasHeader() && m_frameCount > 2 && sequence == m_frameCount - 2) {
        // The last data frame was stored just above, so only the ones before it are checked. No
        // sum arrives on this path, and m_checksumGood stays 0.
        if (DataFramesInPlace(static_cast<std::uint8_t>(sequence - 1)))
            m_complete = 1;
    }
    return true;
}

bool Type11Sequence_T::DataFramesInPlace(std::uint8_t lastDataFrame) const
{
    for (std::uint8_t i = 1; i <= lastDataFrame; ++i) {
        if (SequenceNumber(m_frames[i]) != i)
            return false;
    }
    return true;
}

std::uint32_t Type11Sequence_T::SumOfData(std::uint8_t lastDataFrame) const
{
    std::uint32_t sum = 0;
    for (std::uint8_t i = 1; i <= lastDataFrame; ++i) {
        for (std::uint8_t b = kFirstDataByte; b < CAN_PAYLOAD_SIZE; ++b)
            sum += m_frames[i].Payload[b];
    }
    return sum;
}

bool Type11Sequence_T::Build(std::uint8_t destination, std::uint8_t command, std::uint8_t frameCount,
                             std::uint8_t structureId, std::uint8_t version)
{
    Reset();
    if (frameCount < 3 || frameCount > MAX_FRAMES)
        return false;
    for (std::uint8_t i = 0; i < frameCount; ++i) {
        CAN_MessageBase& frame = m_frames[i];
        // A fresh frame per slot clears the data bytes of an earlier structure, so fields that are
        // not set go out as zero.
        frame = CAN_MessageBase(CAN_MessageDirection::Outgoing);
        frame.SetDestinationAddress(destination);
        frame.Payload[CAN_COMMAND] = command;
        frame.Payload[CAN_TYPE] = CAN_61_STRUCTURE_DATA;
        frame.Payload[CAN_DATA_2] = structureId;
        frame.Payload[CAN_DATA_3] = i + 1 == frameCount ? CLOSING_FRAME : i;
    }
    m_frames[0].Payload[CAN_DATA_4] = static_cast<std::uint8_t>(frameCount - 2);
    m_frames[0].SetLength(kHeaderLength);
    m_frameCount = frameCount;
    m_complete = 1;
    m_checksumGood = 1;
    m_withHeader = 1;
    m_active = 1;
    // SetDataByte ignores positions outside GetDataLength, so m_frameCount must be set before
    // these two writes.
    SetDataByte(0, structureId);
    SetDataByte(1, version);
    return true;
}

// Call this after the last data byte is set, since later writes do not update the sum. The guard
// keeps a reset sequence, with a frame count of 0, from indexing below the array.
void Type11Sequence_T::ComputeChecksum()
{
    if (!HasHeader() || m_frameCount < 2)
        return;
    m_frames[m_frameCount - 1].SetU32(CAN_DATA_4, SumOfData(static_cast<std::uint8_t>(m_frameCount - 2)));
}

std::uint32_t Type11Sequence_T::GetDataLength() const
{
    return m_frameCount >= 2 ? (m_frameCount - 2u) * kDataBytesPerFrame : 0;
}

std::uint8_t Type11Sequence_T::GetDataByte(std::uint32_t k) const
{
    if (k >= GetDataLength())
        return 0;
    // Data byte 6 is in slot 6 / 4 + 1 = 2, at payload byte 4 + 2 = 6.
    return m_frames[k / kDataBytesPerFrame + 1].Payload[kFirstDataByte + k % kDataBytesPerFrame];
}

void Type11Sequence_T::SetDataByte(std::uint32_t k, std::uint8_t value)
{
    if (k < GetDataLength())
        m_frames[k / kDataBytesPerFrame + 1].Payload[kFirstDataByte + k % kDataBytesPerFrame] = value;
}

std::uint16_t Type11Sequence_T::GetDataU16(std::uint32_t k) const
{
    // Each byte is range-checked on its own, so a number that straddles the end of the data reads
    // its missing high bytes as 0.
    return static_cast<std::uint16_t>(GetDataByte(k) | (GetDataByte(k + 1) << 8));
}

std::uint32_t Type11Sequence_T::GetDataU32(std::uint32_t k) const
{
    return static_cast<std::uint32_t>(GetDataU16(k)) | (static_cast<std::uint32_t>(GetDataU16(k + 2)) << 16);
}

void Type11Sequence_T::SetDataU16(std::uint32_t k, std::uint16_t value)
{
    SetDataByte(k, static_cast<std::uint8_t>(value));
    SetDataByte(k + 1, static_cast<std::uint8_t>(value >> 8));
}

void Type11Sequence_T::SetDataU32(std::uint32_t k, std::uint32_t value)
{
    SetDataU16(k, static_cast<std::uint16_t>(value));
    SetDataU16(k + 2, static_cast<std::uint16_t>(value >> 16));
}
