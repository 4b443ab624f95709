#include "TestSupport/ImplementPeers/SerialPeers.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace testsupport {

namespace {

using Bytes = SerialPeer::Bytes;

std::string Printable(const Bytes& bytes, bool text)
{
    std::string out;
    char hex[8];
    for (std::uint8_t b : bytes) {
        if (text && b == '\r')
            out += "\\r";
        else if (text && b == '\n')
            out += "\\n";
        else if (text && b >= 0x20 && b < 0x7F)
            out += static_cast<char>(b);
        else {
            std::snprintf(hex, sizeof(hex), text ? "\\x%02X" : "%02X ", b);
            out += hex;
        }
    }
    if (!text && !out.empty())
        out.pop_back();
    return out;
}

std::string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

// "$"-sentences ended by a carriage return: the sentence consoles, their
// maker's controller and the crop sensor. The console keeps its own target
// with one decimal (its rate scale 10): "$R,RC,n" sets n / 10. Its actual
// rate is what the product flows at, 12.5, whatever the target.
class SentenceDevice : public SerialPeer {
public:
    SentenceDevice(const Options& options, Sender sender) : SerialPeer(options, std::move(sender)) {}

protected:
    void OnByte(std::uint8_t byte) override
    {
        if (byte == '$')
            m_line.clear();
        if (m_line.size() < 256)
            m_line.push_back(byte);
        if (byte != '\n')
            return;
        Heard(m_line, true);
        const std::string line(m_line.begin(), m_line.end());
        m_line.clear();
        OnSentence(line);
    }
    virtual void OnSentence(const std::string& line) = 0;

    void SendBad() override
    {
        Send("$R122,C1,3,8,2400000000,240\r");                      // a field too long
        Send("$R122,C1,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16\r");  // seventeen fields
        Send("R122,C1,3,8,240,240,240\r");                          // no "$"
    }

    Bytes m_line;
};

class Console : public SentenceDevice {
public:
    Console(const Options& options, Sender sender) : SentenceDevice(options, std::move(sender))
    {
        m_maker = options.type == 28;
    }

protected:
    void OnSentence(const std::string& line) override
    {
        if (line.rfind("$R,RC,", 0) == 0)
            m_target = std::strtoul(line.c_str() + 6, nullptr, 10) / 10.0;
        else if (line.rfind("$R,CR", 0) == 0)
            SendState();
    }
    void OnPeriod() override { SendState(); }

    void SendState()
    {
        if (BadBytes())
            SendBad();
        if (m_maker) {
            // Mode 0: five sections from four width fields, product bit 5.
            Send(std::string("$R207,C1,9,`,1,100,60,100,80\r"));
            Send("$R207,C3,0,0,0,0,0,0" + Format(",%.1f\r", m_target));
            Send(Format("$R207,AR,0,%.1f\r", kActual));
        } else {
            // Sections 1 and 2 on, products 1 and 2 on, three of 240 in.
            Send(std::string("$R122,C1,3,8,240,240,240\r"));
            Send(Format("$R122,C3,0,%.1f,0\r", m_target));
            Send(Format("$R122,AR,%.1f\r", kActual));
        }
    }

    static constexpr double kActual = 12.5;
    bool m_maker = false;
    double m_target = kActual;
};

class CropSensor : public SentenceDevice {
public:
    using SentenceDevice::SentenceDevice;

protected:
    void OnSentence(const std::string&) override {}
    void OnPeriod() override
    {
        if (BadBytes())
            Send(std::string("$R,RC,12345678901\r"));
        Send(std::string("$R,RC,125\r"));
    }
};

// One state byte a second, and at once after each command of its channel.
class StepDrive : public SerialPeer {
public:
    StepDrive(const Options& options, Sender sender) : SerialPeer(options, std::move(sender)) { SetText(false); }

protected:
    void OnByte(std::uint8_t byte) override
    {
        if (((byte >> 7) + 1) != GetOptions().channel)
            return;
        Heard({byte}, false);
        m_index = byte & 0x1F;
        SendState();
    }
    void OnPeriod() override { SendState(); }
    void SendState()
    {
        if (BadBytes())
            Send(Bytes{static_cast<std::uint8_t>(GetOptions().channel == 2 ? 0x4E : 0xCE)});  // the other channel
        Send(Bytes{static_cast<std::uint8_t>((GetOptions().channel - 1) * 128 + 0x40 + m_index)});
    }

    std::uint8_t m_index = 16;
};

std::string Checked(const std::string& body)
{
    std::uint8_t sum = 0;
    for (char c : body)
        sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(c));
    return body + static_cast<char>(static_cast<std::uint8_t>(0x55 - sum)) + "\r\n";
}

// Quiet until set up, then a data sentence every second: 28.5 (hundreds of
// seeds on the 2500SE), 3 rows of 30 in.
class SeedMonitor : public SerialPeer {
public:
    SeedMonitor(const Options& options, Sender sender) : SerialPeer(options, std::move(sender)) {}

protected:
    void OnByte(std::uint8_t byte) override
    {
        if (byte == '$')
            m_line.clear();
        m_line.push_back(byte);
        if (byte != '\n')
            return;
        Heard(m_line, true);
        if (m_line.size() > 4 && std::memcmp(m_line.data(), "$DJS", 4) == 0) {
            m_setUp = true;
            Send(Checked("$DJR,1,"));
        }
        m_line.clear();
    }
    void OnPeriod() override
    {
        if (!m_setUp)
            return;
        if (BadBytes()) {
            std::string wrong = Checked("$DJD,1,99,3,999");
            wrong[wrong.size() - 3] ^= 1;
            Send(wrong);
        }
        Send(Checked("$DJD,1,28.5,3,90"));
    }

    Bytes m_line;
    bool m_setUp = false;
};

std::uint8_t Xor(const std::string& s)
{
    std::uint8_t x = 0;
    for (char c : s)
        x ^= static_cast<std::uint8_t>(c);
    return x == 0 || x == 0x7B || x == 0x7D ? 0x55 : x;
}

// Answers each request with its reply: rate 150, working, 24 m.
class Bogballe : public SerialPeer {
public:
    Bogballe(const Options& options, Sender sender) : SerialPeer(options, std::move(sender)) {}

protected:
    void OnByte(std::uint8_t byte) override
    {
        if (byte == '{')
            m_frame.clear();
        m_frame.push_back(byte);
        if (byte != '}' || m_frame.size() < 5)
            return;
        Heard(m_frame, true);
        const std::string command(m_frame.begin() + 1, m_frame.begin() + 3);
        m_frame.clear();
        if (BadBytes())
            Reply("WA999", true);
        if (command == "RA")
            Reply("WA150");
        else if (command == "RS")
            Reply("WP001");
        else if (command == "RB")
            Reply("WB240");
        else if (command == "SD")
            Send(Bytes{'{', 'A', 'D', '}'});
    }
    void Reply(const std::string& body, bool wrong = false)
    {
        std::string frame = "{" + body;
        frame += static_cast<char>(Xor(body) ^ (wrong ? 1 : 0));
        frame += "}";
        Send(frame);
    }

    Bytes m_frame;
};

Bytes AmatronFrame(Bytes payload)
{
    std::uint8_t sum = 0;
    for (std::uint8_t b : payload)
        sum = static_cast<std::uint8_t>(sum + b);
    payload.push_back(static_cast<std::uint8_t>(0x100 - sum));
    Bytes frame{0x02};
    for (std::uint8_t b : payload) {
        if (b == 0x02 || b == 0x04 || b == 0x10)
            frame.push_back(0x10);
        frame.push_back(b);
    }
    frame.push_back(0x04);
    return frame;
}

Bytes FloatReply(std::uint8_t kind, float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return AmatronFrame({kind, 0x01, 0x07, 0, 0, 0, static_cast<std::uint8_t>(bits),
                         static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits >> 16),
                         static_cast<std::uint8_t>(bits >> 24)});
}

// Answers the start-up request, the actual rate (150) and the width (24 m).
class Amatron : public SerialPeer {
public:
    Amatron(const Options& options, Sender sender) : SerialPeer(options, std::move(sender)) { SetText(false); }

protected:
    void OnByte(std::uint8_t byte) override
    {
        const bool escaped = m_escaped;
        m_escaped = !escaped && byte == 0x10;
        if (!escaped && byte == 0x02) {
            m_payload.clear();
            m_in = true;
            return;
        }
        if (!m_in || m_escaped)
            return;
        if (!escaped && byte == 0x04) {
            m_in = false;
            Heard(m_payload, false);
            OnPayload();
            return;
        }
        m_payload.push_back(byte);
    }
    void OnPayload()
    {
        if (m_payload.size() < 3)
            return;
        if (BadBytes()) {
            Bytes broken = FloatReply(0x20, 999.0F);
            broken.insert(broken.begin() + 2, {0x10, 0x41});
            Send(broken);
        }
        const std::uint16_t code = static_cast<std::uint16_t>(m_payload[0] | (m_payload[1] << 8));
        if (code == 0x0301)
            Send(AmatronFrame({0x00, 0x03, 0x02, 1, 2}));
        else if (code == 0x0220)
            Send(FloatReply(0x20, 150.0F));
        else if (code == 0x0240)
            Send(FloatReply(0x40, 24.0F));
    }

    Bytes m_payload;
    bool m_in = false;
    bool m_escaped = false;
};

// Each reply after a 0x00, found by its pattern; a set rate is acknowledged
// by a single 0x00.
class LHTech : public SerialPeer {
public:
    LHTech(const Options& options, Sender sender) : SerialPeer(options, std::move(sender)) { SetText(false); }

protected:
    void OnByte(std::uint8_t byte) override
    {
        m_frame.push_back(byte);
        if (m_frame.size() < 3 || m_frame.size() < m_frame[2] + 4u)
            return;
        Heard(m_frame, false);
        const std::uint8_t command = m_frame[0];
        m_frame.clear();
        if (BadBytes())
            Reply({0x01, 0x1F, 0x04, 0, 0, 0, 1}, true);
        switch (command) {
        case 0x5C:
            Reply({0x00, 0x5C, 0x02, 0x01, 0x00});
            break;
        case 0x1F:
            Reply({0x01, 0x1F, 0x04, 0x00, 0x02, 0x49, 0xF0});  // 150.0
            break;
        case 0x21:
            Reply({0x01, 0x21, 0x01, 0x01});
            break;
        case 0x1E:
            Reply({0x01, 0x1E, 0x02, 0x09, 0x60});  // 2400 cm
            break;
        case 0xD2:
            Send(Bytes{0x00});
            break;
        default:
            break;
        }
    }
    void Reply(Bytes body, bool wrong = false)
    {
        std::uint8_t sum = 0;
        for (std::uint8_t b : body)
            sum = static_cast<std::uint8_t>(sum + b);
        body.push_back(static_cast<std::uint8_t>(sum ^ (wrong ? 1 : 0)));
        body.insert(body.begin(), 0x00);
        Send(body);
    }

    Bytes m_frame;
};

// A line "switch,level,rate" every second; the first opened by a line feed.
class DosingUnit : public SerialPeer {
public:
    DosingUnit(const Options& options, Sender sender) : SerialPeer(options, std::move(sender)) {}

protected:
    void OnByte(std::uint8_t byte) override
    {
        m_line.push_back(byte);
        if (byte != '\n')
            return;
        Heard(m_line, true);
        m_line.clear();
    }
    void OnPeriod() override
    {
        std::string text = m_opened ? "" : "\n";
        m_opened = true;
        if (BadBytes())
            text += "1,x5,34\r\n";
        Send(text + "1,12,345\r\n");
    }

    Bytes m_line;
    bool m_opened = false;
};

}  // namespace

bool SerialPeer::IsKnownType(std::uint32_t type) { return type >= 18 && type <= 28; }

std::unique_ptr<SerialPeer> SerialPeer::Make(const Options& options, Sender sender)
{
    switch (options.type) {
    case 18:
    case 28:
        return std::unique_ptr<SerialPeer>(new Console(options, std::move(sender)));
    case 25:
        return std::unique_ptr<SerialPeer>(new CropSensor(options, std::move(sender)));
    case 19:
    case 23:
        return std::unique_ptr<SerialPeer>(new StepDrive(options, std::move(sender)));
    case 20:
    case 22:
        return std::unique_ptr<SerialPeer>(new SeedMonitor(options, std::move(sender)));
    case 21:
        return std::unique_ptr<SerialPeer>(new LHTech(options, std::move(sender)));
    case 24:
        return std::unique_ptr<SerialPeer>(new Amatron(options, std::move(sender)));
    case 26:
        return std::unique_ptr<SerialPeer>(new Bogballe(options, std::move(sender)));
    case 27:
        return std::unique_ptr<SerialPeer>(new DosingUnit(options, std::move(sender)));
    default:
        return nullptr;
    }
}

bool SerialPeer::IsSilent() const { return m_options.silentAfterMs != 0 && m_now >= m_options.silentAfterMs; }

void SerialPeer::Receive(const Bytes& bytes)
{
    if (IsSilent())
        return;
    for (std::uint8_t b : bytes)
        OnByte(b);
}

void SerialPeer::Tick(std::uint32_t ms)
{
    m_now += ms;
    if (IsSilent() || m_now - m_lastPeriod < m_options.periodMs)
        return;
    m_lastPeriod = m_now;
    OnPeriod();
}

void SerialPeer::Send(const Bytes& bytes)
{
    if (IsSilent() || !m_sender)
        return;
    m_said.push_back(Printable(bytes, m_text));
    m_sender(bytes);
}

void SerialPeer::Heard(const Bytes& message, bool text) { m_heard.push_back(Printable(message, text)); }

}  // namespace testsupport
