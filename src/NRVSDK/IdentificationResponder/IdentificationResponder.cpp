#include "IdentificationResponder/IdentificationResponder.hpp"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "IPC/ComponentRegistry.hpp"
#include "ISO11783/ISOStack.hpp"
#include "MfgInfo/MfgInfo.hpp"
#include "OSWrapper/DebugPrint.hpp"

void IdentificationAnswer(std::uint32_t pgn, std::uint8_t addressToAnswer, std::uint8_t node);

namespace {

constexpr std::uint32_t PGN_ECU_ID = 0xFDC5;
constexpr std::uint32_t PGN_SOFTWARE_ID = 0xFEDA;
constexpr std::uint32_t PGN_PROPRIETARY_ID = 0xFF09;
constexpr std::uint32_t PGN_FD32 = 0xFD32;
constexpr std::uint32_t PGN_CERTIFICATION = 0xFD42;
constexpr std::uint32_t PGN_DM1 = 0xFECA;
constexpr std::uint32_t PGN_DM2 = 0xFECB;
constexpr std::uint32_t PGN_DM3 = 0xFECC;
constexpr std::uint32_t PGN_DM11 = 0xFED3;
constexpr std::uint32_t PGN_DM5 = 0xFECE;

struct Answered {
    std::uint32_t pgn;
    bool skippedWhenLimited;
};
constexpr Answered ANSWERED[] = {
    {PGN_ECU_ID, false}, {PGN_SOFTWARE_ID, false}, {PGN_PROPRIETARY_ID, true}, {PGN_FD32, false},
    {PGN_CERTIFICATION, false}, {PGN_DM1, true}, {PGN_DM2, true}, {PGN_DM3, true},
    {PGN_DM11, true}, {PGN_DM5, true},
};

constexpr std::size_t ECU_TEXT_MAX = 59;
constexpr std::size_t SOFTWARE_TEXT_MAX = 199;

// The texts are written before any answer can be asked for (see the header);
// the lock only keeps readers of a test's reset honest.
std::mutex g_lock;
IdentificationResponder* g_responders[255] = {};
std::string g_ecuText;
bool g_ecuBuilt = false;
std::string g_softwareText;
std::uint8_t g_softwareFields = 0;
bool g_softwareBuilt = false;

const std::string& FFText()
{
    static const std::string s(16, char(0xFF));
    return s;
}

void AppendCut(std::string& text, std::size_t max, const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    text += buffer;
    if (text.size() > max)
        text.resize(max);
}

void BuildEcuText()
{
    std::string t;
    char part[32] = {};
    if (MfgInfoGetPartNumber(part) == 0)
        t += part;
    else
        t += FFText();
    std::uint32_t word = 0;
    if (MfgInfoGetHWVersion(&word) == 0) {
        char v[16];
        std::snprintf(v, sizeof v, ",%02d.%02d", int((word >> 24) & 0xFF), int((word >> 16) & 0xFF));
        t += v;
    } else {
        t += "," + FFText();
    }
    std::uint32_t serial = 0;
    if (MfgInfoGetSerialNumber(&serial) == 0) {
        char v[16];
        std::snprintf(v, sizeof v, "*%06d", int(serial));
        t += v;
    } else {
        t += "*" + FFText();
    }
    t += "***Quenby*";
    if (t.size() > ECU_TEXT_MAX)
        t.resize(ECU_TEXT_MAX);
    g_ecuText = t;
    g_ecuBuilt = true;
}

void Acknowledge(std::uint8_t control, std::uint32_t pgn, std::uint8_t address, std::uint8_t node)
{
    std::uint8_t b[8] = {control, 0xFF, 0xFF, 0xFF, 0xFF, std::uint8_t(pgn), std::uint8_t(pgn >> 8),
                         std::uint8_t(pgn >> 16)};
    ISOSendPGN(6, ISO_PGN_ACKNOWLEDGEMENT, address, b, 8, node);
}

}  // namespace

void IdentificationAnswer(std::uint32_t pgn, std::uint8_t address, std::uint8_t node)
{
    std::unique_lock lock(g_lock);
    IdentificationResponder* r = node < 255 ? g_responders[node] : nullptr;
    switch (pgn) {
    case PGN_ECU_ID: {
        std::string t = g_ecuText;
        lock.unlock();
        ISOSendPGN(6, pgn, address, reinterpret_cast<const std::uint8_t*>(t.data()), std::uint32_t(t.size()), node);
        break;
    }
    case PGN_SOFTWARE_ID: {
        if (!g_softwareBuilt) {
            lock.unlock();
            Acknowledge(1, pgn, address, node);
            break;
        }
        std::string t(1, char(g_softwareFields));
        t += g_softwareText;
        lock.unlock();
        ISOSendPGN(6, pgn, address, reinterpret_cast<const std::uint8_t*>(t.data()), std::uint32_t(t.size()), node);
        break;
    }
    case PGN_PROPRIETARY_ID:
        if (r && r->m_proprietaryId[0]) {
            std::uint8_t b[8];
            std::memcpy(b, r->m_proprietaryId, 8);
            lock.unlock();
            ISOSendPGN(6, pgn, address, b, 8, node);
        }
        break;
    case PGN_FD32: {
        lock.unlock();
        // The protocols byte, then the seven reserved bytes of the frame:
        // a single frame always carries eight.
        const std::uint8_t b[8] = {1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        ISOSendPGN(6, pgn, address, b, 8, node);
        break;
    }
    case PGN_CERTIFICATION:
        if (r && r->m_certificationValid) {
            std::uint8_t b[8];
            std::memcpy(b, r->m_certification, 8);
            lock.unlock();
            ISOSendPGN(6, pgn, address, b, 8, node);
        }
        break;
    case PGN_DM1:
    case PGN_DM2: {
        lock.unlock();
        const std::uint8_t b[8] = {0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF};
        ISOSendPGN(6, pgn, address, b, 8, node);
        break;
    }
    case PGN_DM3:
    case PGN_DM11:
        lock.unlock();
        Acknowledge(0, pgn, address, node);
        break;
    case PGN_DM5: {
        lock.unlock();
        const std::uint8_t b[8] = {0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00};
        ISOSendPGN(6, pgn, address, b, 8, node);
        break;
    }
    default:
        break;
    }
}

IdentificationResponder::IdentificationResponder()
    : m_node(ISO_NO_NODE), m_registered(false), m_limited(false), m_proprietaryId{0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
      m_certification{}, m_certificationValid(false)
{
}

IdentificationResponder::~IdentificationResponder()
{
    Unregister();
}

std::uint32_t IdentificationResponder::Register(std::uint8_t nodeHandle, const char* tag, bool limited)
{
    {
        std::lock_guard lock(g_lock);
        m_node = nodeHandle;
        m_limited = limited;
        if (!g_ecuBuilt) {
            BuildEcuText();
            for (auto& r : g_responders)
                r = nullptr;
        }
        if (!limited && tag) {
            for (int i = 0; i < 3 && tag[i]; ++i)
                m_proprietaryId[i] = std::uint8_t(tag[i]);
        }
    }
    for (const auto& a : ANSWERED) {
        if (limited && a.skippedWhenLimited)
            continue;
        if (ISORegisterRequestPGNCallback(a.pgn, IdentificationAnswer, nodeHandle) != 0) {
            DebugPrintf("IDResponder: WARNING - Couldn't register PGN 0x%04x (NodeHandle=%d)\n", unsigned(a.pgn),
                        int(nodeHandle));
            return 81;
        }
    }
    std::lock_guard lock(g_lock);
    if (nodeHandle < 255)
        g_responders[nodeHandle] = this;
    m_registered = true;
    return 0;
}

void IdentificationResponder::Unregister()
{
    m_registered = false;
    if (m_node == ISO_NO_NODE)
        return;
    for (const auto& a : ANSWERED) {
        if (m_limited && a.skippedWhenLimited)
            continue;
        if (ISORegisterRequestPGNCallback(a.pgn, nullptr, m_node) != 0)
            DebugPrintf("IDResponder: WARNING - Couldn't unregister PGN request 0x%04x (NodeHandle=%d)\n",
                        unsigned(a.pgn), int(m_node));
    }
    std::lock_guard lock(g_lock);
    if (m_node < 255 && g_responders[m_node] == this)
        g_responders[m_node] = nullptr;
    m_node = ISO_NO_NODE;
}

void BuildSoftwareIdentification()
{
    std::string t;
    AppendCut(t, SOFTWARE_TEXT_MAX, "RV%02d%02d,,%02d.%02d#", 0, 1, 3, 0);
    static const char* const KINDS[] = {"--", "BB", "BC", "OS", "MS", "CU", "SW", "AP", "EL", "CF"};
    int field = 0, application = 1, data = 1, softwareCount = 0;
    for (std::uint32_t id = 1; id <= 7; ++id) {
        // Only the registered ones: asking for an empty slot is a design error.
        CompRegInfo info{};
        if (!CompRegIsRegistered(id) || CompRegGetComponentInfo(id, &info) != 0 || info.ComponentId == 0)
            continue;
        std::uint32_t kind = info.ComponentType;
        const char* code = kind >= 1 && kind <= 9 ? KINDS[kind] : "--";
        int item = 1;
        int fieldNumber = field;
        if (kind == 6) {
            AppendCut(t, SOFTWARE_TEXT_MAX, "*");
            ++softwareCount;
            item = 1;
            fieldNumber = field;
            ++field;
            application = 1;
        } else if (kind == 7) {
            item = application++;
            data = 1;
        } else if (kind == 8 || kind == 9) {
            item = data++;
        }
        char part[sizeof info.PartNumber + 1] = {};
        std::memcpy(part, info.PartNumber, sizeof info.PartNumber);
        AppendCut(t, SOFTWARE_TEXT_MAX, "%s%02d%02d,%s,%02d.%02d#", code, fieldNumber, item, part,
                  int(info.VersionMajor), int(info.VersionMinor));
    }
    AppendCut(t, SOFTWARE_TEXT_MAX, "*");
    std::lock_guard lock(g_lock);
    g_softwareText = t;
    g_softwareFields = std::uint8_t(softwareCount + 1);
    g_softwareBuilt = true;
}

std::string IdentificationEcuText()
{
    std::lock_guard lock(g_lock);
    return g_ecuText;
}

std::string IdentificationSoftwareText()
{
    std::lock_guard lock(g_lock);
    return g_softwareText;
}

std::uint8_t IdentificationSoftwareFieldCount()
{
    std::lock_guard lock(g_lock);
    return g_softwareFields;
}

void IdentificationResetTexts()
{
    std::lock_guard lock(g_lock);
    g_ecuText.clear();
    g_ecuBuilt = false;
    g_softwareText.clear();
    g_softwareFields = 0;
    g_softwareBuilt = false;
}
