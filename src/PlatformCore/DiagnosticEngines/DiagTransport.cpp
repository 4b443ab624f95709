#include "DiagnosticEngines/DiagTransport.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "OSWrapper/BinarySemaphore.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "TimerService/TimerService.hpp"

namespace {

constexpr std::uint32_t TP_CM = DiagPgnOf(DiagPgn::TpCm);
constexpr std::uint32_t TP_DT = DiagPgnOf(DiagPgn::TpDt);
constexpr std::uint8_t TP_PRIORITY = 7;
constexpr std::uint8_t MAX_PER_CTS = 16;
// T2 (after a CTS, before the data) and T1 (between data packets).
constexpr std::uint32_t T2_MS = 1250;
constexpr std::uint32_t T1_MS = 750;
constexpr std::uint32_t BAM_PACKETS_PER_WINDOW = DIAG_BAM_WINDOW / 7;
constexpr std::uint8_t BAM_TRIES = 3;
constexpr std::uint32_t TLA_STARTUP_MS = 250;
constexpr std::uint32_t TLA_READS_PER_CYCLE = 3;
constexpr std::int32_t TLA_WAIT = 1250;
constexpr std::int32_t TLA_WAIT_STEP = 250;

bool IsPdu1(std::uint32_t pgn) { return ((pgn >> 8) & 0xFF) < 0xF0; }

void PutPgn(std::uint8_t* at, std::uint32_t pgn)
{
    at[0] = std::uint8_t(pgn);
    at[1] = std::uint8_t(pgn >> 8);
    at[2] = std::uint8_t(pgn >> 16);
}

std::uint32_t GetPgn(const std::uint8_t* at)
{
    return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16;
}

std::uint32_t PacketsFor(std::uint32_t size) { return (size + 6) / 7; }

bool IsTableRow(std::uint32_t pgn, DiagPgn& row)
{
    for (std::size_t i = 0; i + 1 < DIAG_PGN_TABLE.size(); ++i)
        if (DIAG_PGN_TABLE[i] == pgn) {
            row = DiagPgn(i);
            return true;
        }
    return false;
}

DiagPgn IsTableRowOf(std::uint32_t pgn)
{
    DiagPgn row = DiagPgn::Last;
    IsTableRow(pgn, row);
    return row;
}

}  // namespace

DiagTransport::DiagTransport(DiagStackPort& port, DiagTlaReader* tlaReader) : m_port(port), m_tlaReader(tlaReader)
{
    m_order.fill(DIAG_NO_SLOT);
}

void DiagTransport::Close()
{
    for (auto& s : m_sessions)
        if (s.state != DiagSessionState::Free)
            ReleaseSession(&s);
    ResetBroadcast();
    while (m_rxRegCount)
        UnregisterReceive(IsTableRowOf(m_rxRegs[0].pgn), m_rxRegs[0].handler, m_rxRegs[0].user);
    while (m_reqRegCount)
        UnregisterRequest(m_reqRegs[0].pgn, m_reqRegs[0].handler, m_reqRegs[0].user);
}

void DiagTransport::Init(const DiagNameFields& n, const char* tla, std::uint8_t bus, std::uint8_t address)
{
    Close();
    for (auto& e : m_tx)
        e = TxEntry{};
    m_txWrite = m_txRead = 0;
    for (std::uint32_t i = 0; i < DIAG_FRAME_POOL; ++i) {
        m_frames[i] = DiagFrame{};
        m_freeRing[i] = &m_frames[i];
        m_frameTaken[i] = false;
    }
    m_freeHead = 0;
    m_freeCount = DIAG_FRAME_POOL;

    for (auto& s : m_sessions)
        s = DiagSession{};
    m_bufferTaken.fill(false);
    ResetBroadcast();

    m_rxRegCount = 0;
    m_reqRegCount = 0;
    RegisterReceive(DiagPgn::TpCm, &DiagTransport::OnTpCm, this);
    RegisterReceive(DiagPgn::TpDt, &DiagTransport::OnTpDt, this);
    RegisterReceive(DiagPgn::DM16, &DiagTransport::OnDm16, this);
    RegisterReceive(DiagPgn::Tla, &DiagTransport::OnTla, this);

    m_ownName[0] = std::uint8_t(n.identityNumber);
    m_ownName[1] = std::uint8_t(n.identityNumber >> 8);
    m_ownName[2] = std::uint8_t(((n.identityNumber >> 16) & 0x1F) | (n.manufacturerCode & 0x07) << 5);
    m_ownName[3] = std::uint8_t(n.manufacturerCode >> 3);
    m_ownName[4] = std::uint8_t((n.functionInstance & 0x1F) << 3 | (n.ecuInstance & 0x07));
    m_ownName[5] = n.function;
    m_ownName[6] = std::uint8_t((n.vehicleSystem & 0x7F) << 1);
    m_ownName[7] = std::uint8_t((n.arbitraryAddressCapable ? 0x80 : 0) | (n.industryGroup & 0x07) << 4 |
                                (n.vehicleSystemInstance & 0x0F));
    m_ownTla.fill(0);
    if (tla)
        for (std::size_t i = 0; i < 3 && tla[i]; ++i)
            m_ownTla[i] = tla[i];
    m_bus = bus;

    for (auto& slot : m_nodes)
        slot = NodeSlot{};
    m_nodes[0].address = address;
    m_nodes[0].name = m_ownName;
    m_ownClaimed = false;
    for (auto& t : m_tla)
        t = DiagTlaEntry{};
    m_order.fill(DIAG_NO_SLOT);
    for (auto& p : m_poll)
        p = TlaPoll{};
    m_startupMs = 0;
}

// ---- frame pool ------------------------------------------------------------

DiagFrame* DiagTransport::AllocateFrame()
{
    if (m_freeCount == 0)
        return nullptr;
    DiagFrame* f = m_freeRing[m_freeHead];
    m_freeHead = (m_freeHead + 1) % DIAG_FRAME_POOL;
    --m_freeCount;
    m_frameTaken[std::size_t(f - m_frames.data())] = true;
    *f = DiagFrame{};
    f->data.fill(0xFF);
    return f;
}

bool DiagTransport::ReleaseFrame(DiagFrame* frame)
{
    if (frame < m_frames.data() || frame >= m_frames.data() + DIAG_FRAME_POOL || m_freeCount == DIAG_FRAME_POOL)
        return false;
    auto index = std::size_t(frame - m_frames.data());
    // A frame already back in the ring would be handed out twice.
    if (!m_frameTaken[index])
        return false;
    m_frameTaken[index] = false;
    m_freeRing[(m_freeHead + m_freeCount) % DIAG_FRAME_POOL] = frame;
    ++m_freeCount;
    return true;
}

// ---- transmit ring ---------------------------------------------------------

int DiagTransport::QueueFrame(DiagFrame* frame, DiagTxDone done, void* user)
{
    if (!frame)
        return 0;
    TxEntry& e = m_tx[m_txWrite];
    if (e.length != 0 || frame->length == 0 || frame->length > 8) {
        ReleaseFrame(frame);
        return 0;
    }
    e.frame = frame;
    e.done = done;
    e.user = user;
    e.priority = frame->priority & 0x07;
    e.pgn = IsPdu1(frame->pgn) ? frame->pgn & 0x3FF00 : frame->pgn & 0x3FFFF;
    e.destination = IsPdu1(frame->pgn) ? frame->destination : DIAG_GLOBAL;
    std::copy_n(frame->data.begin(), frame->length, e.data.begin());
    e.length = frame->length;
    e.attempts = 0;
    m_txWrite = (m_txWrite + 1) % DIAG_TX_QUEUE;
    return 1;
}

int DiagTransport::QueueRaw(std::uint8_t priority, std::uint32_t pgn, std::uint8_t destination,
                            const std::uint8_t* data, std::uint32_t length, DiagTxDone done, void* user)
{
    TxEntry& e = m_tx[m_txWrite];
    if (e.length != 0 || length == 0 || length > DIAG_MAX_MESSAGE || !data)
        return 0;
    e.frame = nullptr;
    e.done = done;
    e.user = user;
    e.priority = priority & 0x07;
    e.pgn = IsPdu1(pgn) ? pgn & 0x3FF00 : pgn & 0x3FFFF;
    e.destination = IsPdu1(pgn) ? destination : DIAG_GLOBAL;
    std::copy_n(data, length, e.data.begin());
    e.length = std::uint16_t(length);
    e.attempts = 0;
    m_txWrite = (m_txWrite + 1) % DIAG_TX_QUEUE;
    return 1;
}

int DiagTransport::SendEntry(const TxEntry& e)
{
    return m_port.SendPGN(e.priority, e.pgn, e.destination, e.data.data(), e.length);
}

void DiagTransport::Flush()
{
    while (m_tx[m_txRead].length != 0) {
        TxEntry& e = m_tx[m_txRead];
        bool sent = SendEntry(e) == 0;
        if (!sent && ++e.attempts < DIAG_TX_ATTEMPTS)
            return;
        DiagFrame* frame = e.frame;
        DiagTxDone done = e.done;
        void* user = e.user;
        e.length = 0;
        e.frame = nullptr;
        m_txRead = (m_txRead + 1) % DIAG_TX_QUEUE;
        if (done)
            done(user, frame, sent);
        if (frame)
            ReleaseFrame(frame);
        if (!sent)
            return;
    }
}

std::uint32_t DiagTransport::PendingTransmits() const
{
    return std::uint32_t(std::count_if(m_tx.begin(), m_tx.end(), [](const TxEntry& e) { return e.length != 0; }));
}

// ---- registrations ---------------------------------------------------------

int DiagTransport::RegisterReceive(DiagPgn row, DiagRxHandler handler, void* user)
{
    if (row >= DiagPgn::Last || !handler || m_rxRegCount == DIAG_RX_REGISTRATIONS)
        return 1;
    std::uint32_t pgn = DiagPgnOf(row);
    bool first = std::none_of(m_rxRegs.begin(), m_rxRegs.begin() + m_rxRegCount,
                              [pgn](const RxRegistration& r) { return r.pgn == pgn; });
    if (first) {
        int result = m_port.RegisterReceive(pgn);
        if (result != 0)
            return result;
    }
    m_rxRegs[m_rxRegCount++] = {pgn, handler, user};
    return 0;
}

int DiagTransport::RegisterReceivePgn(std::uint32_t pgn, DiagRxHandler handler, void* user)
{
    DiagPgn row{};
    if (!IsTableRow(pgn, row))
        return 1;
    return RegisterReceive(row, handler, user);
}

int DiagTransport::UnregisterReceive(DiagPgn row, DiagRxHandler handler, void* user)
{
    if (row >= DiagPgn::Last)
        return 1;
    std::uint32_t pgn = DiagPgnOf(row);
    for (std::uint32_t i = 0; i < m_rxRegCount; ++i) {
        if (m_rxRegs[i].pgn != pgn || m_rxRegs[i].handler != handler || m_rxRegs[i].user != user)
            continue;
        std::copy(m_rxRegs.begin() + i + 1, m_rxRegs.begin() + m_rxRegCount, m_rxRegs.begin() + i);
        --m_rxRegCount;
        bool last = std::none_of(m_rxRegs.begin(), m_rxRegs.begin() + m_rxRegCount,
                                 [pgn](const RxRegistration& r) { return r.pgn == pgn; });
        if (last)
            m_port.UnregisterReceive(pgn);
        return 0;
    }
    return 1;
}

int DiagTransport::RegisterRequest(std::uint32_t pgn, DiagRequestHandler handler, void* user)
{
    DiagPgn row{};
    if (!IsTableRow(pgn, row) || !handler || m_reqRegCount == DIAG_REQUEST_REGISTRATIONS)
        return 1;
    bool first = std::none_of(m_reqRegs.begin(), m_reqRegs.begin() + m_reqRegCount,
                              [pgn](const RequestRegistration& r) { return r.pgn == pgn; });
    if (first) {
        int result = m_port.RegisterRequest(pgn);
        if (result != 0)
            return result;
    }
    m_reqRegs[m_reqRegCount++] = {pgn, handler, user};
    return 0;
}

int DiagTransport::UnregisterRequest(std::uint32_t pgn, DiagRequestHandler handler, void* user)
{
    for (std::uint32_t i = 0; i < m_reqRegCount; ++i) {
        if (m_reqRegs[i].pgn != pgn || m_reqRegs[i].handler != handler || m_reqRegs[i].user != user)
            continue;
        std::copy(m_reqRegs.begin() + i + 1, m_reqRegs.begin() + m_reqRegCount, m_reqRegs.begin() + i);
        --m_reqRegCount;
        bool last = std::none_of(m_reqRegs.begin(), m_reqRegs.begin() + m_reqRegCount,
                                 [pgn](const RequestRegistration& r) { return r.pgn == pgn; });
        if (last)
            m_port.UnregisterRequest(pgn);
        return 0;
    }
    return 1;
}

void DiagTransport::Receive(std::uint32_t pgn, std::uint8_t source, std::uint8_t destination,
                            const std::uint8_t* data, std::uint32_t length)
{
    if (!data && length)
        return;
    m_record.pgn = pgn;
    m_record.source = source;
    m_record.destination = destination;
    m_record.node = 0;
    m_record.length = std::uint16_t(std::min(length, DIAG_MAX_MESSAGE));
    std::copy_n(data, m_record.length, m_record.data.begin());
    TraceDm("Rx", pgn, source);
    // A handler may unregister itself (or another): the count is read again
    // after every call.
    for (std::uint32_t i = 0; i < m_rxRegCount; ++i) {
        if (m_rxRegs[i].pgn != pgn)
            continue;
        RxRegistration r = m_rxRegs[i];
        r.handler(r.user, m_record);
        if (i < m_rxRegCount && (m_rxRegs[i].handler != r.handler || m_rxRegs[i].user != r.user))
            --i;
    }
}

void DiagTransport::OnRequest(std::uint32_t pgn, std::uint8_t requester)
{
    for (std::uint32_t i = 0; i < m_reqRegCount; ++i) {
        if (m_reqRegs[i].pgn != pgn)
            continue;
        RequestRegistration r = m_reqRegs[i];
        r.handler(r.user, pgn, requester, requester == DIAG_GLOBAL);
        if (i < m_reqRegCount && (m_reqRegs[i].handler != r.handler || m_reqRegs[i].user != r.user))
            --i;
    }
}

// ---- frames of the engines -------------------------------------------------

void DiagTransport::ReturnFrame(void*, const DiagFrame*, bool) {}

bool DiagTransport::QueueControl(std::uint8_t destination, const std::array<std::uint8_t, 8>& bytes,
                                 std::uint32_t pgn, DiagTxDone done, void* user)
{
    DiagFrame* f = AllocateFrame();
    if (!f)
        return false;
    f->priority = pgn == TP_CM || pgn == TP_DT ? TP_PRIORITY : 6;
    f->pgn = pgn;
    f->destination = destination;
    f->length = 8;
    f->data = bytes;
    return QueueFrame(f, done, user) == 1;
}

void DiagTransport::TraceDm(const char* direction, std::uint32_t pgn, std::uint8_t node) const
{
    if (!m_verbose)
        return;
    int number = pgn == DiagPgnOf(DiagPgn::DM1) ? 1 : pgn == DiagPgnOf(DiagPgn::DM2) ? 2
                                                 : pgn == DiagPgnOf(DiagPgn::DM5) ? 5 : 0;
    if (number)
        DebugPrintf("%s DM%d: node=0x%x tick=0x%x\n", direction, number, unsigned(node),
                    unsigned(TimerServiceGetTimestamp()));
}

bool DiagTransport::SendRequest(std::uint32_t pgn, std::uint8_t destination)
{
    if (destination == DIAG_GLOBAL)
        TraceDm("Tx", pgn, destination);
    DiagFrame* f = AllocateFrame();
    if (!f)
        return false;
    f->priority = 6;
    f->pgn = DiagPgnOf(DiagPgn::Request);
    f->destination = destination;
    f->length = 3;
    PutPgn(f->data.data(), pgn);
    return QueueFrame(f) == 1;
}

bool DiagTransport::SendAcknowledgement(std::uint32_t pgn, DiagAck control, std::uint8_t acknowledged)
{
    DiagFrame* f = AllocateFrame();
    if (!f)
        return false;
    f->priority = 0;
    f->pgn = DiagPgnOf(DiagPgn::Acknowledgement);
    f->destination = DIAG_GLOBAL;
    f->length = 8;
    f->data = {std::uint8_t(control), 0xFF, 0xFF, 0xFF, acknowledged,
               std::uint8_t(IsPdu1(pgn) ? 0 : pgn & 0xFF), std::uint8_t(pgn >> 8), std::uint8_t(pgn >> 16)};
    return QueueFrame(f) == 1;
}

bool DiagTransport::SendMessage(std::uint32_t pgn, std::uint8_t destination, const std::uint8_t* data,
                                std::uint32_t length)
{
    if (length > 8)
        return QueueRaw(6, pgn, destination, data, length) == 1;
    DiagFrame* f = AllocateFrame();
    if (!f)
        return false;
    f->priority = 6;
    f->pgn = pgn;
    f->destination = destination;
    f->length = 8;
    std::copy_n(data, length, f->data.begin());
    return QueueFrame(f) == 1;
}

bool DiagTransport::AnswerTla()
{
    std::uint8_t bytes[3] = {std::uint8_t(m_ownTla[0]), std::uint8_t(m_ownTla[1]), std::uint8_t(m_ownTla[2])};
    return SendMessage(DiagPgnOf(DiagPgn::Tla), DIAG_GLOBAL, bytes, 3);
}

// ---- sessions --------------------------------------------------------------

std::uint8_t* DiagTransport::TakeBuffer()
{
    for (std::uint32_t i = 0; i < DIAG_BUFFERS; ++i)
        if (!m_bufferTaken[i]) {
            m_bufferTaken[i] = true;
            return m_buffers[i].data();
        }
    return nullptr;
}

void DiagTransport::GiveBuffer(std::uint8_t*& buffer)
{
    for (std::uint32_t i = 0; i < DIAG_BUFFERS; ++i)
        if (m_buffers[i].data() == buffer)
            m_bufferTaken[i] = false;
    buffer = nullptr;
}

std::uint32_t DiagTransport::FreeBuffers() const
{
    return std::uint32_t(std::count(m_bufferTaken.begin(), m_bufferTaken.end(), false));
}

DiagSession* DiagTransport::TakeSession(std::uint32_t pgn, std::uint8_t peer, DiagSessionState state,
                                        DiagSessionDone done, void* user)
{
    auto free = std::find_if(m_sessions.begin(), m_sessions.end(),
                             [](const DiagSession& s) { return s.state == DiagSessionState::Free; });
    if (free == m_sessions.end())
        return nullptr;
    std::uint8_t* buffer = TakeBuffer();
    if (!buffer)
        return nullptr;
    *free = DiagSession{};
    free->pgn = pgn;
    free->peer = peer;
    free->state = state;
    free->done = done;
    free->user = user;
    free->buffer = buffer;
    return &*free;
}

DiagSession* DiagTransport::OpenReceiveSlot(std::uint32_t pgn, std::uint8_t sender, DiagSessionDone done, void* user)
{
    if (sender == DIAG_GLOBAL)
        return nullptr;
    for (auto& s : m_sessions)
        if (s.pgn == pgn && s.peer == sender &&
            (s.state == DiagSessionState::SlotOpen || s.state == DiagSessionState::Receiving))
            return nullptr;
    DiagSession* slot = TakeSession(pgn, sender, DiagSessionState::SlotOpen, done, user);
    if (slot)
        m_port.WatchTransport(pgn, sender, true);
    return slot;
}

DiagSession* DiagTransport::OpenSendSession(std::uint32_t pgn, std::uint8_t destination, DiagSessionDone done,
                                            void* user)
{
    if (destination == DIAG_GLOBAL) {
        if (m_bamSession.state != DiagSessionState::Free || m_bam.state != DiagBamState::Idle)
            return nullptr;
        m_bamSession = DiagSession{};
        m_bamSession.pgn = pgn;
        m_bamSession.peer = DIAG_GLOBAL;
        m_bamSession.state = DiagSessionState::NewSending;
        m_bamSession.done = done;
        m_bamSession.user = user;
        m_bamSession.buffer = m_bam.window.data();
        m_bamSession.broadcastSender = true;
        return &m_bamSession;
    }
    return TakeSession(pgn, destination, DiagSessionState::NewSending, done, user);
}

DiagSession* DiagTransport::FindSession(std::uint8_t state, std::uint32_t pgn, std::uint8_t peer) const
{
    for (auto& s : m_sessions)
        if (s.state != DiagSessionState::Free && (state == 255 || std::uint8_t(s.state) == state) &&
            s.pgn == pgn && s.peer == peer)
            return const_cast<DiagSession*>(&s);
    return nullptr;
}

void DiagTransport::ReleaseSession(DiagSession* session)
{
    if (!session)
        return;
    if (session->broadcastSender) {
        ResetBroadcast();
        return;
    }
    if (session < m_sessions.data() || session >= m_sessions.data() + DIAG_SESSIONS)
        return;
    bool receiving = session->state >= DiagSessionState::SlotOpen;
    std::uint32_t pgn = session->pgn;
    std::uint8_t peer = session->peer;
    GiveBuffer(session->buffer);
    *session = DiagSession{};
    // Another slot for the same sender and group keeps the stack's watch.
    if (receiving && !FindSession(255, pgn, peer))
        m_port.WatchTransport(pgn, peer, false);
}

void DiagTransport::HandleRts(DiagSession& s, const DiagRxRecord& r)
{
    for (auto& other : m_sessions)
        if (&other != &s && other.state == DiagSessionState::Receiving && other.peer == r.source &&
            other.mode == DiagSessionMode::Connection && other.node == s.node) {
            // One connection per sender and node: the peer is told, this
            // slot gives up.
            s.state = DiagSessionState::Receiving;
            s.mode = DiagSessionMode::Connection;
            s.sendAbort = true;
            s.abortReason = TpAbortReason::AlreadyInSession;
            s.protocol = TpProtocolState::Close;
            return;
        }
    std::uint32_t size = std::uint32_t(r.data[1]) | std::uint32_t(r.data[2]) << 8;
    s.state = DiagSessionState::Receiving;
    s.mode = DiagSessionMode::Connection;
    s.size = std::uint16_t(std::min(size, DIAG_MAX_MESSAGE));
    s.totalPackets = r.data[3];
    s.maxPerCts = r.data[4];
    s.lastSequence = 0;
    s.windowReceived = s.windowRequested = 0;
    s.timerMs = 0;
    s.dataArrived = false;
    if (size > DIAG_MAX_MESSAGE) {
        s.sendAbort = true;
        s.abortReason = TpAbortReason::NoResources;
        s.protocol = TpProtocolState::Close;
    } else if (s.maxPerCts == 0 || size == 0 || s.totalPackets != PacketsFor(size)) {
        s.sendAbort = true;
        s.abortReason = TpAbortReason::Other;
        s.protocol = TpProtocolState::Close;
    } else {
        s.protocol = TpProtocolState::SendCts;
    }
}

void DiagTransport::OnTpCm(void* user, const DiagRxRecord& r)
{
    auto& self = *static_cast<DiagTransport*>(user);
    if (r.length < 8)
        return;
    auto control = TpControl(r.data[0]);
    std::uint32_t pgn = GetPgn(&r.data[5]);
    switch (control) {
    case TpControl::Rts:
    case TpControl::Bam: {
        bool bam = control == TpControl::Bam;
        if (bam != (r.destination == DIAG_GLOBAL))
            return;
        for (auto& s : self.m_sessions) {
            if (s.pgn != pgn || s.peer != r.source)
                continue;
            bool open = s.state == DiagSessionState::SlotOpen;
            // A sender that announces again starts its message again.
            bool restart = s.state == DiagSessionState::Receiving &&
                           s.mode == (bam ? DiagSessionMode::Broadcast : DiagSessionMode::Connection);
            if (!open && !restart)
                continue;
            if (!bam) {
                self.HandleRts(s, r);
            } else {
                std::uint32_t size = std::uint32_t(r.data[1]) | std::uint32_t(r.data[2]) << 8;
                if (size == 0 || size > DIAG_MAX_MESSAGE || r.data[3] != PacketsFor(size))
                    return;  // nobody answers a broadcast
                s.state = DiagSessionState::Receiving;
                s.mode = DiagSessionMode::Broadcast;
                s.size = std::uint16_t(size);
                s.totalPackets = r.data[3];
                s.lastSequence = 0;
                s.timerMs = 0;
                s.dataArrived = false;
                s.protocol = TpProtocolState::WaitForData;
            }
            return;
        }
        return;
    }
    case TpControl::Abort:
        for (auto& s : self.m_sessions)
            if (s.state == DiagSessionState::Receiving && s.mode == DiagSessionMode::Connection &&
                s.peer == r.source && s.pgn == pgn) {
                s.sendAbort = false;
                self.CloseReceive(s);
                return;
            }
        return;
    default:
        return;
    }
}

void DiagTransport::OnTpDt(void* user, const DiagRxRecord& r)
{
    auto& self = *static_cast<DiagTransport*>(user);
    if (r.length < 8)
        return;
    auto mode = r.destination == DIAG_GLOBAL ? DiagSessionMode::Broadcast : DiagSessionMode::Connection;
    for (auto& s : self.m_sessions) {
        if (s.state != DiagSessionState::Receiving || s.peer != r.source || s.mode != mode ||
            s.protocol != TpProtocolState::WaitForData)
            continue;
        s.timerMs = 0;
        s.dataArrived = true;
        std::uint8_t sequence = r.data[0];
        bool beyondWindow = mode == DiagSessionMode::Connection && s.windowReceived >= s.windowRequested;
        if (sequence != s.lastSequence + 1 || sequence > s.totalPackets || beyondWindow) {
            s.sendAbort = mode == DiagSessionMode::Connection;
            s.abortReason = sequence == s.lastSequence && !beyondWindow ? TpAbortReason::DuplicateSequence
                                                                         : TpAbortReason::BadSequence;
            self.CloseReceive(s);
            return;
        }
        std::uint32_t offset = std::uint32_t(sequence - 1) * 7;
        std::uint32_t n = offset < s.size ? std::min<std::uint32_t>(7, s.size - offset) : 0;
        std::copy_n(&r.data[1], n, s.buffer + offset);
        s.lastSequence = sequence;
        ++s.windowReceived;
        return;
    }
}

void DiagTransport::OnDm16(void* user, const DiagRxRecord& r)
{
    auto& self = *static_cast<DiagTransport*>(user);
    if (r.length == 0)
        return;
    for (auto& s : self.m_sessions) {
        if (s.state != DiagSessionState::SlotOpen || s.pgn != DiagPgnOf(DiagPgn::DM16) || s.peer != r.source)
            continue;
        // A long answer comes whole from the node's other engine in the
        // process; on the bus it comes through the transport sessions,
        // which take the slot before it ends.
        std::uint32_t n = r.length > 8 ? r.length
                                       : std::min<std::uint32_t>(std::uint32_t(r.data[0]) + 1, r.length);
        std::copy_n(r.data.begin(), n, s.buffer);
        s.size = std::uint16_t(n);
        s.state = DiagSessionState::Received;
        if (s.done)
            s.done(s.user, s);
        return;
    }
}

void DiagTransport::CloseReceive(DiagSession& s)
{
    if (s.sendAbort && s.mode == DiagSessionMode::Connection) {
        std::array<std::uint8_t, 8> abort{0xFF, std::uint8_t(s.abortReason), 0xFF, 0xFF, 0xFF, 0, 0, 0};
        PutPgn(&abort[5], s.pgn);
        // The session stays until its abort is queued.
        if (!QueueControl(s.peer, abort, TP_CM)) {
            s.protocol = TpProtocolState::Close;
            return;
        }
    }
    s.sendAbort = false;
    if (s.state != DiagSessionState::Received)
        s.state = DiagSessionState::ClosedNoData;
    s.protocol = TpProtocolState::Idle;
    s.totalPackets = s.maxPerCts = s.lastSequence = 0;
    s.windowReceived = s.windowRequested = 0;
    s.dataArrived = false;
    s.timerMs = 0;
    if (s.done)
        s.done(s.user, s);
}

void DiagTransport::StepReceive(DiagSession& s)
{
    if (s.protocol == TpProtocolState::Close) {
        CloseReceive(s);
        return;
    }
    if (s.protocol == TpProtocolState::WaitForData) {
        if (s.dataArrived) {
            // The packet restarted the timer; this cycle counts as its start.
            s.timerMs = 0;
            s.dataArrived = false;
            if (s.mode == DiagSessionMode::Broadcast) {
                if (s.lastSequence == s.totalPackets) {
                    s.state = DiagSessionState::Received;
                    CloseReceive(s);
                }
                return;
            }
            if (s.windowReceived < s.windowRequested)
                return;
            if (s.lastSequence == s.totalPackets) {
                s.state = DiagSessionState::Received;
                s.protocol = TpProtocolState::SendEndOfMsgAck;
            } else {
                s.protocol = TpProtocolState::SendCts;
            }
        } else {
            s.timerMs += DIAG_CYCLE_MS;
            std::uint32_t limit = T2_MS;
            if (s.mode != DiagSessionMode::Connection || s.windowReceived > 0)
                limit = T1_MS;
            if (s.timerMs >= limit) {
                s.sendAbort = s.mode == DiagSessionMode::Connection;
                s.abortReason = TpAbortReason::Timeout;
                CloseReceive(s);
            }
            return;
        }
    }
    if (s.protocol == TpProtocolState::SendCts) {
        std::uint32_t remaining = std::uint32_t(s.totalPackets - s.lastSequence);
        std::uint32_t perCts = std::min<std::uint32_t>(s.maxPerCts, MAX_PER_CTS);
        std::uint8_t count = std::uint8_t(std::min(remaining, perCts));
        std::array<std::uint8_t, 8> cts{std::uint8_t(TpControl::Cts), count, std::uint8_t(s.lastSequence + 1),
                                        0xFF, 0xFF, 0, 0, 0};
        PutPgn(&cts[5], s.pgn);
        if (QueueControl(s.peer, cts, TP_CM)) {
            s.protocol = TpProtocolState::WaitForData;
            s.windowRequested = count;
            s.windowReceived = 0;
            s.timerMs = 0;
        }
        return;
    }
    if (s.protocol == TpProtocolState::SendEndOfMsgAck) {
        std::array<std::uint8_t, 8> eom{std::uint8_t(TpControl::EndOfMsgAck), std::uint8_t(s.size),
                                        std::uint8_t(s.size >> 8), s.totalPackets, 0xFF, 0, 0, 0};
        PutPgn(&eom[5], s.pgn);
        if (QueueControl(s.peer, eom, TP_CM))
            CloseReceive(s);
    }
}

void DiagTransport::StepSessions()
{
    for (auto& s : m_sessions)
        if (s.state == DiagSessionState::Receiving)
            StepReceive(s);
}

// ---- broadcast sender ------------------------------------------------------

void DiagTransport::ResetBroadcast()
{
    if (m_broadcastReserved) {
        m_broadcastReserved = false;
        m_port.ReleaseBroadcast();
    }
    m_bam = DiagBroadcastSender{};
    m_bamSession = DiagSession{};
}

void DiagTransport::FailBroadcast()
{
    DiagBroadcastDone done = m_bam.done;
    void* user = m_bam.user;
    m_bam.state = DiagBamState::Failed;
    if (done)
        done(user, m_bam, DiagBamState::Failed);
    ResetBroadcast();
}

bool DiagTransport::StartBroadcast(std::uint32_t pgn, std::uint16_t size, DiagBroadcastDone done, void* user)
{
    if (m_bamSession.state != DiagSessionState::NewSending || m_bam.state != DiagBamState::Idle ||
        size > DIAG_MAX_MESSAGE || !m_port.ReserveBroadcast())
        return false;
    m_broadcastReserved = true;
    m_bam.pgn = pgn;
    m_bam.size = size;
    m_bam.totalPackets = std::uint8_t(PacketsFor(size));
    m_bam.nextSequence = 0;
    m_bam.block = 0;
    m_bam.queued = m_bam.sent = false;
    m_bam.waits = m_bam.retries = 0;
    m_bam.done = done;
    m_bam.user = user;
    m_bam.state = DiagBamState::Sending;
    m_bamSession.state = DiagSessionState::SendingReady;
    m_bamSession.size = size;
    return true;
}

void DiagTransport::OnBamFrameDone(void* user, const DiagFrame*, bool sent)
{
    auto& self = *static_cast<DiagTransport*>(user);
    if (sent)
        self.m_bam.sent = true;
}

void DiagTransport::StepBroadcast()
{
    DiagBroadcastSender& b = m_bam;
    if (b.state != DiagBamState::Sending)
        return;
    if (b.queued) {
        if (!b.sent) {
            if (++b.waits >= BAM_TRIES)
                FailBroadcast();
            return;
        }
        b.queued = b.sent = false;
        std::uint8_t justSent = b.nextSequence++;
        if (justSent > 0 && justSent % BAM_PACKETS_PER_WINDOW == 0 && justSent < b.totalPackets) {
            ++b.block;
            b.state = DiagBamState::WindowExhausted;
            if (b.done)
                b.done(b.user, b, DiagBamState::WindowExhausted);
            if (b.state != DiagBamState::WindowExhausted)
                return;  // the owner ended it
            b.state = DiagBamState::Sending;
        }
    }
    std::array<std::uint8_t, 8> bytes{};
    std::uint32_t pgn = TP_DT;
    if (b.nextSequence == 0) {
        if (b.size <= 8) {
            FailBroadcast();
            return;
        }
        bytes = {std::uint8_t(TpControl::Bam), std::uint8_t(b.size), std::uint8_t(b.size >> 8), b.totalPackets,
                 0xFF, 0, 0, 0};
        PutPgn(&bytes[5], b.pgn);
        pgn = TP_CM;
    } else if (b.nextSequence > b.totalPackets) {
        DiagBroadcastDone done = b.done;
        void* user = b.user;
        b.state = DiagBamState::Finished;
        m_bamSession.state = DiagSessionState::Finished;
        if (done)
            done(user, b, DiagBamState::Finished);
        ResetBroadcast();
        return;
    } else {
        bytes.fill(0xFF);
        bytes[0] = b.nextSequence;
        std::uint32_t offset = std::uint32_t(b.nextSequence - 1) * 7;
        std::uint32_t inWindow = offset - std::uint32_t(b.block) * DIAG_BAM_WINDOW;
        for (std::uint32_t i = 0; i < 7 && offset + i < b.size && inWindow + i < DIAG_BAM_WINDOW; ++i)
            bytes[1 + i] = b.window[inWindow + i];
    }
    if (QueueControl(DIAG_GLOBAL, bytes, pgn, &DiagTransport::OnBamFrameDone, this)) {
        b.queued = true;
        b.waits = 0;
        b.retries = 0;
    } else if (++b.retries >= BAM_TRIES) {
        FailBroadcast();
    }
}

// ---- node table ------------------------------------------------------------

void DiagTransport::SetOwnAddress(std::uint8_t address, bool claimed)
{
    m_nodes[0].address = address;
    m_ownClaimed = claimed;
}

std::uint8_t DiagTransport::AddNode(std::uint8_t address, const std::array<std::uint8_t, 8>& name)
{
    if (address >= DIAG_NO_ADDRESS)
        return DIAG_NO_SLOT;
    std::uint8_t found = DIAG_NO_SLOT;
    std::uint8_t firstFree = DIAG_NO_SLOT;
    for (std::uint32_t i = 1; i < DIAG_NODE_SLOTS; ++i) {
        if (m_nodes[i].address != DIAG_GLOBAL && m_nodes[i].name == name)
            found = std::uint8_t(i);
        else if (m_nodes[i].address == DIAG_GLOBAL && firstFree == DIAG_NO_SLOT)
            firstFree = std::uint8_t(i);
    }
    // A controller that took over an address leaves the old holder without
    // one.
    for (std::uint32_t i = 1; i < DIAG_NODE_SLOTS; ++i)
        if (i != found && m_nodes[i].address == address)
            m_nodes[i].address = DIAG_NO_ADDRESS;
    std::uint8_t slot = found != DIAG_NO_SLOT ? found : firstFree;
    if (slot == DIAG_NO_SLOT)
        return DIAG_NO_SLOT;
    bool moved = m_nodes[slot].address != address;
    m_nodes[slot].address = address;
    m_nodes[slot].name = name;
    TlaPoll& p = m_poll[slot];
    if (!p.used || (moved && !p.finished)) {
        p = TlaPoll{};
        p.used = true;
    }
    p.address = address;
    return slot;
}

void DiagTransport::ScanNodes(bool markOwnClaimed)
{
    std::array<DiagClaimedNode, DIAG_NODE_SLOTS> nodes{};
    std::uint32_t n = std::min<std::uint32_t>(m_port.ClaimedNodes(nodes.data(), DIAG_NODE_SLOTS), DIAG_NODE_SLOTS);
    for (std::uint32_t i = 0; i < n; ++i) {
        const auto& c = nodes[i];
        if (c.bus != m_bus || c.address == DIAG_NO_ADDRESS)
            continue;
        if (c.internal) {
            if (markOwnClaimed && c.address == m_nodes[0].address && c.name == m_ownName)
                m_ownClaimed = true;
            continue;
        }
        AddNode(c.address, c.name);
    }
}

std::uint8_t DiagTransport::SlotOfAddress(std::uint8_t address) const
{
    if (address == m_nodes[0].address)
        return 0;
    for (std::uint32_t i = 1; i < DIAG_NODE_SLOTS; ++i)
        if (m_nodes[i].address == address)
            return std::uint8_t(i);
    return DIAG_NO_SLOT;
}

std::uint8_t DiagTransport::AddressOfSlot(std::uint8_t slot) const
{
    return slot < DIAG_NODE_SLOTS ? m_nodes[slot].address : DIAG_GLOBAL;
}

// ---- TLA -------------------------------------------------------------------

void DiagTransport::OrderOwnNode()
{
    for (auto& o : m_order) {
        if (o == 0)
            return;
        if (o == DIAG_NO_SLOT) {
            o = 0;
            return;
        }
    }
}

const char* DiagTransport::TlaOfSlot(std::uint8_t slot) const
{
    if (slot == 0)
        return m_ownTla.data();
    return slot < DIAG_NODE_SLOTS ? m_tla[slot].text.data() : "";
}

const char* DiagTransport::TlaOfAddress(std::uint8_t address) const
{
    std::uint8_t slot = SlotOfAddress(address);
    return slot == DIAG_NO_SLOT ? "" : TlaOfSlot(slot);
}

std::uint8_t DiagTransport::FirstSlot() const { return m_order[0]; }

std::uint8_t DiagTransport::NextSlot(std::uint8_t slot) const
{
    for (std::uint32_t i = 0; i + 1 < DIAG_NODE_SLOTS && m_order[i] != DIAG_NO_SLOT; ++i)
        if (m_order[i] == slot)
            return m_order[i + 1];
    return DIAG_NO_SLOT;
}

std::uint8_t DiagTransport::PreviousSlot(std::uint8_t slot) const
{
    for (std::uint32_t i = 1; i < DIAG_NODE_SLOTS && m_order[i] != DIAG_NO_SLOT; ++i)
        if (m_order[i] == slot)
            return m_order[i - 1];
    return DIAG_NO_SLOT;
}

bool DiagTransport::TlaKnown(std::uint8_t position) const
{
    return position < DIAG_NODE_SLOTS && m_order[position] != DIAG_NO_SLOT;
}

bool DiagTransport::TlaReadsComplete() const
{
    if (m_startupMs <= TLA_STARTUP_MS)
        return false;
    return std::all_of(m_poll.begin(), m_poll.end(), [](const TlaPoll& p) { return !p.used || p.finished; });
}

void DiagTransport::StoreTla(std::uint8_t slot, const std::uint8_t* chars, bool byMemoryAccess)
{
    DiagTlaEntry& t = m_tla[slot];
    bool same = true;
    for (int i = 0; i < 3; ++i)
        same = same && std::toupper(chars[i]) == std::toupper(static_cast<unsigned char>(t.text[i]));
    if (same && t.text[0] != 0)
        return;
    for (int i = 0; i < 3; ++i)
        t.text[i] = char(chars[i]);
    t.text[3] = 0;
    const auto& name = m_nodes[slot].name;
    t.instance = std::uint16_t((name[7] & 0x0F) * 32 + (name[4] >> 3) + 1);
    t.byMemoryAccess = byMemoryAccess;
    for (auto& o : m_order) {
        if (o == slot)
            return;
        if (o == DIAG_NO_SLOT) {
            o = slot;
            return;
        }
    }
}

void DiagTransport::OnTla(void* user, const DiagRxRecord& r)
{
    auto& self = *static_cast<DiagTransport*>(user);
    if (r.length < 3)
        return;
    std::uint8_t slot = self.SlotOfAddress(r.source);
    if (slot == DIAG_NO_SLOT || slot == 0)
        return;
    TlaPoll& p = self.m_poll[slot];
    if (!p.used || p.finished || !p.waiting)
        return;
    self.StoreTla(slot, r.data.data(), false);
    p.waiting = false;
    p.finished = true;
}

void DiagTransport::TlaReadDone(std::uint8_t slot, bool success, const std::uint8_t* tla)
{
    if (slot == 0 || slot >= DIAG_NODE_SLOTS)
        return;
    TlaPoll& p = m_poll[slot];
    if (!p.reading)
        return;
    p.reading = false;
    if (success && tla) {
        StoreTla(slot, tla, true);
        p.finished = true;
    } else {
        p.useMemoryAccess = false;
    }
}

void DiagTransport::StepTlaPolling()
{
    if (!m_ownClaimed)
        return;
    if (m_startupMs <= TLA_STARTUP_MS) {
        m_startupMs += DIAG_CYCLE_MS;
        if (m_startupMs <= TLA_STARTUP_MS)
            return;
    }
    std::uint32_t started = 0;
    for (std::uint32_t slot = 1; slot < DIAG_NODE_SLOTS; ++slot) {
        TlaPoll& p = m_poll[slot];
        std::uint8_t address = m_nodes[slot].address;
        if (!p.used || p.finished || p.reading || address >= DIAG_NO_ADDRESS)
            continue;
        if (p.waiting) {
            p.countdown -= TLA_WAIT_STEP;
            if (p.countdown > 0)
                continue;
            p.waiting = false;
            if (--p.attemptsLeft == 0) {
                static const char hex[] = "0123456789ABCDEF";
                std::uint8_t text[3] = {'?', std::uint8_t(hex[address >> 4]), std::uint8_t(hex[address & 0x0F])};
                StoreTla(std::uint8_t(slot), text, false);
                p.finished = true;
                continue;
            }
        }
        if (started == TLA_READS_PER_CYCLE)
            continue;
        if (p.useMemoryAccess) {
            if (!m_tlaReader) {
                p.useMemoryAccess = false;
            } else {
                if (m_tlaReader->StartTlaRead(address, std::uint8_t(slot))) {
                    p.reading = true;
                    ++started;
                }
                continue;
            }
        }
        if (SendRequest(DiagPgnOf(DiagPgn::Tla), address)) {
            p.waiting = true;
            p.countdown = TLA_WAIT;
            ++started;
        }
    }
}

void DiagTransport::Cycle()
{
    StepSessions();
    Flush();
    StepTlaPolling();
    Flush();
    StepBroadcast();
    Flush();
}

void DiagRunCycles(BinarySemaphore& wake, std::uint32_t timerId, const std::atomic<bool>& stop, void (*cycle)())
{
    const auto target = reinterpret_cast<TimerTarget>(static_cast<SemaphoreBase*>(&wake));
    const bool timer = TimerServiceAddTimer(timerId, TIMER_REPORT_EVENT, target, TIMER_PERIODIC, DIAG_CYCLE_MS) == 0;
    while (!stop) {
        wake.Take();
        if (stop)
            break;
        cycle();
    }
    if (timer)
        TimerServiceRemoveTimer(timerId, TIMER_REPORT_EVENT, target);
}
