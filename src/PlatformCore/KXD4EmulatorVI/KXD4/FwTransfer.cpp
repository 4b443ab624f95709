#include "KXD4/FwTransfer.hpp"

#include <algorithm>
#include <cstring>

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwCmdBuf.hpp"
#include "KXD4/FwFrame.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwPathStore.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/FwRunQueue.hpp"
#include "KXD4/FwShare.hpp"
#include "KXD4/IO_NRV.hpp"

namespace {

XferState g_xfer;
LinkState g_link;
std::array<std::uint8_t, kLinkBlockBytes> g_block{};

constexpr std::uint16_t kReplyFrames = 93;
constexpr std::uint8_t kPopupCode = 254;
constexpr std::uint8_t kReceiveRetries = 3;
constexpr std::uint8_t kSizeRepeats = 2;

std::uint16_t Now() { return NRV().frameCounter; }
bool Expired(std::uint16_t deadline) { return Diff16(Now(), deadline) >= 0; }

// Parameter byte b (3-7) of a frame.
std::uint8_t Param(const std::uint8_t* m, int b) { return m[b + 1]; }
bool Is(const std::uint8_t* m, std::uint8_t group, std::uint8_t step)
{
    return m != nullptr && m[0] >= 3 && m[2] == group && m[3] == step;
}

std::uint8_t SetNumber()
{
    const std::uint8_t n = eeImage[kEeCurveSetNumber];
    return n >= 1 && n <= 250 ? n : 1;
}

int Send(std::uint8_t group, std::uint8_t step, std::initializer_list<std::uint8_t> params)
{
    std::uint8_t msg[9] = {8, 0x4F, group, step, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    std::size_t i = 4;
    for (std::uint8_t p : params)
        msg[i++] = p;
    return CanQueueMessage(4, 0xEF, FwOwnAddress(), kXferDevice, msg);
}

void Request(std::uint8_t step, std::uint8_t next)
{
    Send(kXferGroupRequest, step, {SetNumber()});
    g_xfer.step = next;
    g_xfer.waiting = true;
    g_xfer.deadline = static_cast<std::uint16_t>(Now() + kReplyFrames);
}

void End()
{
    g_xfer.step = 0;
    g_xfer.direction = 0;
    g_xfer.waiting = false;
}

// The exchange's pop-ups are the display's own alarm pop-up 254: only the
// display's close request for that code takes it off the screen (ending the
// list with page control 0 leaves it up over the result page).
void ClosePopup()
{
    ShareCloseOwn(kPopupCode);
}

void LinkArmNow(std::uint16_t frames)
{
    g_link.armed = false;
    LinkArm(frames);
}

bool LinkExpired() { return g_link.armed && Expired(g_link.deadline); }

void LinkFail(std::uint8_t state) { g_link.state = state; }

std::uint32_t Be(const std::uint8_t* m, int from, int count)
{
    std::uint32_t v = 0;
    for (int i = 0; i < count; ++i)
        v = v << 8 | Param(m, from + i);
    return v;
}

int SendCrc()
{
    return Send(kXferGroupLink, 3, {0, 0, static_cast<std::uint8_t>(g_link.crc >> 8), static_cast<std::uint8_t>(g_link.crc)});
}

int SendSize()
{
    const std::uint32_t frames = (g_link.total + 4) / 5;
    return Send(kXferGroupLink, 1,
                {static_cast<std::uint8_t>(frames >> 8), static_cast<std::uint8_t>(frames),
                 static_cast<std::uint8_t>(g_link.total >> 16), static_cast<std::uint8_t>(g_link.total >> 8),
                 static_cast<std::uint8_t>(g_link.total)});
}

void LinkSending(const std::uint8_t* m)
{
    switch (g_link.state) {
    case 1:
        if (LinkExpired() || g_link.retries > 0) {
            if (SendSize() == 0) {
                LinkFail(8);
                return;
            }
            LinkArmNow(156);
            g_link.state = 2;
        }
        return;
    case 2:
        if (m != nullptr) {
            g_link.state = Is(m, kXferGroupLink, 16) && Param(m, 3) == 1 ? 3 : 8;
            g_link.retries = 0;
        } else if (LinkExpired()) {
            if (g_link.retries >= kSizeRepeats) {
                LinkFail(8);
            } else {
                ++g_link.retries;
                g_link.state = 1;
            }
        }
        return;
    case 3:
        g_link.block = std::min(g_link.left, kLinkBlockBytes);
        if (PathStoreRead(g_link.buffer, g_link.block, g_link.done) != 0) {
            LinkFail(8);
            return;
        }
        g_link.done += g_link.block;
        g_link.crc = Crc16Mcrf4xx(g_link.buffer, g_link.block, g_link.crc);
        g_link.blockSent = 0;
        g_link.resending = false;
        g_link.state = 4;
        return;
    case 4: {
        std::uint32_t queued = 0;
        while (g_link.blockSent < g_link.block) {
            const std::uint32_t n = std::min<std::uint32_t>(5, g_link.block - g_link.blockSent);
            std::uint8_t msg[9] = {8, 0x4F, kXferGroupLink, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
            std::memcpy(msg + 4, g_link.buffer + g_link.blockSent, n);
            if (CanQueueMessage(4, 0xEF, FwOwnAddress(), kXferDevice, msg) == 0)
                break;
            g_link.blockSent += n;
            queued += n;
        }
        if (!g_link.resending)
            g_link.left -= std::min(queued, g_link.left);
        if (g_link.blockSent >= g_link.block) {
            LinkArmNow(31);
            g_link.state = 5;
        }
        return;
    }
    case 5:
        if (m == nullptr) {
            if (LinkExpired())
                LinkFail(8);
            return;
        }
        if (!Is(m, kXferGroupLink, 32)) {
            LinkFail(8);
            return;
        }
        XferProgress(g_link.done, g_link.total);
        if (Param(m, 3) == 1 && g_link.left > 0) {
            g_link.state = 3;
        } else if (Param(m, 3) == 2 && g_link.left == 0) {
            g_link.state = 6;
        } else if (Param(m, 3) == 1 || Param(m, 3) == 2) {
            LinkFail(8);
        } else {
            g_link.blockSent = 0;
            g_link.resending = true;
            g_link.state = 4;
        }
        return;
    case 6:
        if (SendCrc() == 0) {
            LinkFail(8);
            return;
        }
        g_link.retries = 0;
        LinkArmNow(31);
        g_link.state = 7;
        return;
    case 7:
        if (m != nullptr && Is(m, kXferGroupLink, 48)) {
            if (Param(m, 3) == 1)
                LinkReset();
            else
                g_xfer.step = 20;
        } else if (m == nullptr && LinkExpired()) {
            if (g_link.retries == 0 && SendCrc() != 0) {
                ++g_link.retries;
                LinkArmNow(31);
            } else {
                LinkFail(8);
            }
        }
        return;
    case 8:
        g_xfer.step = 19;
        return;
    default:
        return;
    }
}

void LinkReceiving(const std::uint8_t* m)
{
    switch (g_link.state) {
    case 16:
        if (m != nullptr && Is(m, kXferGroupLink, 1)) {
            const std::uint32_t frames = Be(m, 3, 2);
            const std::uint32_t bytes = Be(m, 5, 3);
            // A size beyond the store, or a frame count that does not carry
            // exactly the bytes announced, would write outside what was
            // agreed: refused before anything is written.
            if (bytes > kPathStoreBytes || frames != (bytes + 4) / 5) {
                LinkFail(112);
                return;
            }
            g_link.framesLeft = frames;
            g_link.total = bytes;
            g_link.left = bytes;
            g_link.state = 32;
        } else if (m != nullptr || LinkExpired()) {
            LinkFail(112);
        }
        return;
    case 32:
        Send(kXferGroupLink, 16, {1});
        LinkArmNow(15);
        g_link.done = 0;
        g_link.block = 0;
        g_link.state = 48;
        return;
    case 48:
        if (m != nullptr) {
            if (!Is(m, kXferGroupLink, 2) || g_link.framesLeft == 0) {
                LinkFail(112);
                return;
            }
            const std::uint32_t n = std::min<std::uint32_t>(g_link.left, 5);
            if (g_link.block + n > kLinkBlockBytes) {
                LinkFail(112);
                return;
            }
            std::memcpy(g_link.buffer + g_link.block, m + 4, n);
            g_link.block += n;
            --g_link.framesLeft;
            g_link.left -= n;
            if (g_link.block > kLinkBlockBytes - 5 || g_link.framesLeft == 0)
                g_link.state = 64;
            else
                LinkArmNow(15);
        } else if (LinkExpired()) {
            if (g_link.retries >= kReceiveRetries) {
                LinkFail(112);
                return;
            }
            ++g_link.retries;
            Send(kXferGroupLink, 32, {0});
            g_link.left += g_link.block;
            g_link.framesLeft += (g_link.block + 4) / 5;
            g_link.block = 0;
            LinkArmNow(15);
        }
        return;
    case 64:
        if (PathStoreWrite(g_link.buffer, g_link.block, g_link.done) != 0) {
            LinkFail(112);
            return;
        }
        g_link.crc = Crc16Mcrf4xx(g_link.buffer, g_link.block, g_link.crc);
        g_link.done += g_link.block;
        g_link.block = 0;
        XferProgress(g_link.done, g_link.total);
        if (g_link.framesLeft > 0) {
            Send(kXferGroupLink, 32, {1});
            LinkArmNow(15);
            g_link.state = 48;
        } else {
            Send(kXferGroupLink, 32, {2});
            LinkArmNow(31);
            g_link.state = 80;
        }
        return;
    case 80:
        if (m != nullptr && Is(m, kXferGroupLink, 3)) {
            g_link.peerCrc = static_cast<std::uint16_t>(Be(m, 3, 4));
            g_link.state = 96;
        } else if (m != nullptr || LinkExpired()) {
            LinkFail(112);
        }
        return;
    case 96: {
        const bool match = g_link.peerCrc == g_link.crc;
        if (Send(kXferGroupLink, 48, {static_cast<std::uint8_t>(match ? 1 : 0)}) == 0) {
            LinkFail(112);
            return;
        }
        if (match)
            LinkReset();
        else
            g_xfer.step = 20;
        return;
    }
    case 112:
        g_xfer.step = 19;
        return;
    default:
        return;
    }
}

void SendReference()
{
    std::uint8_t point[16];
    const double lat = PathRefLat();
    const double lon = PathRefLon();
    std::memcpy(point, &lat, 8);
    std::memcpy(point + 8, &lon, 8);
    Send(kXferGroupRequest, 2, {0, SetNumber(), 0xFF, 0xFF, 0xFF});
    for (std::uint8_t i = 1; i <= 4; ++i) {
        const std::uint8_t* q = point + (i - 1) * 4;
        Send(kXferGroupRequest, 2, {i, q[0], q[1], q[2], q[3]});
    }
}

void Fail()
{
    g_xfer.result = g_xfer.direction == 1 ? 5 : g_xfer.direction == 2 ? 6 : 8;
    g_xfer.pageState = 23;
    LinkReset();
    PathRecorder(5);
    ClosePopup();
    End();
}

}  // namespace

XferState& Xfer() { return g_xfer; }
LinkState& Link() { return g_link; }
std::array<std::uint8_t, kLinkBlockBytes>& LinkBlockBuffer() { return g_block; }

void XferReset()
{
    g_xfer = XferState{};
    LinkReset();
}

std::uint16_t Crc16Mcrf4xx(const std::uint8_t* data, std::size_t count, std::uint16_t crc)
{
    for (std::size_t i = 0; i < count; ++i) {
        crc ^= data[i];
        for (int b = 0; b < 8; ++b)
            crc = static_cast<std::uint16_t>((crc & 1) ? (crc >> 1) ^ 0x8408 : crc >> 1);
    }
    return crc;
}

void CurveTransferStart(std::uint8_t step)
{
    if (g_xfer.step != 0 || (step != 1 && step != 2 && step != 5))
        return;
    g_xfer.step = step;
    g_xfer.waiting = false;
    g_xfer.result = 0;
    if (step == 5)
        g_xfer.direction = 2;
}

int CurveTransferReceive(const std::uint8_t* record)
{
    if (record == nullptr || record[0] != kXferDevice || g_xfer.step == 0 || record[1] < 3)
        return 0;
    if (record[3] != kXferGroupLink && record[3] != kXferGroupReply)
        return 0;
    std::uint8_t message[9] = {8, 0x4F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const std::size_t n = std::min<std::size_t>(record[1], 8);
    std::memcpy(message + 1, record + 2, n);
    CurveTransferStep(message);
    return 1;
}

void CurveTransferStep(const std::uint8_t* m)
{
    if (Is(m, kXferGroupReply, 5))
        g_xfer.step = 20;
    if (g_xfer.waiting) {
        if (m == nullptr) {
            if (!Expired(g_xfer.deadline))
                return;
            g_xfer.waiting = false;
            g_xfer.step = 19;
        }
    }
    switch (g_xfer.step) {
    case 1:
        g_xfer.direction = 1;
        g_xfer.step = 3;
        return;
    case 2:
        PathRecorder(4);
        g_xfer.usedSize = Path().recordedBytes;
        g_xfer.direction = 2;
        g_xfer.step = 3;
        return;
    case 3:
        XferMessage(g_xfer.direction == 1 ? 523 : 524);
        Request(0, 4);
        return;
    case 4:
        g_xfer.waiting = false;
        if (!Is(m, kXferGroupReply, 0)) {
            g_xfer.step = 19;
            return;
        }
        g_xfer.capacity = Be(m, 4, 4);
        if (g_xfer.direction == 1) {
            if (Param(m, 3) == 1) {
                g_xfer.step = 13;
            } else {
                g_xfer.result = 2;
                g_xfer.pageState = 23;
                ClosePopup();
                End();
            }
        } else if (Param(m, 3) == 1) {
            g_xfer.pageState = 25;
            g_xfer.rememberedAnswer = 2;
            ClosePopup();
            End();
        } else {
            g_xfer.step = g_xfer.usedSize > 0 ? 7 : 20;
        }
        return;
    case 5:
        g_xfer.direction = 2;
        XferMessage(524);
        Request(1, 6);
        return;
    case 6:
        g_xfer.waiting = false;
        if (Is(m, kXferGroupReply, 1) && Param(m, 3) == 1) {
            PathRecorder(4);
            g_xfer.usedSize = Path().recordedBytes;
            g_xfer.step = g_xfer.usedSize > 0 ? 7 : 18;
        } else {
            g_xfer.step = 19;
        }
        return;
    case 7:
        if (g_xfer.usedSize < g_xfer.capacity) {
            SendReference();
            g_xfer.step = 8;
            g_xfer.waiting = true;
            g_xfer.deadline = static_cast<std::uint16_t>(Now() + kReplyFrames);
        } else {
            g_xfer.result = 1;
            g_xfer.pageState = 23;
            ClosePopup();
            End();
        }
        return;
    case 8:
        g_xfer.waiting = false;
        if (Is(m, kXferGroupReply, 2) && Param(m, 3) == 1) {
            LinkReset();
            LinkSetBuffer(g_block.data());
            PathRecorder(4);
            g_xfer.usedSize = Path().recordedBytes;
            LinkSetLength(g_xfer.usedSize);
            LinkStart(1);
            g_xfer.step = 17;
        } else {
            g_xfer.step = 19;
        }
        return;
    case 9:
        XferMessage(523);
        Request(3, 10);
        return;
    case 10:
        if (m != nullptr && (m[2] == kXferGroupLink || m[2] == kXferGroupReply) && m[3] == 3 && Param(m, 3) >= 1 &&
            Param(m, 3) <= 4) {
            const std::uint8_t index = Param(m, 3);
            std::memcpy(g_xfer.reference.data() + (index - 1) * 4, m + 5, 4);
            if (index == 4) {
                double lat = 0.0;
                double lon = 0.0;
                std::memcpy(&lat, g_xfer.reference.data(), 8);
                std::memcpy(&lon, g_xfer.reference.data() + 8, 8);
                PathSetReference(lat, lon);
                g_xfer.waiting = false;
                g_xfer.step = 11;
            } else {
                g_xfer.deadline = static_cast<std::uint16_t>(Now() + kReplyFrames);
            }
        } else {
            g_xfer.waiting = false;
            g_xfer.step = 19;
        }
        return;
    case 11:
        Request(4, 12);
        return;
    case 12:
        g_xfer.waiting = false;
        if (Is(m, kXferGroupReply, 4) && Param(m, 3) == 1) {
            LinkReset();
            LinkSetBuffer(g_block.data());
            LinkStart(2);
            g_xfer.step = 17;
        } else {
            g_xfer.step = 19;
        }
        return;
    case 13:
        XferMessage(522);
        g_xfer.erasePos = 0;
        g_xfer.step = 14;
        return;
    case 14:
        if (XferEraseStep() != 0)
            g_xfer.step = 19;
        else if (g_xfer.erasePos >= 4)
            g_xfer.step = 15;
        return;
    case 15:
        XferProgress(0, 1);
        g_xfer.step = 9;
        return;
    case 17:
        if (LinkStatus() == 0)
            g_xfer.step = 18;
        else
            LinkStep(m);
        return;
    case 18:
        ClosePopup();
        PathRecorder(5);
        g_xfer.result = g_xfer.direction == 1 ? 3 : 4;
        g_xfer.pageState = 23;
        End();
        return;
    case 19:
        Send(kXferGroupRequest, 5, {});
        Fail();
        return;
    case 20:
        Fail();
        return;
    default:
        return;
    }
}

void LinkReset()
{
    g_link = LinkState{};
}

int LinkSetBuffer(std::uint8_t* buffer)
{
    if (g_link.buffer != nullptr)
        return 0;
    g_link.buffer = buffer;
    return 1;
}

int LinkSetLength(std::uint32_t bytes)
{
    if (g_link.state != 0)
        return 0;
    g_link.total = bytes;
    g_link.left = bytes;
    g_link.framesLeft = (bytes + 4) / 5;
    return 1;
}

int LinkStart(std::uint8_t direction)
{
    if (g_link.state != 0 || g_link.buffer == nullptr)
        return 0;
    if (direction == 1) {
        if (g_link.total == 0)
            return 0;
        g_link.state = 1;
        LinkArmNow(31);
        return 1;
    }
    if (direction == 2) {
        g_link.state = 16;
        LinkArmNow(156);
        return 1;
    }
    return 0;
}

std::uint8_t LinkStatus()
{
    if ((g_link.state & 0x0F) != 0)
        return 1;
    if ((g_link.state & 0xF0) != 0)
        return 2;
    return 0;
}

void LinkStep(const std::uint8_t* message)
{
    if (LinkStatus() == 1)
        LinkSending(message);
    else if (LinkStatus() == 2)
        LinkReceiving(message);
}

void LinkArm(std::uint16_t frames)
{
    if (g_link.armed)
        return;
    g_link.deadline = static_cast<std::uint16_t>(Now() + frames);
    g_link.armed = true;
}

void XferMessage(std::uint16_t text)
{
    RunList list;
    CmdBeginPopup(kPopupCode, 7);
    gTxtRow = 42;
    gTxtX = 10100;
    ItemDraw(text, 0, 0);
    list.Post();
}

void XferProgress(std::uint32_t done, std::uint32_t total)
{
    const std::uint32_t share = total == 0 ? 0 : std::min<std::uint64_t>(std::uint64_t(done) * 100 / total, 99);
    RunList list;
    CmdBeginPopup(kPopupCode, 7);
    CmdFrame(5, 20, 189, 19, 1, 1);
    if (share > 0)
        CmdFillRect(5, 20, static_cast<std::int16_t>(share * 189 / 100), 19, false);
    list.Post();
}

int XferEraseStep()
{
    const std::uint8_t sector = g_xfer.erasePos;
    if (sector >= 4)
        return 0;
    if (FlashEraseSector(kPathFlashBase + sector * 0x10000u) != 1)
        return 1;
    ++g_xfer.erasePos;
    RunList list;
    CmdBeginPopup(kPopupCode, 7);
    CmdFillRect(static_cast<std::int16_t>(5 + 47 * sector), 20, sector == 3 ? 48 : 47, 19, false);
    list.Post();
    return 0;
}
