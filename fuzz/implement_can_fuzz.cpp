// Frames from the sprayer (0xE1) and spreader (0xC3) controllers and from
// the harvest monitors of a combine (211, or the combine's other ECUs) and a
// forage harvester (176, in any of the parameter groups it reads), of any
// length and content, into a sprayer, a spreader, a combine and a forage
// harvester that their simulated controllers have configured first, with the
// clock stepped and section commands handed over between them. Each step is
// an action byte (frame from 0xE1, frame from 0xC3, clock step, section
// command, frame to the combine, frame to the forage harvester), a length or
// amount byte and eight data bytes. Checked: no assertion, a spreader keeps
// at most two meters and a sprayer at most 64 sections, every section lies
// inside the implement's width, and widths stay finite; a harvest monitor
// keeps at most five meters, its cut width and reductions finite and not
// negative, its ring index inside its latency and the 20-entry ring. The
// frames carry no checksum of their own: one entry point.
#include "CAN_Implements/CAN_Combine.hpp"
#include "CAN_Implements/CAN_SPFH.hpp"
#include "CAN_Implements/CAN_Spreader.hpp"
#include "CatalogueFuzzSupport.hpp"
#include "FuzzSupport.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TestSupport/ImplementPeers/ImplementPeerPipe.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerClock.hpp"
#include "TimerService/TimerService.hpp"

#include <cmath>
#include <cstring>
#include <memory>

namespace {

using testsupport::HarvestMonitorPeer;
using testsupport::ImplementPeer;
using testsupport::ImplementPeerPipe;

// The families of one run, in the order frames reach them.
struct Families {
    std::unique_ptr<CAN_Sprayer> sprayer = std::make_unique<CAN_Sprayer>();
    std::unique_ptr<CAN_Spreader> spreader = std::make_unique<CAN_Spreader>();
    std::unique_ptr<CAN_Combine> combine = std::make_unique<CAN_Combine>();
    std::unique_ptr<CAN_SPFH> forage = std::make_unique<CAN_SPFH>();

    std::array<ImplementBase*, 4> All() const { return {sprayer.get(), spreader.get(), combine.get(), forage.get()}; }
};

// The combine's other ECUs whose frames it reads.
constexpr std::uint8_t kCombineSources[] = {211, 246, 23, 234, 49, 243};
constexpr std::uint32_t kForagePgns[] = {0xEF00, CAN_SPFH::PGN_LOAD_COUNTER, CAN_SPFH::PGN_FUEL_ECONOMY,
                                         CAN_SPFH::PGN_CUTTING_LENGTH};

struct Setting {
    SteppedClock clock{10000};
    std::uint32_t queue = 0;
};

Setting& TheSetting()
{
    static Setting* made = [] {
        fuzzsupport::Prepare();
        fuzzsupport::LoadShippedCatalogues();
        auto* s = new Setting;
        TimerServiceSetClock(&s->clock);
        TimerServiceInit();
        s->queue = MsgQCreate(256, 64);
        ImplementModelSetTaskQueue(s->queue);
        return s;
    }();
    return *made;
}

void Deliver(const Families& families, const ImplementCANMessage& record)
{
    for (ImplementBase* family : families.All()) {
        CAN_MessageBase frame(record);
        family->HandleCANMessage(&frame);
    }
}

// The clock on, each family's expired timer handed to it as the task would.
void Step(Setting& setting, const Families& families, std::uint32_t ms)
{
    setting.clock.Advance(ms);
    std::uint8_t message[64];
    for (int n; (n = MsgQReceive(setting.queue, message, sizeof message, 0)) > 0;) {
        std::uint32_t id = 0;
        std::memcpy(&id, message + 20, 4);
        for (ImplementBase* family : families.All())
            family->OnTimer(id);
    }
}

void CheckHarvest(const CAN_HarvestMonitorMachine& machine, const DelayedAreaRing& ring)
{
    if (machine.GetMeterList().size() > 5)
        fuzzsupport::Fail("a harvest monitor with more than five meters");
    for (const double mm : {machine.GetCutWidthMm(), machine.GetLeftReductionMm(), machine.GetRightReductionMm()})
        if (!std::isfinite(mm) || mm < 0.0)
            fuzzsupport::Fail("a harvest width that is negative or not a number");
    if (ring.GetLatency() > DelayedAreaRing::MAX_LATENCY ||
        (ring.GetLatency() != 0 && ring.GetIndex() >= ring.GetLatency()) || ring.GetIndex() >= DelayedAreaRing::MAX_LATENCY)
        fuzzsupport::Fail("the delayed-area ring beyond its latency");
    if (!machine.TotalsList.empty() && machine.TotalsList.size() != machine.TotalsTable.size())
        fuzzsupport::Fail("totals that are not the machine's table");
}

void Check(const CAN_Sprayer& family, std::size_t meters, std::size_t sections)
{
    if (family.GetMeterList().size() > meters)
        fuzzsupport::Fail("more meters than the family holds");
    const double width = family.ImplementWidth.GetSourceValue();
    if (!std::isfinite(width))
        fuzzsupport::Fail("an implement width that is not a number");
    for (const auto& meter : family.GetMeterList()) {
        if (meter->Sections.size() > sections)
            fuzzsupport::Fail("more sections than the family holds");
        for (const auto& section : meter->Sections) {
            const double half = section->Width.GetSourceValue() / 2.0;
            const double centre = section->Offsets.LateralOffset.GetSourceValue();
            if (!std::isfinite(centre) || std::fabs(centre) + half > width / 2.0 + 1e-6)
                fuzzsupport::Fail("a section outside the implement");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Setting& setting = TheSetting();
    ImplementPeerPipe pipe;
    Families families;
    auto& sprayer = families.sprayer;
    auto& spreader = families.spreader;
    const auto deliver = [&](const ImplementCANMessage& record) { Deliver(families, record); };
    pipe.Add({.family = ImplementPeer::Family::Sprayer});
    pipe.Add({.family = ImplementPeer::Family::Spreader, .widthMm = 12000});
    pipe.AddHarvestMonitor({});
    HarvestMonitorPeer::Options forage;
    forage.family = HarvestMonitorPeer::Family::ForageHarvester;
    pipe.AddHarvestMonitor(forage);
    for (ImplementBase* family : families.All())
        family->RestartConfiguration();
    pipe.Pump(deliver);
    if (!sprayer->Configured || !spreader->Configured || !families.combine->Configured ||
        families.forage->ConfigStep != CAN_HarvestMonitorMachine::STEP_RUNNING)
        fuzzsupport::Fail("the simulated controllers did not configure their families");

    for (std::size_t at = 0; at + 2 <= size; at += 10) {
        const std::uint8_t action = data[at] % 6;
        const std::uint8_t amount = data[at + 1];
        std::uint8_t bytes[8] = {};
        std::memcpy(bytes, data + at + 2, std::min<std::size_t>(8, size - at - 2));
        if (action <= 1) {
            testsupport::PeerFrame frame;
            frame.source = action == 0 ? ImplementPeer::SPRAYER_ADDRESS : ImplementPeer::SPREADER_ADDRESS;
            frame.destination = ImplementPeer::DISPLAY_ADDRESS;
            frame.length = amount % 9;
            std::memcpy(frame.data.data(), bytes, 8);
            deliver(ImplementPeerPipe::AsReceived(frame));
        } else if (action == 2) {
            Step(setting, families, amount * 50u);
        } else if (action >= 4) {
            testsupport::PeerFrame frame;
            // The high nibble picks the source (combine) or the parameter
            // group (forage harvester), the low one the length.
            const std::size_t pick = amount >> 4;
            frame.source = action == 4 ? kCombineSources[pick % std::size(kCombineSources)]
                                       : HarvestMonitorPeer::FORAGE_ADDRESS;
            frame.pgn = action == 4 ? 0xEF00 : kForagePgns[pick % std::size(kForagePgns)];
            frame.destination = frame.pgn >= 0xF000 ? 0xFF : ImplementPeer::DISPLAY_ADDRESS;
            frame.length = (amount & 0x0F) % 9;
            std::memcpy(frame.data.data(), bytes, 8);
            deliver(ImplementPeerPipe::AsReceived(frame));
        } else {
            // A section command for a meter the families have (or not).
            std::uint8_t record[76] = {};
            CAN_Sprayer& family = amount & 1 ? static_cast<CAN_Sprayer&>(*spreader) : *sprayer;
            std::uint32_t meterId = bytes[0];
            if (!family.GetMeterList().empty() && bytes[0] < 0x80)
                meterId = family.GetMeterList()[bytes[0] % family.GetMeterList().size()]->MeterId;
            std::memcpy(record + 4, &meterId, 4);
            record[8] = bytes[1] % 67;
            record[9] = bytes[2] & 1;
            for (std::size_t s = 0; s < 66; ++s)
                record[10 + s] = bytes[3 + s % 5] >> (s % 8) & 1;
            family.HandleSectionCommand(record);
        }
        pipe.Pump(deliver);
        Check(*sprayer, 1, CAN_Sprayer::MAX_SECTIONS);
        Check(*spreader, CAN_Spreader::MAX_SPREADER_METERS, 1);
        CheckHarvest(*families.combine, families.combine->AreaRing);
        CheckHarvest(*families.forage, families.forage->AreaRing);
    }
    for (ImplementBase* family : families.All())
        family->StopTimer();
    // Expiries still queued belong to these two only.
    std::uint8_t message[64];
    while (MsgQReceive(setting.queue, message, sizeof message, 0) > 0) {
    }
    return 0;
}
