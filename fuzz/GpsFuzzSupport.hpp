#pragma once

// What the GPS receiver entry points share: the platform a receiver handler
// runs on (message queues, a shared data region for its records, a clock
// the input moves) and the check every record the handler holds must pass.
#include "DebugHistory/DebugHistory.hpp"
#include "FuzzSupport.hpp"
#include "GPSDataObject/GPSDataObjectReader.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/SharedDataRegion.hpp"
#include "TimerService/TimerClock.hpp"

#include <cmath>
#include <cstdint>

namespace gpsfuzz {

class InputClock final : public TimerClock {
public:
    std::uint32_t NowMs() override { return now; }
    bool RunsByItself() const override { return false; }
    std::uint32_t now = 10000;
};

// Once per run; the partition holds the records of one handler at a time.
inline MemoryPartition* Platform(InputClock*& clock)
{
    static InputClock s_clock;
    static MemoryPartition* s_partition = [] {
        fuzzsupport::Prepare();
        OSWrapperInit();
        DebugHistoryInit();
        TimerServiceSetClock(&s_clock);
        static SharedDataRegion region;
        region.SetName("GpsFuzzRegion");
        MemoryPartition* partition = region.AddPartition(8, sizeof(GPSDataObject), nullptr);
        if (partition == nullptr || region.Create() != 0)
            fuzzsupport::Fail("the GPS records' region cannot be made");
        return partition;
    }();
    clock = &s_clock;
    return s_partition;
}

// Every field a record calls valid is a number inside its range: the
// consumers compute with them without looking again.
inline void CheckRecord(const GPSDataObject* record)
{
    if (record == nullptr)
        return;
    const GPSDataObjectReader r(record);
    double d = 0.0;
    float f = 0.0f;
    if (r.GetLatitude(d) && !(d >= -90.0 && d <= 90.0))
        fuzzsupport::Fail("a published latitude outside -90..90");
    if (r.GetLongitude(d) && !(d >= -180.0 && d <= 180.0))
        fuzzsupport::Fail("a published longitude outside -180..180");
    if (r.GetCourse(f, false) && !(f >= 0.0f && f < 360.0f))
        fuzzsupport::Fail("a published course outside 0..360");
    const bool finite = (!r.GetSpeed(f, false) || std::isfinite(f)) && (!r.GetAltitude(f) || std::isfinite(f)) &&
                        (!r.GetPitch(f) || std::isfinite(f)) && (!r.GetPDOP(f) || std::isfinite(f)) &&
                        (!r.GetHDOP(f) || std::isfinite(f)) && (!r.GetVDOP(f) || std::isfinite(f)) &&
                        (!r.GetSNR(f) || std::isfinite(f)) && (!r.GetHWVersion(f) || std::isfinite(f)) &&
                        (!r.GetSWVersion(f) || std::isfinite(f)) && (!r.GetRoll(d) || std::isfinite(d)) &&
                        (!r.GetCosineRoll(d) || std::isfinite(d)) && (!r.GetYaw(d) || std::isfinite(d));
    if (!finite)
        fuzzsupport::Fail("a published value that is not a number");
    DateTime t;
    if (r.GetDateTime(t) && !(t.GetSecondsFloat() >= 0.0f && t.GetSecondsFloat() < 60.0f))
        fuzzsupport::Fail("a published time with impossible seconds");
}

} // namespace gpsfuzz
