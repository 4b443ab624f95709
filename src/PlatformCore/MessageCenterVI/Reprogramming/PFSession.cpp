/*
 * Drives the reprogramming dialogue with one controller as a state machine that moves on with its
 * answers. A start method has Open() scan the file and then sends the first frame; from there
 * OnResponse() chooses each step, whether erasing, sending the next record, repeating one,
 * finishing or failing. SendRecord() cuts the record held by m_reader into eight-byte frames for
 * m_link. Nothing here waits for an answer, so CheckTimeout() has to be called from outside with
 * the same clock as the other methods.
 */
#include "Reprogramming/PFSession.hpp"

#include <algorithm>
#include <cstring>

#include "Reprogramming/RpgCommon.hpp"
#include "TimerService/TimerService.hpp"

namespace {

constexpr std::uint8_t kProgramFrame = 0x19;
constexpr std::uint8_t kLanguageFrame = 'P';
constexpr std::uint8_t kLanguageAnswer = 0x50;
// The characters that fit in an eight-byte frame after its leading bytes: one for program data,
// two for language data.
constexpr std::size_t kProgramChars = 7;
constexpr std::size_t kLanguageChars = 6;

// Writes the low byte first: 0x1234 in two bytes becomes 0x34, 0x12. Bits beyond `bytes` are
// dropped.
void PutLe(std::uint8_t* at, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

// Translates a refusal into the code published with PF_STATUS_FAILED. Whatever is not recognised
// ends as 63, including a language reason of 8 or more, which would lie outside the table. For
// example, {0x50, 4, 1} gives 44.
std::uint32_t PFResponseError(const std::uint8_t (&d)[8])
{
    if (d[0] == kProgramFrame && d[1] == 3) {
        switch (d[2]) {
        case 1: return 59;
        case 2: return 56;
        case 3: return 60;
        default: return 63;
        }
    }
    if (d[0] == kProgramFrame && d[1] == 1)
        return 55;
    if (d[0] == kLanguageAnswer && d[1] == 4) {
        static constexpr std::uint32_t kCodes[] = {63, 44, 56, 55, 57, 60, 58, 59};
        return d[2] < 8 ? kCodes[d[2]] : 63;
    }
    return 63;
}

bool PFSession::Send(bool keycard, const std::uint8_t (&frame)[8]) { return m_link.SendFrame(keycard, m_address, frame); }

std::uint32_t PFSession::Open(const std::string& path, std::uint16_t format, std::uint32_t offset,
                              std::uint32_t size, const char* failure)
{
    // A trial open, so that a file that cannot be opened is logged with the caller's text instead
    // of as a scan fault. It is closed again because the scan uses its own reader.
    if (!m_reader.Open(path, 0)) {
        DebugHistoryLog(&RpgHistory(), failure, m_address);
        return RPG_ERR_OPEN;
    }
    m_reader.Close();
    // Nothing goes on the bus for a file that would fail on the way.
    PFScanFault fault;
    const std::uint32_t scan = PFPreScan(path, format, offset, size, fault);
    if (scan != RPG_OK) {
        DebugHistoryLog(&RpgHistory(), "PF file for device 0x%02x refused at record %u: %s", m_address,
                        static_cast<unsigned>(fault.record), fault.text);
        return scan;
    }
    // Opening afresh puts the reader at the data offset and sets its sum to 0.
    // NextLanguageRecord() relies on that sum covering this session's records only.
    if (!m_reader.Open(path, offset)) {
        DebugHistoryLog(&RpgHistory(), failure, m_address);
        return RPG_ERR_OPEN;
    }
    m_recordsChecked = fault.records;
    m_recordsRead = 0;
    return RPG_OK;
}

// The file's end before the records the pre-scan found: the file changed or
// could not be read on the way, and the controller would hold a part of it.
bool PFSession::EndedEarly()
{
    // With 100 records scanned, an end after 60 is a failure. When this returns true the session
    // has already been failed, so the caller just returns.
    if (m_recordsRead >= m_recordsChecked)
        return false;
    DebugHistoryLog(&RpgHistory(), "PF file for device 0x%02x ended after %u of %u records", m_address,
                    static_cast<unsigned>(m_recordsRead), static_cast<unsigned>(m_recordsChecked));
    Fail(PF_READ_SHORT);
    return true;
}

std::uint32_t PFSession::StartApplication(const PFApplicationStart& start, std::uint32_t now)
{
    DebugHistoryLog(&RpgHistory(), "Starting PF device Reprogramming");
    DebugHistoryLog(&RpgHistory(), "\tAddress : 0x%02x Size: %d", start.address, static_cast<int>(start.total));
    m_application = start;
    m_languageSession = false;
    // Progress starts over with an application session. StartLanguage() does not clear these
    // values, so a following language session continues the same count.
    m_totalUnits = start.total;
    m_unitsSent = 0;
    m_percent = 0;
    m_state = PF_SESSION_IDLE;
    if (start.format != PF_FORMAT_HEX && start.format != PF_FORMAT_SREC && start.format != PF_FORMAT_HEX_BINARY &&
        start.format != PF_FORMAT_SREC_BINARY)
        return PF_READ_BAD_FORMAT;
    const std::uint32_t opened = Open(start.path, start.format, start.offset, start.size,
                                      "PF Reprogramming file could not be opened for device 0x%02x");
    if (opened != RPG_OK)
        return opened;
    const std::uint8_t frame[8] = {0x29, 'P', 'R', 'O', 'G', '\r', '\n', 0x00};
    // The session counts as started only once the frame was accepted. Otherwise the state stays
    // idle although RPG_OK is returned, so the state tells whether the dialogue is running.
    if (Send(false, frame)) {
        m_state = PF_SESSION_STARTED;
        m_lastActivity = now;
    }
    return RPG_OK;
}

std::uint32_t PFSession::StartLanguage(const PFLanguageStart& start, std::uint32_t now)
{
    // A restart passes the stored start: copy it before anything is changed.
    const PFLanguageStart copy = start;
    m_language = copy;
    m_languageSession = true;
    // Keeps a total set by an earlier application session or by the first start before a restart;
    // the language total is used only when there is none.
    if (m_totalUnits == 0)
        m_totalUnits = copy.total;
    m_state = PF_SESSION_IDLE;
    const std::uint32_t opened = Open(copy.path, PF_FORMAT_HEX, copy.offset, copy.size,
                                      "PF Language file could not be opened for device 0x%02x");
    if (opened != RPG_OK)
        return opened;
    std::uint8_t frame[8] = {kLanguageFrame, 0x01};
    // Bytes 2 and 3 carry the language, bytes 4 to 7 the size, both low byte first.
    PutLe(frame + 2, copy.language, 2);
    PutLe(frame + 4, copy.size, 4);
    if (Send(true, frame)) {
        m_state = PF_SESSION_STARTED;
        m_lastActivity = now;
    }
    return RPG_OK;
}

void PFSession::Erase(std::uint32_t now)
{
    // Set before anything is sent: if the erase frame is not accepted, the session still counts as
    // waiting and CheckTimeout() ends it.
    m_state = PF_SESSION_ERASING;
    m_lastActivity = now;
    if (m_application.sizeCommand != 0) {
        const bool binary =
            m_application.format == PF_FORMAT_HEX_BINARY || m_application.format == PF_FORMAT_SREC_BINARY;
        std::uint8_t frame[8] = {0x29, 'S', 'I', 'Z'};
        // Binary data goes out as hex text, two characters for each byte, so 1000 bytes are
        // announced as 2000.
        PutLe(frame + 4, binary ? m_application.size * 2 : m_application.size, 4);
        Send(false, frame);
        m_link.Pause(kSizePauseMs);
    }
    const std::uint8_t frame[8] = {0x29, 'E', 'R', 'A', 'S', static_cast<std::uint8_t>(m_application.eraseVariant == 1 ? '2' : 'E'),
                                   '\r', '\n'};
    if (Send(false, frame)) {
        m_state = PF_SESSION_ERASING;
        m_lastActivity = now;
    }
}

// Sends the current record from the reader's position on. A 45-character record takes seven
// program frames (six of 7 characters and one of 3) or eight language frames (seven of 6 and one
// of 3). The unused end of the last frame stays zero.
void PFSession::SendRecord()
{
    const std::string& record = m_reader.Record();
    const std::size_t chunk = m_languageSession ? kLanguageChars : kProgramChars;
    while (m_reader.Position() < record.size()) {
        std::uint8_t frame[8] = {};
        std::size_t at = 0;
        if (m_languageSession) {
            frame[at++] = kLanguageFrame;
            frame[at++] = 0x03;
        } else {
            frame[at++] = kProgramFrame;
        }
        const std::size_t n = std::min(chunk, record.size() - m_reader.Position());
        std::memcpy(frame + at, record.data() + m_reader.Position(), n);
        // The position moves only past accepted frames, so after a refusal it still points at the
        // first character not sent.
        if (!Send(m_languageSession, frame))
            return;
        m_state = PF_SESSION_SENDING;
        m_reader.SetPosition(m_reader.Position() + n);
    }
}

void PFSession::Count(std::uint32_t units)
{
    m_unitsSent += units;
    // Multiplied in 64 bits, as 32 bits would overflow above 42,949,672 units. A total of 0 gives
    // 0 percent instead of a division by zero.
    m_percent = m_totalUnits != 0 ? static_cast<std::uint32_t>(std::uint64_t(m_unitsSent) * 100 / m_totalUnits) : 0;
    m_link.SessionProgress(m_percent);
}

void PFSession::Finish()
{
    m_link.PublishStatus(m_address, PF_STATUS_DONE, 0);
    // Idle takes the session out of CheckTimeout(), which looks only at states that wait for an
    // answer.
    m_state = PF_SESSION_IDLE;
    m_reader.Close();
}

// Ends the session for good: in the failed state positive program answers are ignored and the
// timeout no longer applies.
void PFSession::Fail(std::uint32_t code)
{
    m_state = PF_SESSION_FAILED;
    m_reader.Close();
    DebugHistoryLog(&RpgHistory(), "PF Reprogramming session error %d from device 0x%02x", static_cast<int>(code),
                    m_address);
    m_link.PublishStatus(m_address, PF_STATUS_FAILED, code);
}

void PFSession::NextRecord()
{
    // Runs once for each positive answer, so reaching the end here means the controller has
    // answered the last record and the session can finish.
    const std::uint32_t result = m_reader.Next(m_application.format);
    if (result == PF_READ_END) {
        if (!EndedEarly())
            Finish();
        return;
    }
    // The pre-scan saw the whole file; a record that fails now means the
    // file could no longer be read.
    if (result != RPG_OK) {
        Fail(result);
        return;
    }
    ++m_recordsRead;
    SendRecord();
    // Counts characters of record text, including the start mark and CR LF, and only when both the
    // size and the total are known.
    if (m_application.size != 0 && m_totalUnits != 0)
        Count(static_cast<std::uint32_t>(m_reader.Record().size()));
}

void PFSession::NextLanguageRecord()
{
    const std::uint32_t result = m_reader.Next(PF_FORMAT_HEX);
    if (result == PF_READ_END) {
        if (EndedEarly())
            return;
        std::uint8_t frame[8] = {kLanguageFrame, 0x05, 0, 0, 0, 0, 0xFF, 0xFF};
        // The closing frame carries the sum of all characters read since Open(). The session is
        // not finished yet: that waits for the controller's answer to this frame.
        PutLe(frame + 2, m_reader.Sum(), 4);
        if (Send(true, frame))
            m_state = PF_SESSION_SENDING;
        return;
    }
    if (result != RPG_OK) {
        Fail(result);
        return;
    }
    ++m_recordsRead;
    SendRecord();
    if (m_language.countInProgress != 0 && m_language.size != 0)
        Count(static_cast<std::uint32_t>(m_reader.Record().size()));
}

void PFSession::OnResponse(const std::uint8_t (&d)[8], std::uint32_t now)
{
    if (d[0] == kProgramFrame) {
        // A positive answer carries no hint of what it answers, so the state decides: after the
        // start comes the erase, after the erase the first record, then one record at a time. In
        // other states it is ignored.
        if (d[1] == 0 || d[1] == 7) {
            switch (m_state) {
            case PF_SESSION_STARTED:
                Erase(now);
                return;
            case PF_SESSION_ERASING:
                m_state = PF_SESSION_SENDING;
                m_link.PublishStatus(m_address, PF_STATUS_APPLICATION_DATA, 0);
                m_lastActivity = now;
                NextRecord();
                return;
            case PF_SESSION_SENDING:
                m_lastActivity = now;
                NextRecord();
                return;
            default:
                return;
            }
        }
        // The controller is still busy: only the timeout starts over.
        if (d[1] == 5) {
            m_lastActivity = now;
            return;
        }
        // A request to repeat: the reader still holds the last record, so rewinding the position
        // sends it again. It goes past NextRecord(), so neither the record count nor the progress
        // counts it twice. This test must precede the error path, which would end the session with
        // 63.
        if (d[1] == 3 && d[2] == 4) {
            m_lastActivity = now;
            m_reader.SetPosition(0);
            SendRecord();
            return;
        }
        if (d[2] == 7 || d[2] == 8) {
            m_lastActivity = now;
            return;
        }
    } else if (d[0] == kLanguageAnswer) {
        // Accepts the answer to the start frame as well as to a data record; both lead to the next
        // record.
        if ((d[1] == 2 || d[1] == 4) && d[2] == 0) {
            m_state = PF_SESSION_SENDING;
            m_link.PublishStatus(m_address, PF_STATUS_LANGUAGE_DATA, 0);
            m_lastActivity = now;
            NextLanguageRecord();
            return;
        }
        if (d[1] == 6 && d[2] == 0) {
            Finish();
            return;
        }
        // The controller declines the transfer without an error. Either it is told to select a
        // language and the session stays open for its answer, or the session ends as done.
        if (d[1] == 2 && d[2] == 1) {
            if (m_language.selectLanguage != 0) {
                m_lastActivity = now;
                std::uint8_t frame[8] = {kLanguageFrame, 0x07, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
                PutLe(frame + 2, m_language.lastLanguage, 2);
                Send(true, frame);
                return;
            }
            Finish();
            // The file was not sent, but its share of the total is added so that overall progress
            // does not stall: a size of 1000 adds 2000 units.
            if (m_language.countInProgress != 0)
                Count(2 * m_language.size);
            return;
        }
        // The controller asks to begin again: the file is scanned and opened anew and sent from
        // its first record. A failure is reported here because StartLanguage() only returns its
        // code.
        if (d[1] == 8 && d[3] == 0) {
            m_lastActivity = now;
            const std::uint32_t result = StartLanguage(m_language, now);
            if (result != RPG_OK)
                Fail(result);
            return;
        }
    }
    // Reached by every answer not handled above, including those with an unknown first byte.
    Fail(PFResponseError(d));
}

bool PFSession::CheckTimeout(std::uint32_t now)
{
    if (m_state != PF_SESSION_STARTED && m_state != PF_SESSION_ERASING && m_state != PF_SESSION_SENDING)
        return false;
    // TimestampDiff() gives a signed distance, so the limit is compared as signed too. A gap of
    // exactly kTimeoutMs is still allowed.
    const std::int32_t since = TimestampDiff(now, m_lastActivity);
    if (since <= static_cast<std::int32_t>(kTimeoutMs))
        return false;
    m_state = PF_SESSION_FAILED;
    m_reader.Close();
    m_link.PublishStatus(m_address, PF_STATUS_FAILED, PF_ERR_TIMEOUT);
    DebugHistoryLog(&RpgHistory(), "Network device 0x%02x has timed out\n", m_address);
    DebugHistoryLog(&RpgHistory(), "Timestamp difference is %d, device at time %d, current time is %d\n",
                    static_cast<int>(since), static_cast<int>(m_lastActivity), static_cast<int>(now));
    return true;
}

// Reports progress only when it rises. The first call just sets the baseline, so values of 10, 10
// and 30 give false, false and true with 30 in `publish`, which is left alone whenever false is
// returned.
bool PFProgress::Update(std::uint32_t smallestNonzero, std::uint32_t trigger, std::uint32_t& publish)
{
    const std::uint32_t value = std::min(smallestNonzero, trigger);
    if (m_first) {
        m_first = false;
        m_last = value;
        return false;
    }
    if (value <= m_last)
        return false;
    publish = value;
    // Reaching 100 puts the baseline back to 0. Otherwise the low values of a following run would
    // never count as a rise: after 100, a 5 is published again.
    m_last = value >= 100 ? 0 : value;
    return true;
}
