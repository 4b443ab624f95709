#include "TestSupport/TrackDataPublisher.hpp"

#include "IPC/IPCMessage.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "TrackAndError/GuidanceTrackDataWriter.hpp"
#include "TrackAndError/TrackAndErrorData.hpp"

namespace testsupport {

std::vector<std::uint8_t> TrackDataPublisher::Publish(const Fix& fix)
{
    GuidanceTrackData* copy = m_container.GetCurrentObject();
    {
        GuidanceTrackDataWriter writer(copy);
        TrackAndErrorData primary;
        primary.SetTrackNumber(fix.track);
        primary.SetCrossTrackError(fix.error);
        primary.SetAlongTrackDistance(fix.along);
        primary.SetHeadingError(fix.headingError);
        primary.SetReverse(fix.reverse);
        primary.SetTrackingMode(fix.trackingMode);
        ABLine line;
        GPSPosition a;
        GPSPosition b;
        if (a.SetLatitude(fix.lineA[0]) && a.SetLongitude(fix.lineA[1]))
            line.SetAPoint(a);
        if (b.SetLatitude(fix.lineB[0]) && b.SetLongitude(fix.lineB[1]))
            line.SetBPoint(b);
        primary.SetLine(line);
        writer.SetPrimaryTrack(primary);
        TrackAndErrorData implement;
        implement.SetCrossTrackError(fix.implementError);
        writer.SetAlternateTrack(implement);
        writer.SetGear(fix.gear);
        writer.SetGuidanceTrackDataValid(fix.valid);
        writer.SetVehicleSpeed(fix.speed);
        GPSPosition position;
        position.SetLatitude(fix.latitude);
        position.SetLongitude(fix.longitude);
        position.SetHeading(fix.heading);
        writer.SetPosition(position);
    }
    copy->Publish(-1, 0, nullptr);
    const std::uint8_t* m = copy->GetUpdateMessage();
    return std::vector<std::uint8_t>(m, m + sizeof(IPCDataObjectUpdateMessage));
}

}  // namespace testsupport
