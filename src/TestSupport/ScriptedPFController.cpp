#include "TestSupport/ScriptedPFController.hpp"

#include <cstdio>
#include <cstring>
#include <optional>

#include "CANController/CANFrame.hpp"
#include "ISO11783/ISOName.hpp"

namespace testsupport {

namespace {

constexpr std::uint32_t kProprietaryAPgn = 0xEF00;
constexpr std::uint32_t kBroadcastPgn = 0xFFFF;
constexpr std::uint8_t kQuery[3] = {0x2C, 0x01, 0x01};

std::atomic<ScriptedPFController*> g_current{nullptr};

using Answer8 = std::array<std::uint8_t, 8>;

Answer8 Info(std::uint8_t type, const std::string& text)
{
    Answer8 a{};
    a.fill(0xFF);
    a[0] = 0x2D;
    a[1] = type;
    for (std::size_t i = 0; i < 6 && i < text.size(); ++i)
        a[2 + i] = static_cast<std::uint8_t>(text[i]);
    return a;
}

}  // namespace

bool ScriptedPFController::Start(const CANControllerConfig& bus, const PFControllerConfig& config,
                                 int receiverInstance, std::uint8_t busIndex)
{
    m_config = config;
    {
        std::lock_guard lock(m_lock);
        m_frames.clear();
        m_records.clear();
        m_languageRecords.clear();
        m_current.clear();
    }
    if (!config.storePath.empty()) {
        std::FILE* file = std::fopen(config.storePath.c_str(), "wb");
        if (file == nullptr)
            return false;
        std::fclose(file);
    }
    g_current = this;
    m_started = true;
    bool ok = false;
    if (config.name != 0) {
        ISO_NAME name;
        for (int i = 0; i < 8; ++i)
            name.bytes[i] = static_cast<std::uint8_t>(config.name >> (8 * i));
        ok = m_node.Start(bus, busIndex, config.address, name, receiverInstance);
    } else {
        ok = m_node.Start(bus, busIndex, config.address, 0x3A5, receiverInstance);
    }
    return ok && m_node.stack->RegisterReceivePGN(kProprietaryAPgn, &OnFrame, m_node.node, m_node.Queue()) == 0 &&
           m_node.stack->RegisterReceivePGN(kBroadcastPgn, &OnFrame, m_node.node, m_node.Queue()) == 0;
}

void ScriptedPFController::Stop()
{
    if (!m_started)
        return;
    m_node.Stop();
    g_current = nullptr;
    m_started = false;
}

void ScriptedPFController::OnFrame(const std::uint8_t* data, const CANFrame* frame)
{
    ScriptedPFController* self = g_current.load();
    if (self == nullptr || frame == nullptr || frame->dataLength < 8)
        return;
    std::uint8_t d[8];
    std::memcpy(d, data, 8);
    self->Handle(d, frame->sourceAddress);
}

void ScriptedPFController::Answer(std::uint8_t destination, std::initializer_list<std::uint8_t> bytes)
{
    Answer8 a{};
    a.fill(0xFF);
    std::size_t i = 0;
    for (std::uint8_t b : bytes)
        a[i++] = b;
    m_node.stack->SendPGN(7, kProprietaryAPgn, destination, a.data(), 8, m_node.node);
}

void ScriptedPFController::AnswerQuery(std::uint8_t destination)
{
    const unsigned heard = static_cast<unsigned>(++m_queries);
    if (m_config.maxQueries != 0 && heard > m_config.maxQueries)
        return;
    if (m_config.bootMode) {
        Answer(destination, {0x19, 0x07});
        return;
    }
    std::vector<Answer8> answers;
    answers.push_back(Info(7, "PFCTRL"));
    answers.push_back(Info(9, m_config.applicationVersion));
    answers.push_back(Info(10, m_config.bootVersion));
    answers.push_back(Info(15, m_config.partNumber));
    Answer8 kind{};
    kind.fill(0xFF);
    kind[0] = 0x2D;
    kind[1] = 13;
    kind[2] = static_cast<std::uint8_t>(m_config.kind);
    kind[3] = static_cast<std::uint8_t>(m_config.kind >> 8);
    answers.push_back(kind);
    const std::size_t count = m_config.languages.size();
    for (std::size_t n = 0; n < count; ++n) {
        Answer8 entry{};
        entry.fill(0xFF);
        entry[0] = 0x2D;
        entry[1] = 14;
        entry[2] = static_cast<std::uint8_t>(n + 1);
        entry[3] = static_cast<std::uint8_t>(count);
        entry[4] = static_cast<std::uint8_t>(m_config.languages[n].first >> 8);
        entry[5] = static_cast<std::uint8_t>(m_config.languages[n].first);
        answers.push_back(entry);
        Answer8 version = Info(20, "");
        version[2] = static_cast<std::uint8_t>(n + 1);
        for (std::size_t i = 0; i < 5 && i < m_config.languages[n].second.size(); ++i)
            version[3 + i] = static_cast<std::uint8_t>(m_config.languages[n].second[i]);
        answers.push_back(version);
    }
    for (const Answer8& a : answers)
        m_node.stack->SendPGN(7, kProprietaryAPgn, destination, a.data(), 8, m_node.node);
}

void ScriptedPFController::StoreRecord(const std::string& record)
{
    if (m_config.storePath.empty())
        return;
    if (std::FILE* file = std::fopen(m_config.storePath.c_str(), "ab")) {
        std::fwrite(record.data(), 1, record.size(), file);
        std::fclose(file);
    }
}

void ScriptedPFController::Handle(const std::uint8_t (&d)[8], std::uint8_t source)
{
    if (std::memcmp(d, kQuery, sizeof kQuery) == 0) {
        AnswerQuery(source);
        return;
    }
    std::optional<std::string> program;
    std::optional<std::string> language;
    bool languageEndGood = false;
    {
        std::lock_guard lock(m_lock);
        Answer8 copy;
        std::memcpy(copy.data(), d, 8);
        m_frames.push_back(copy);
        const bool data = d[0] == 0x19 || (d[0] == 'P' && d[1] == 0x03);
        if (data) {
            for (std::size_t i = d[0] == 0x19 ? 1 : 2; i < 8 && d[i] != 0; ++i)
                m_current.push_back(static_cast<char>(d[i]));
            if (m_current.size() >= 2 && m_current.compare(m_current.size() - 2, 2, "\r\n") == 0) {
                if (d[0] == 0x19) {
                    m_records.push_back(m_current);
                    program = m_current;
                } else {
                    m_languageRecords.push_back(m_current);
                    for (char c : m_current)
                        m_languageSum += static_cast<unsigned char>(c);
                    language = m_current;
                }
                m_current.clear();
            }
        } else if (d[0] == 'P' && d[1] == 0x01) {
            m_languageSum = 0;
            m_current.clear();
        } else if (d[0] == 'P' && d[1] == 0x05) {
            const std::uint32_t sum = d[2] | (d[3] << 8) | (d[4] << 16) | (std::uint32_t(d[5]) << 24);
            languageEndGood = sum == m_languageSum;
        } else if (d[0] == 0x29 && std::memcmp(d + 1, "SIZ", 3) == 0) {
            m_size = d[4] | (d[5] << 8) | (d[6] << 16) | (std::uint32_t(d[7]) << 24);
        }
    }
    if (program)
        StoreRecord(*program);
    if (m_config.silent)
        return;
    if (d[0] == 0x29 && (std::memcmp(d + 1, "PROG", 4) == 0 || std::memcmp(d + 1, "ERAS", 4) == 0)) {
        Answer(source, {0x19, 0x00});
    } else if (program) {
        const bool fail = m_config.failAt != 0 && Records().size() == m_config.failAt;
        if (fail)
            Answer(source, {0x19, m_config.failD1, m_config.failD2, 0x00});
        else
            Answer(source, {0x19, 0x00, 0x00});
    } else if (d[0] == 'P' && d[1] == 0x01) {
        Answer(source, {0x50, 0x02, 0x00, 0x00});
    } else if (language) {
        Answer(source, {0x50, 0x02, 0x00, 0x00});
    } else if (d[0] == 'P' && d[1] == 0x05) {
        Answer(source, {0x50, languageEndGood ? std::uint8_t(2) : std::uint8_t(4), 0x01, 0x00});
    } else if (d[0] == 'P' && d[1] == 0x07) {
        Answer(source, {0x50, 0x06, 0x00, 0x00});
    }
}

std::vector<std::array<std::uint8_t, 8>> ScriptedPFController::Frames() const
{
    std::lock_guard lock(m_lock);
    return m_frames;
}

std::vector<std::string> ScriptedPFController::Records() const
{
    std::lock_guard lock(m_lock);
    return m_records;
}

std::vector<std::string> ScriptedPFController::LanguageRecords() const
{
    std::lock_guard lock(m_lock);
    return m_languageRecords;
}

bool ScriptedPFController::SawStart() const
{
    std::lock_guard lock(m_lock);
    for (const auto& f : m_frames)
        if (f[0] == 0x29 && std::memcmp(f.data() + 1, "PROG", 4) == 0)
            return true;
    return false;
}

}  // namespace testsupport
