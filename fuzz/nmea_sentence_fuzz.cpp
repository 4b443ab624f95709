// A serial GPS receiver's byte stream of any content through the NMEA
// handler, as the serial port hands it over: the first input byte is the
// size of the port's chunks, the rest the stream. Between chunks time moves
// on a tenth of a second. Checked after every chunk: the record being filled
// and the one last published hold no field called valid that is not a number
// in its range.
//
// Built twice. The checksum-fixing entry point reads the stream as lines and
// sends each as a sentence with its checksum and line end made right, so
// that the search reaches the field decoding instead of stopping at the
// checksum; the raw one (nmea_sentence_raw) sends the bytes as they are, for
// the framing.
#include "GPSDecode/GpsSerialHandler.hpp"
#include "GpsFuzzSupport.hpp"
#include "RS232PortControl/RS232Messages.hpp"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

#ifdef NRV_FUZZ_RAW
std::string Stream(std::string_view input)
{
    return std::string(input);
}
#else
// Every line becomes "$" + what it holds before "*" + "*" + the checksum of
// that + CR LF.
std::string Stream(std::string_view input)
{
    std::string out;
    while (!input.empty()) {
        const std::size_t end = input.find('\n');
        std::string_view line = input.substr(0, end);
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
        line = line.substr(0, line.find('*'));
        if (!line.empty() && line.front() == '$')
            line.remove_prefix(1);
        std::uint8_t sum = 0;
        for (char c : line)
            sum ^= std::uint8_t(c);
        char tail[8];
        std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
        out += '$';
        out += line;
        out += tail;
    }
    return out;
}
#endif

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    gpsfuzz::InputClock* clock = nullptr;
    MemoryPartition* partition = gpsfuzz::Platform(clock);
    if (size == 0)
        return 0;
    const std::size_t chunk = std::size_t(data[0] % MAX_SIZE_OF_RS232PORT_BUFFER) + 1;
    const std::string stream = Stream(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));

    GpsSerialHandler handler(0);
    handler.SetPartition(partition);
    handler.Initialize();
    handler.Reset();
    handler.SetPort(1);
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
        RS232DataMessage m = IPCMakeMessage<RS232DataMessage>(MT_RS232_DATA);
        m.PortNumber = 1;
        m.ByteCount = std::uint16_t(std::min(chunk, stream.size() - at));
        std::copy_n(stream.data() + at, m.ByteCount, m.Data);
        handler.HandleRS232Message(IPCMessage(&m, sizeof m));
        gpsfuzz::CheckRecord(handler.GetWorkingObjectPointer());
        gpsfuzz::CheckRecord(handler.GetLastObject());
        clock->now += 100;
    }
    return 0;
}
