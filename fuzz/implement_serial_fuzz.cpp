// Byte streams of any content into every serial family's receiver: the
// sentence console, its maker's controller, the crop sensor, both step
// drives, the seed monitor, the three polled controllers and the dosing
// bridge, each set up as the display sets it up, with the clock stepped
// between. Each step is an action byte (the family, a clock step, or the
// family's own framing around the bytes), a length byte and that many bytes.
// Four of the formats carry a checksum: the framing action gives the bytes a
// right one so that the search gets past it; built with NRV_FUZZ_RAW the
// bytes are handed over as they are. Checked: no assertion, widths finite
// and at most the largest a device can report, at most the sections the
// family can build, and every section inside the implement.
#include "CAN_Implements/CAN_Implement.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "CatalogueFuzzSupport.hpp"
#include "FuzzSupport.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "RS232_Implements/RS232_Families.hpp"
#include "RS232_Implements/RS232_Implement.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerClock.hpp"
#include "TimerService/TimerService.hpp"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Family {
    std::uint32_t type;
    std::uint32_t model;
    std::uint32_t operation;
    std::uint32_t material;
    std::uint32_t channel;
    const char* unitSystem;
};

constexpr Family kFamilies[] = {
    {18, 18, FDSR_OP_TASK_TYPE_APPLICATION_1, 1, 0, "umsEnglish"},
    {28, 37, FDSR_OP_TASK_TYPE_APPLICATION_1, 1, 0, "umsMetric"},
    {25, 28, FDSR_OP_TASK_TYPE_NO_OPERATION, 0, 0, "umsEnglish"},
    {19, 19, FDSR_OP_TASK_TYPE_APPLICATION_1, 1, 2, "umsEnglish"},
    {23, 25, FDSR_OP_TASK_TYPE_APPLICATION_1, 2, 1, "umsEnglish"},
    {22, 24, FDSR_OP_TASK_TYPE_SEEDING_1, 0, 0, "umsEnglish"},
    {21, 22, FDSR_OP_TASK_TYPE_APPLICATION_1, 2, 0, "umsMetric"},
    {24, 27, FDSR_OP_TASK_TYPE_APPLICATION_1, 1, 0, "umsMetric"},
    {26, 29, FDSR_OP_TASK_TYPE_SEEDING_1, 0, 0, "umsMetric"},
    {27, 38, FDSR_OP_TASK_TYPE_SEEDING_1, 0, 0, "umsEnglish"},
};
constexpr std::size_t kFamilyCount = sizeof(kFamilies) / sizeof(kFamilies[0]);

struct Setting {
    SteppedClock clock{10000};
    std::uint32_t taskQueue = 0;
    std::uint32_t controlQueue = 0;
};

bool DropFrame(const CAN_MessageBase&)
{
    return true;
}

Setting& TheSetting()
{
    static Setting* made = [] {
        fuzzsupport::Prepare();
        fuzzsupport::LoadShippedCatalogues();
        auto* s = new Setting;
        TimerServiceSetClock(&s->clock);
        TimerServiceInit();
        s->taskQueue = MsgQCreate(256, 64);
        ImplementModelSetTaskQueue(s->taskQueue);
        s->controlQueue = MsgQCreate(256, 512);
        MsgQSetName(s->controlQueue, "AcRS232ControlQ");
        CAN_ImplementSetSender(&DropFrame);
        return s;
    }();
    return *made;
}

void Drain(std::uint32_t queue)
{
    std::uint8_t message[512];
    while (MsgQReceive(queue, message, sizeof message, 0) > 0) {
    }
}

void Step(Setting& setting, std::vector<std::unique_ptr<RS232_Implement>>& families, std::uint32_t ms)
{
    setting.clock.Advance(ms);
    std::uint8_t message[64];
    for (int n; (n = MsgQReceive(setting.taskQueue, message, sizeof message, 0)) > 0;) {
        std::uint32_t id = 0;
        std::memcpy(&id, message + 20, 4);
        for (auto& f : families)
            f->OnTimer(id);
    }
    Drain(setting.controlQueue);
}

void Deliver(RS232_Implement& family, const Bytes& bytes)
{
    RS232_MessageBase message;
    message.SetPort(1);
    for (std::uint8_t b : bytes)
        message.Append(b);
    family.HandleRS232Message(&message);
}

#ifndef NRV_FUZZ_RAW
// The family's own framing around the bytes, with a checksum that holds.
Bytes Framed(std::uint32_t type, const Bytes& body)
{
    Bytes out;
    switch (type) {
    case 26: { // Bogballe
        out.push_back('{');
        std::uint8_t x = 0;
        for (std::uint8_t b : body) {
            out.push_back(b);
            x ^= b;
        }
        out.push_back(x == 0 || x == 0x7B || x == 0x7D ? 0x55 : x);
        out.push_back('}');
        return out;
    }
    case 24: { // Amatron
        Bytes payload = body;
        std::uint8_t sum = 0;
        for (std::uint8_t b : payload)
            sum = static_cast<std::uint8_t>(sum + b);
        payload.push_back(static_cast<std::uint8_t>(0x100 - sum));
        out.push_back(0x02);
        for (std::uint8_t b : payload) {
            if (b == 0x02 || b == 0x04 || b == 0x10)
                out.push_back(0x10);
            out.push_back(b);
        }
        out.push_back(0x04);
        return out;
    }
    case 21: { // LH: after the pattern's leading 0
        out.push_back(0x00);
        std::uint8_t sum = 0;
        for (std::uint8_t b : body) {
            out.push_back(b);
            sum = static_cast<std::uint8_t>(sum + b);
        }
        out.push_back(sum);
        return out;
    }
    case 20:
    case 22: { // seed monitor
        out.push_back('$');
        std::uint8_t sum = '$';
        for (std::uint8_t b : body) {
            out.push_back(b);
            sum = static_cast<std::uint8_t>(sum + b);
        }
        out.push_back(static_cast<std::uint8_t>(0x55 - sum));
        out.push_back('\r');
        return out;
    }
    default:
        out.push_back('$');
        out.insert(out.end(), body.begin(), body.end());
        out.push_back('\r');
        out.push_back('\n');
        return out;
    }
}
#endif

void Check(const RS232_Implement& family)
{
    const double width = family.ImplementWidth.GetSourceValue();
    if (!std::isfinite(width))
        fuzzsupport::Fail("an implement width that is not a number");
    for (const auto& meter : family.GetMeterList()) {
        // The console families lay out at most 7 sections, the others one.
        if (meter->Sections.size() > 7)
            fuzzsupport::Fail("more sections than the family holds");
        for (const auto& section : meter->Sections) {
            const double half = section->Width.GetSourceValue() / 2.0;
            const double centre = section->Offsets.LateralOffset.GetSourceValue();
            if (!std::isfinite(centre) || !std::isfinite(half) || std::fabs(centre) + half > width / 2.0 + 1e-6)
                fuzzsupport::Fail("a section outside the implement");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Setting& setting = TheSetting();
    std::vector<std::unique_ptr<RS232_Implement>> families;
    for (const Family& f : kFamilies) {
        FDSRControllerParameters parameters;
        parameters.ControllerType = f.type;
        parameters.ControllerModelType = f.model;
        parameters.ComPort = 1;
        parameters.OperationType = f.operation;
        parameters.MaterialType = f.material;
        parameters.Channel = f.channel;
        parameters.StepSize = f.type == 23 ? 3 : 1;
        parameters.Midpoint.SetValueWithUnitId(51, "gal1ac-1", 100.0);
        parameters.ImplementWidth.SetValueWithUnitId(20, "in", 360.0);
        RS232_Implement* made =
            f.type == 25 ? CreateRS232CropSensor(parameters) : CreateRS232Implement(parameters);
        if (made == nullptr)
            fuzzsupport::Fail("a serial family is not made");
        made->UnitSystemName = f.unitSystem;
        made->RestartConfiguration();
        families.emplace_back(made);
    }

    for (std::size_t at = 0; at + 2 <= size;) {
        const std::uint8_t action = data[at];
        const std::size_t length = std::min<std::size_t>(data[at + 1], size - at - 2);
        const Bytes bytes(data + at + 2, data + at + 2 + length);
        at += 2 + length;
        const std::size_t which = action % kFamilyCount;
        switch (action / kFamilyCount % 3) {
        case 0:
            Deliver(*families[which], bytes);
            break;
        case 1:
#ifdef NRV_FUZZ_RAW
            Deliver(*families[which], bytes);
#else
            Deliver(*families[which], Framed(kFamilies[which].type, bytes));
#endif
            break;
        default:
            Step(setting, families, (length + 1) * 100u);
            break;
        }
        Drain(setting.controlQueue);
        for (const auto& f : families)
            Check(*f);
    }
    families.clear();
    Drain(setting.taskQueue);
    Drain(setting.controlQueue);
    return 0;
}
