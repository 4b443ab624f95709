#include "DiagnosticEngines/OBDTOOL_SM.hpp"

#include <algorithm>
#include <utility>

#include "OSWrapper/DebugPrint.hpp"

namespace {

constexpr std::uint32_t kRefreshMs = 250;
constexpr std::uint32_t kDm5RepeatMs = 1000;
constexpr std::uint32_t kAnswerWaitMs = 200;
constexpr std::uint8_t kRequestTries = 3;
constexpr std::uint8_t kCodeListTries = 3;
// Waits of 200 ms after "not available" answers: two broadcasts of a
// 126-byte list.
constexpr std::uint8_t kNotAvailableWaits = 10;
constexpr std::uint8_t kLastAddress = 252;
// The controller's refusal of an address (busy, extension 6 or 7).
constexpr std::uint32_t kRefusedNotAllowed = 0x100;
constexpr std::uint32_t kRefusedNoSession = 1;

// Action by (top menu, key); 0 none.
constexpr std::uint8_t kActions[8][11] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 22},   {3, 0, 0, 4, 5, 6, 22, 2, 8, 9, 22},
    {0, 0, 0, 16, 17, 18, 22, 2, 0, 0, 22}, {0, 0, 0, 19, 20, 21, 7, 0, 0, 0, 22},
    {11, 0, 0, 0, 0, 12, 13, 0, 0, 0, 22}, {0, 0, 0, 0, 0, 14, 15, 0, 0, 0, 22},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 22},    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

std::uint32_t PgnOfAck(const DiagRxRecord& rx)
{
    return std::uint32_t(rx.data[5]) | std::uint32_t(rx.data[6]) << 8 | std::uint32_t(rx.data[7]) << 16;
}

}  // namespace

OBDTOOL_SM::OBDTOOL_SM(DiagTransport& layer, DiagMemoryAccess& client, DiagStackPort& port)
    : m_layer(layer), m_client(client), m_port(port)
{
}

void OBDTOOL_SM::Open()
{
    if (!m_open) {
        for (DiagPgn row : {DiagPgn::DM5, DiagPgn::DM1, DiagPgn::DM2})
            m_layer.RegisterReceive(row, &OBDTOOL_SM::OnAnswer, this);
        m_layer.RegisterReceive(DiagPgn::Acknowledgement, &OBDTOOL_SM::OnAck, this);
        m_open = true;
    }
    ResetTool();
    m_depth = 0;
    m_display = ToolDisplay{};
    m_display.status = ToolStatus::NoController;
    std::lock_guard lock(m_keyLock);
    m_pending = ToolKey::None;
}

void OBDTOOL_SM::Close()
{
    if (!m_open)
        return;
    for (DiagPgn row : {DiagPgn::DM5, DiagPgn::DM1, DiagPgn::DM2})
        m_layer.UnregisterReceive(row, &OBDTOOL_SM::OnAnswer, this);
    m_layer.UnregisterReceive(DiagPgn::Acknowledgement, &OBDTOOL_SM::OnAck, this);
    if (m_ma.state == DiagMaRecord::kRunning)
        m_client.Clear();
    for (Request* q : {&m_dm5, &m_dm1, &m_dm2, &m_dm3, &m_dm11})
        ReleaseSlot(*q);
    m_open = false;
}

void OBDTOOL_SM::ResetTool()
{
    m_controller = DIAG_GLOBAL;
    m_position = DIAG_GLOBAL;
    m_address = 0;
    m_highest = 0;
    m_present.reset();
    m_readable = m_engineering = m_listRead = m_pageStep = false;
    m_refreshMs = m_dm5Ms = 0;
    m_codes.Clear();
    m_codeIndex = 0;
    m_endPosition = 0;
    m_cleared = m_codesPresent = false;
    m_codeRetries = 0;
    for (Request* q : {&m_dm5, &m_dm1, &m_dm2, &m_dm3, &m_dm11}) {
        q->running = false;
        ReleaseSlot(*q);
    }
    m_dm5Running = m_codesRunning = m_clearRunning = false;
}

bool OBDTOOL_SM::Key(ToolKey key, std::uint32_t argument)
{
    std::lock_guard lock(m_keyLock);
    if (key == ToolKey::Reset) {
        m_pending = key;
        m_argument = argument;
        return true;
    }
    if (m_pending == key && (key == ToolKey::Next || key == ToolKey::Previous)) {
        m_argument += argument;
        return true;
    }
    if (m_pending != ToolKey::None)
        return false;
    m_pending = key;
    m_argument = argument;
    return true;
}

bool OBDTOOL_SM::KeyPending()
{
    std::lock_guard lock(m_keyLock);
    return m_pending != ToolKey::None;
}

bool OBDTOOL_SM::TakeDisplayChanged() { return std::exchange(m_displayChanged, false); }

bool OBDTOOL_SM::SessionOpen() const
{
    const ToolMenu top = Top();
    return top != ToolMenu::None && top != ToolMenu::SessionEnded;
}

void OBDTOOL_SM::Push(ToolMenu menu)
{
    if (m_depth < kMaxDepth)
        m_menus[m_depth++] = menu;
    else
        m_menus[kMaxDepth - 1] = menu;
}

void OBDTOOL_SM::Pop()
{
    if (m_depth > 1)
        --m_depth;
}

bool OBDTOOL_SM::IsStop(std::uint8_t address) const
{
    if (m_engineering)
        return address <= kLastAddress;
    return address == 0 || (address <= m_highest && m_present[address]);
}

std::uint8_t OBDTOOL_SM::NextStop(std::uint8_t address) const
{
    const std::uint32_t top = m_engineering ? kLastAddress : m_highest;
    std::uint32_t a = address;
    for (std::uint32_t i = 0; i <= 255; ++i) {
        a = a >= top ? 0 : a + 1;
        if (IsStop(std::uint8_t(a)))
            return std::uint8_t(a);
    }
    return 0;
}

void OBDTOOL_SM::Show(ToolStatus status)
{
    m_display.status = status;
    m_display.address = status >= ToolStatus::NoCodes && status <= ToolStatus::Cleared ? 1 : m_address;
    m_display.controller = m_controller;
    if (status != ToolStatus::Value) {
        m_display.value = {};
        m_display.digits = 0;
        m_display.flags = 0;
        m_display.signedValue = false;
    }
    m_displayChanged = true;
}

bool OBDTOOL_SM::StartJob(Job job, std::uint32_t pointer, const std::uint8_t* bytes, std::uint16_t length)
{
    if (m_ma.state == DiagMaRecord::kRunning || m_controller == DIAG_GLOBAL)
        return false;
    m_ma.node = m_controller;
    m_ma.command = bytes ? DiagMaCommand::Write : DiagMaCommand::Read;
    m_ma.number = 1;
    m_ma.pointerType = 1;
    m_ma.extension = 0x80;
    m_ma.key = 0xFFFF;
    m_ma.pointer = pointer;
    m_ma.length = std::min<std::uint16_t>(length, std::uint16_t(m_ma.data.size()));
    if (bytes)
        std::copy_n(bytes, m_ma.length, m_ma.data.begin());
    m_ma.done = &OBDTOOL_SM::OnMaDone;
    m_ma.user = this;
    m_job = job;
    m_maFinished = false;
    return m_client.Start(m_ma);
}

void OBDTOOL_SM::OnMaDone(void* user, DiagMaRecord&, DiagMaResult result)
{
    auto& self = *static_cast<OBDTOOL_SM*>(user);
    self.m_maFinished = true;
    self.m_maResult = result;
}

void OBDTOOL_SM::ShowAddress(std::uint8_t address)
{
    m_address = address;
    m_refreshMs = 0;
    if (address == 0) {
        Show(ToolStatus::Nothing);
    } else if (address == 1) {
        StartRequest(m_dm5, m_controller);
        m_dm5Running = true;
        m_dm5Ms = 0;
        Show(ToolStatus::Working);
    } else {
        Show(ToolStatus::Working);
        if (!StartJob(Job::ReadValue, address))
            Show(ToolStatus::CommunicationFailure);
    }
}

void OBDTOOL_SM::ShowValue(const DiagMaRecord& r)
{
    ToolDisplay d = m_display;
    d.status = ToolStatus::Value;
    d.address = m_address;
    d.controller = m_controller;
    d.value = {};
    d.blink = EditMode();
    const std::uint16_t arrived = std::min<std::uint16_t>(r.length, std::uint16_t(r.data.size()));
    // The count byte tells the length, bounded by what arrived; 255 means
    // "as long as the record".
    std::uint32_t length = arrived;
    if (arrived >= 1 && r.data[0] != 0xFF)
        length = std::min<std::uint32_t>(std::uint32_t(r.data[0]) + 1, arrived);
    if (length < 3) {
        d.flags = TOOL_FLAG_TEXT;
        d.digits = 4;
        std::fill_n(d.value.begin(), 4, std::uint8_t('-'));
    } else {
        const std::uint8_t status = r.data[1];
        const std::uint8_t format = r.data[2];
        d.flags = std::uint16_t(status << 8 | (format & 0xF0));
        d.signedValue = (format & 0x80) != 0;
        const std::uint32_t n = std::min<std::uint32_t>(length - 3, 31);
        std::copy_n(r.data.begin() + 3, n, d.value.begin());
        d.digits = (d.flags & TOOL_FLAG_TEXT) ? std::uint8_t(n) : std::uint8_t(format & 0x1F);
        m_editFormat = format;
    }
    const bool changed = !(d == m_display);
    m_display = d;
    m_displayChanged = m_displayChanged || changed || m_showNext;
    m_showNext = false;
}

void OBDTOOL_SM::Fail()
{
    Show(ToolStatus::CommunicationFailure);
    m_depth = 0;
    Push(ToolMenu::ControllerFailed);
    std::lock_guard lock(m_keyLock);
    m_pending = ToolKey::None;
}

void OBDTOOL_SM::JobFinished()
{
    m_maFinished = false;
    const Job job = std::exchange(m_job, Job::None);
    const bool ok = m_maResult == DiagMaResult::Success;
    if (job == Job::EndSession) {
        if (!SessionOpen())
            Show(ToolStatus::NoController);
        return;
    }
    if (!SessionOpen())
        return;
    switch (job) {
    case Job::OpenSession:
        if (!ok || !StartJob(Job::ReadInfo, 0))
            Fail();
        return;
    case Job::ReadInfo: {
        const std::uint16_t n = std::min<std::uint16_t>(m_ma.length, std::uint16_t(m_ma.data[0] + 1));
        if (!ok || n < 4) {
            Fail();
            return;
        }
        const std::uint8_t last = m_ma.data[3];
        m_address = last > kLastAddress ? 0 : last;
        if (!m_listRead) {
            if (!StartJob(Job::ReadList, 255))
                Fail();
            return;
        }
        ShowAddress(m_address);
        return;
    }
    case Job::ReadList: {
        if (!ok || m_ma.length < 1) {
            Fail();
            return;
        }
        m_present.reset();
        m_highest = 0;
        const std::uint32_t n = std::min<std::uint32_t>(m_ma.data[0], m_ma.length - 1u);
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint8_t a = m_ma.data[1 + i];
            if (a > kLastAddress)
                continue;
            m_present[a] = true;
            m_highest = std::max(m_highest, a);
        }
        m_listRead = true;
        m_showNext = true;
        ShowAddress(m_address);
        return;
    }
    case Job::ReadValue:
        if (KeyPending() && !m_showNext)
            return;  // a refresh that a key has overtaken
        if (ok) {
            ShowValue(m_ma);
        } else if (m_maResult == DiagMaResult::Busy && (m_ma.edcExtension == 6 || m_ma.edcExtension == 7) &&
                   m_ma.edc == kRefusedNotAllowed) {
            Show(ToolStatus::Group);
        } else if (m_maResult == DiagMaResult::Busy && (m_ma.edcExtension == 6 || m_ma.edcExtension == 7) &&
                   m_ma.edc == kRefusedNoSession) {
            // The controller no longer holds this tool's session (another
            // tool ended it, or it restarted): every further read would be
            // refused the same way, so the session has failed.
            Fail();
        } else {
            Fail();
        }
        return;
    case Job::WriteValue:
        if (!ok) {
            Fail();
            return;
        }
        m_showNext = true;
        if (!WriteSession(5))
            Fail();
        return;
    case Job::SubStep:
        if (!ok) {
            Fail();
            return;
        }
        m_showNext = true;
        if (!StartJob(Job::ReadValue, m_address))
            Fail();
        return;
    default:
        return;
    }
}

// ---- trouble-code requests ------------------------------------------------------

void OBDTOOL_SM::StartRequest(Request& q, std::uint8_t destination)
{
    ReleaseSlot(q);
    q.destination = destination;
    q.running = true;
    q.sent = q.answered = q.denied = q.retry = false;
    q.failures = 0;
    q.notAvailable = 0;
    q.afterNotAvailable = false;
    q.elapsedMs = 0;
    q.length = 0;
}

void OBDTOOL_SM::OnAnswer(void* user, const DiagRxRecord& rx)
{
    auto& self = *static_cast<OBDTOOL_SM*>(user);
    for (Request* q : {&self.m_dm5, &self.m_dm1, &self.m_dm2}) {
        if (!q->running || !q->sent || q->answered || DiagPgnOf(q->row) != rx.pgn || rx.source != q->destination)
            continue;
        q->length = std::min<std::uint16_t>(rx.length, std::uint16_t(q->data.size()));
        std::copy_n(rx.data.begin(), q->length, q->data.begin());
        q->answered = true;
    }
}

void OBDTOOL_SM::OnAck(void* user, const DiagRxRecord& rx)
{
    auto& self = *static_cast<OBDTOOL_SM*>(user);
    if (rx.length < 8)
        return;
    const std::uint8_t control = rx.data[0];
    for (Request* q : {&self.m_dm5, &self.m_dm1, &self.m_dm2, &self.m_dm3, &self.m_dm11}) {
        if (!q->running || !q->sent || q->answered || DiagPgnOf(q->row) != PgnOfAck(rx) ||
            rx.source != q->destination)
            continue;
        const bool clearing = q == &self.m_dm3 || q == &self.m_dm11;
        const bool codes = q == &self.m_dm1 || q == &self.m_dm2;
        if (clearing && control <= 2) {
            q->answered = true;
        } else if (!clearing && (control == 1 || control == 2)) {
            q->denied = true;
        } else if (codes && control == std::uint8_t(DiagAck::CannotRespond)) {
            // Busy with a broadcast: waited for and asked again, as a
            // not-available answer is.
            q->answered = true;
            q->length = 0;
        } else {
            q->retry = true;
        }
    }
}

void OBDTOOL_SM::ReleaseSlot(Request& q)
{
    if (q.slot) {
        m_layer.ReleaseSession(q.slot);
        q.slot = nullptr;
    }
}

void OBDTOOL_SM::StepRequest(Request& q)
{
    if (!q.running) {
        ReleaseSlot(q);
        return;
    }
    // Codes over 8 bytes come by the transport protocol into a slot of the
    // layer's own.
    const bool dm12 = q.row == DiagPgn::DM1 || q.row == DiagPgn::DM2;
    if (dm12 && q.slot && !q.answered) {
        if (q.slot->state == DiagSessionState::Received) {
            q.length = std::min<std::uint16_t>(q.slot->size, std::uint16_t(q.data.size()));
            std::copy_n(q.slot->buffer, q.length, q.data.begin());
            q.answered = true;
            ReleaseSlot(q);
        } else if (q.slot->state != DiagSessionState::SlotOpen && q.slot->state != DiagSessionState::Receiving) {
            ReleaseSlot(q);
        }
    }
    if (dm12 && !q.slot && !q.answered)
        q.slot = m_layer.OpenReceiveSlot(DiagPgnOf(q.row), q.destination, nullptr, nullptr);
    if (!q.sent) {
        if (m_layer.SendRequest(DiagPgnOf(q.row), q.destination)) {
            q.sent = true;
            q.elapsedMs = 0;
            // Nobody acknowledges a request to all.
            if (q.destination == DIAG_GLOBAL) {
                q.answered = true;
                q.running = false;
            }
        }
        return;
    }
    bool failed = false;
    if (q.answered) {
        if (dm12 && (q.length < 1 || q.data[0] == 0xFF)) {
            // Not available: a node answers so while it broadcasts the group
            // already, and the slot may catch its next broadcast. Asked
            // again after the wait, which then does not count as a try.
            q.answered = false;
            q.elapsedMs = 0;
            if (q.notAvailable < kNotAvailableWaits) {
                ++q.notAvailable;
                q.afterNotAvailable = true;
                return;
            }
            failed = true;
        } else {
            q.running = false;
            return;
        }
    } else if (q.denied) {
        q.running = false;
        return;
    } else if (q.retry) {
        q.retry = false;
        failed = true;
    } else {
        q.elapsedMs += DIAG_CYCLE_MS;
        if (q.elapsedMs >= kAnswerWaitMs) {
            if (m_port.TransferInProgress(DiagPgnOf(q.row), q.destination) ||
                (q.slot && q.slot->state == DiagSessionState::Receiving)) {
                q.elapsedMs -= kAnswerWaitMs;
            } else if (std::exchange(q.afterNotAvailable, false)) {
                q.sent = false;
                return;
            } else {
                failed = true;
            }
        }
    }
    if (failed) {
        if (++q.failures >= kRequestTries)
            q.running = false;
        else
            q.sent = false;
    }
    if (!q.running)
        ReleaseSlot(q);
}

bool OBDTOOL_SM::RequestsRunning() const { return m_dm5Running || m_codesRunning || m_clearRunning; }

void OBDTOOL_SM::StartCodes()
{
    StartRequest(m_dm1, m_controller);
    StartRequest(m_dm2, m_controller);
    m_codesRunning = true;
}

void OBDTOOL_SM::StepCodes()
{
    for (Request* q : {&m_dm5, &m_dm1, &m_dm2, &m_dm3, &m_dm11})
        StepRequest(*q);
    if (m_dm5Running && !m_dm5.running) {
        m_dm5Running = false;
        if (m_dm5.answered && m_dm5.length >= 2) {
            m_codesPresent = m_dm5.data[0] != 0 || m_dm5.data[1] != 0;
            Show(m_codesPresent ? ToolStatus::Codes : ToolStatus::NoCodes);
        } else {
            // Without a count the codes themselves tell.
            StartCodes();
        }
    }
    if (m_codesRunning && !m_dm1.running && !m_dm2.running) {
        m_codesRunning = false;
        m_codes.Clear();
        if (m_dm1.answered)
            m_codes.Add(m_dm1.data.data(), m_dm1.length, true);
        if (m_dm2.answered)
            m_codes.Add(m_dm2.data.data(), m_dm2.length, false);
        if (Top() == ToolMenu::CodeList) {
            if (m_codes.Count() > 0) {
                m_codeIndex = 0;
                m_endPosition = 0;
                ShowCode();
            } else if (++m_codeRetries < kCodeListTries) {
                StartCodes();
            } else {
                Pop();
                ShowAddress(1);
            }
        } else {
            m_codesPresent = m_codes.Count() > 0;
            Show(m_codesPresent ? ToolStatus::Codes : ToolStatus::NoCodes);
        }
    }
    if (m_clearRunning && !m_dm3.running) {
        if (!m_dm11.running && m_dm11.sent) {
            m_clearRunning = false;
            m_cleared = true;
            m_codesPresent = false;
            m_codes.Clear();
            Show(ToolStatus::Cleared);
        } else if (!m_dm11.running) {
            StartRequest(m_dm11, m_dm3.destination);
        }
    }
}

void OBDTOOL_SM::ShowCode()
{
    const DiagDtc& c = m_codes[m_codeIndex];
    Show(ToolStatus::Code);
    m_display.value[0] = std::uint8_t(c.spn);
    m_display.value[1] = std::uint8_t(c.spn >> 8);
    m_display.value[2] = std::uint8_t(c.spn >> 16);
    m_display.value[3] = 0;
    m_display.value[4] = c.fmi;
    m_display.value[5] = c.occurrences;
    m_display.value[6] = c.active ? 1 : 0;
}

// ---- actions ----------------------------------------------------------------------

void OBDTOOL_SM::MoveAddress(bool forward, std::uint32_t steps)
{
    std::uint8_t a = m_address;
    if (m_pageStep && steps > 0) {
        m_pageStep = false;
        // The group shown holds the address already when it is one.
        if (m_engineering || IsStop(a))
            --steps;
    }
    const std::uint32_t top = m_engineering ? kLastAddress : m_highest;
    for (std::uint32_t i = 0; i < steps; ++i) {
        if (forward) {
            a = NextStop(a);
        } else {
            std::uint32_t b = a;
            for (std::uint32_t j = 0; j <= 255; ++j) {
                b = b == 0 ? top : b - 1;
                if (IsStop(std::uint8_t(b)))
                    break;
            }
            a = std::uint8_t(b);
        }
    }
    ShowAddress(a);
}

void OBDTOOL_SM::MoveController(bool forward)
{
    std::uint8_t slot = DIAG_NO_SLOT;
    const std::uint8_t current = m_position == DIAG_GLOBAL ? DIAG_NO_SLOT : m_layer.SlotOfAddress(m_controller);
    if (current == DIAG_NO_SLOT) {
        slot = forward ? m_layer.FirstSlot() : DIAG_NO_SLOT;
        if (!forward)
            for (std::uint8_t s = m_layer.FirstSlot(); s != DIAG_NO_SLOT; s = m_layer.NextSlot(s))
                slot = s;
    } else {
        slot = forward ? m_layer.NextSlot(current) : m_layer.PreviousSlot(current);
    }
    // The tool itself is browsed only where a node engine serves it.
    while (slot == 0 && !m_port.OwnAddressServed())
        slot = forward ? m_layer.NextSlot(slot) : m_layer.PreviousSlot(slot);
    m_codesPresent = false;
    if (slot == DIAG_NO_SLOT) {
        m_position = DIAG_GLOBAL;
        m_controller = DIAG_GLOBAL;
        Show(ToolStatus::NoController);
        return;
    }
    m_position = slot;
    m_controller = m_layer.AddressOfSlot(slot);
    StartRequest(m_dm5, m_controller);
    m_dm5Running = true;
    m_dm5Ms = 0;
    Show(ToolStatus::Working);
}

void OBDTOOL_SM::MoveCode(bool forward)
{
    if (m_cleared) {
        m_cleared = false;
        Pop();
        if (Top() == ToolMenu::ControllerList)
            MoveController(forward);
        else
            ShowAddress(1);
        return;
    }
    const std::uint32_t n = m_codes.Count();
    if (n == 0) {
        Show(ToolStatus::EndOfCodes);
        m_endPosition = 1;
        return;
    }
    if (forward) {
        if (m_endPosition) {
            m_endPosition = 0;
            m_codeIndex = 0;
        } else if (m_codeIndex + 1 < n) {
            ++m_codeIndex;
        } else {
            m_endPosition = 1;
            Show(ToolStatus::EndOfCodes);
            return;
        }
    } else {
        if (m_endPosition || m_codeIndex == 0)
            m_codeIndex = n - 1;
        else
            --m_codeIndex;
        m_endPosition = 0;
    }
    ShowCode();
}

void OBDTOOL_SM::EndSession()
{
    // "Working" shows until the controller has taken the end.
    bool ending = false;
    if (m_readable && m_controller != DIAG_GLOBAL && m_listRead) {
        const std::uint8_t end = 0;
        ending = StartJob(Job::EndSession, 0, &end, 1);
    }
    m_depth = 0;
    Push(ToolMenu::SessionEnded);
    for (Request* q : {&m_dm5, &m_dm1, &m_dm2, &m_dm3, &m_dm11}) {
        q->running = false;
        ReleaseSlot(*q);
    }
    m_dm5Running = m_codesRunning = m_clearRunning = false;
    m_controller = DIAG_GLOBAL;
    Show(ending ? ToolStatus::Working : ToolStatus::NoController);
}

void OBDTOOL_SM::Action(int action, std::uint32_t argument)
{
    switch (action) {
    case 1:
        m_depth = 0;
        Push(ToolMenu::SessionEnded);
        m_controller = DIAG_GLOBAL;
        Show(ToolStatus::NoController);
        return;
    case 2:
        m_engineering = true;
        if (Top() == ToolMenu::ControllerList) {
            Show(ToolStatus::EndOfCodes);
        } else if (m_readable) {
            // The controller shows its engineering addresses only in an
            // engineering session.
            m_listRead = false;
            m_showNext = true;
            Show(ToolStatus::Working);
            if (!WriteSession(2))
                Fail();
        } else {
            m_displayChanged = true;
        }
        return;
    case 3:
        m_showNext = true;
        Show(ToolStatus::Working);
        if (!StartJob(Job::ReadInfo, 0))
            Fail();
        return;
    case 4:
    case 5:
        MoveAddress(action == 4, argument);
        return;
    case 6:
        // The status is "working" by now; the flags are those of the value
        // shown (statuses without a value clear them).
        if ((m_display.flags & TOOL_FLAG_LINK) && m_display.flags != TOOL_FLAGS_INVALID && m_display.value[0] != 0) {
            ShowAddress(m_display.value[0]);
        } else if ((m_display.flags & TOOL_FLAG_SUBMENU) && m_display.flags != TOOL_FLAGS_INVALID) {
            Push((m_display.flags & TOOL_FLAG_READ_ONLY) ? ToolMenu::ReadOnlySubMenu : ToolMenu::EditableSubMenu);
            Show(ToolStatus::Working);
            if (!StartJob(Job::SubStep, 0, std::array<std::uint8_t, 1>{3}.data(), 1))
                Fail();
        } else if (m_address == 1 && m_codesPresent) {
            Push(ToolMenu::CodeList);
            m_codeRetries = 0;
            Show(ToolStatus::Working);
            StartCodes();
        } else {
            m_displayChanged = true;
        }
        return;
    case 7:
        Pop();
        ShowAddress(1);
        return;
    case 8:
    case 9: {
        std::int32_t a = m_address + (action == 8 ? 10 : -10);
        const std::int32_t top = m_engineering ? kLastAddress : m_highest;
        if (a > top)
            a = 0;
        if (a < 0)
            a = top;
        m_address = std::uint8_t(a - a % 10);
        m_pageStep = true;
        Show(ToolStatus::Group);
        return;
    }
    case 11:
    case 12:
    case 13:
    case 15: {
        const std::uint8_t step = action == 11 ? 4 : action == 15 ? 6 : 5;
        if (action != 11)
            Pop();
        Show(ToolStatus::Working);
        if (!StartJob(Job::SubStep, 0, &step, 1))
            Fail();
        return;
    }
    case 14: {
        const std::uint8_t record[6] = {std::uint8_t(m_display.flags >> 8), m_editFormat, m_editValue[0],
                                        m_editValue[1], m_editValue[2], m_editValue[3]};
        Pop();
        Show(ToolStatus::Working);
        if (!StartJob(Job::WriteValue, m_address, record, 6))
            Fail();
        return;
    }
    case 16:
    case 17:
        MoveController(action == 16);
        return;
    case 18:
        if (m_position == DIAG_GLOBAL && m_engineering) {
            StartRequest(m_dm3, DIAG_GLOBAL);
            StartRequest(m_dm11, DIAG_GLOBAL);
            m_dm11.sent = false;
            Show(ToolStatus::Cleared);
        } else if (m_codesPresent) {
            Push(ToolMenu::CodeList);
            m_codeRetries = 0;
            Show(ToolStatus::Working);
            StartCodes();
        } else {
            m_displayChanged = true;
        }
        return;
    case 19:
    case 20:
        MoveCode(action == 19);
        return;
    case 21:
        if (m_endPosition) {
            StartRequest(m_dm3, m_controller);
            ReleaseSlot(m_dm11);
            m_dm11 = Request{DiagPgn::DM11};
            m_clearRunning = true;
            Show(ToolStatus::Working);
        } else {
            m_displayChanged = true;
        }
        return;
    case 22:
        EndSession();
        return;
    default:
        m_displayChanged = true;
        return;
    }
}

void OBDTOOL_SM::OpenSession(ToolKey key, std::uint32_t position)
{
    ResetTool();
    m_depth = 0;
    std::uint8_t slot = DIAG_NO_SLOT;
    if (position != DIAG_GLOBAL) {
        slot = m_layer.FirstSlot();
        for (std::uint32_t i = 0; i < position && slot != DIAG_NO_SLOT; ++i)
            slot = m_layer.NextSlot(slot);
    }
    if (slot == DIAG_NO_SLOT) {
        Push(ToolMenu::ControllerList);
        Show(ToolStatus::NoController);
        return;
    }
    m_position = std::uint8_t(position);
    m_controller = m_layer.AddressOfSlot(slot);
    m_engineering = key == ToolKey::SelectControllerEngineering;
    Push(ToolMenu::AddressView);
    m_readable = slot != 0 ? m_layer.TlaEntry(slot).byMemoryAccess : m_port.OwnAddressServed();
    if (!m_readable) {
        Show(ToolStatus::Nothing);
        return;
    }
    Show(ToolStatus::Working);
    m_showNext = true;
    if (!WriteSession(m_engineering ? 2 : 1))
        Fail();
}

void OBDTOOL_SM::Refresh()
{
    m_refreshMs += DIAG_CYCLE_MS;
    m_dm5Ms += DIAG_CYCLE_MS;
    if (m_refreshMs < kRefreshMs || m_ma.state == DiagMaRecord::kRunning || RequestsRunning() || KeyPending())
        return;
    m_refreshMs = 0;
    const ToolMenu top = Top();
    if (top == ToolMenu::ControllerList) {
        if (m_controller != DIAG_GLOBAL && !m_codesPresent && m_dm5Ms >= kDm5RepeatMs) {
            StartRequest(m_dm5, m_controller);
            m_dm5Running = true;
            m_dm5Ms = 0;
        }
    } else if (top == ToolMenu::AddressView || top == ToolMenu::ReadOnlySubMenu || top == ToolMenu::EditableSubMenu) {
        if (!m_readable || !m_listRead || m_display.status == ToolStatus::Group)
            return;
        if (m_address == 1) {
            if (!m_codesPresent && m_dm5Ms >= kDm5RepeatMs) {
                StartRequest(m_dm5, m_controller);
                m_dm5Running = true;
                m_dm5Ms = 0;
            }
        } else if (m_address > 1) {
            StartJob(Job::ReadValue, m_address);
        }
    } else if (top == ToolMenu::ControllerFailed && m_display.status != ToolStatus::CommunicationFailure) {
        Show(ToolStatus::CommunicationFailure);
    }
}

void OBDTOOL_SM::Step()
{
    ToolKey key;
    std::uint32_t argument;
    {
        std::lock_guard lock(m_keyLock);
        key = m_pending;
        argument = m_argument;
    }
    auto taken = [&] {
        std::lock_guard lock(m_keyLock);
        if (m_pending == key)
            m_pending = ToolKey::None;
    };
    if (m_maFinished)
        JobFinished();
    if (!SessionOpen()) {
        if (key == ToolKey::None)
            return;
        taken();
        if (m_ma.state == DiagMaRecord::kRunning && key != ToolKey::Reset) {
            // The end of the last session is still being written.
            std::lock_guard lock(m_keyLock);
            if (m_pending == ToolKey::None) {
                m_pending = key;
                m_argument = argument;
            }
            return;
        }
        if (key == ToolKey::SelectController || key == ToolKey::SelectControllerEngineering)
            OpenSession(key, argument);
        else
            m_displayChanged = true;
        return;
    }
    StepCodes();
    const bool idle = m_ma.state != DiagMaRecord::kRunning && !RequestsRunning();
    if (key != ToolKey::None && (idle || Top() == ToolMenu::ControllerFailed || key == ToolKey::Reset)) {
        taken();
        const std::size_t menu = std::min<std::size_t>(std::size_t(Top()), 7);
        const int action = std::size_t(key) < 11 ? kActions[menu][std::size_t(key)] : 0;
        if (m_verbose)
            DebugPrintf("OBDTOOL_SM: [%d[%d]],%d]=%d\n", int(menu), int(m_depth), int(key), action);
        if (key == ToolKey::Enter && EditMode())
            for (int i = 0; i < 4; ++i)
                m_editValue[i] = std::uint8_t(argument >> (8 * i));
        Action(action, argument);
        return;
    }
    Refresh();
}
