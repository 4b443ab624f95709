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
        writer.SetPrimaryTrack(primary);
        TrackAndErrorData implement;
        implement.SetCrossTrackError(fix.implementError);
        writer.SetAlternateTrack(implement);
        writer.SetGear(fix.gear);
        writer.SetGuidanceTrackDataValid(fix.valid);
        writer.SetVehicleSpeed(fix.speed);
    }
    copy->Publish(-1, 0, nullptr);
    const std::uint8_t* m = copy->GetUpdateMessage();
    return std::vector<std::uint8_t>(m, m + sizeof(IPCDataObjectUpdateMessage));
}

}  // namespace testsupport
