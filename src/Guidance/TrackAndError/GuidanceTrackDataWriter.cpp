#include "TrackAndError/GuidanceTrackDataWriter.hpp"

bool GuidanceTrackDataWriter::SetGear(std::uint32_t gear)
{
    if (record == nullptr || gear > 1)
        return false;
    record->Gear = gear;
    return true;
}

bool GuidanceTrackDataWriter::SetPositionMode(std::uint32_t mode)
{
    if (record == nullptr || mode < 1 || mode > 3)
        return false;
    record->PositionMode = mode;
    return true;
}

bool GuidanceTrackDataWriter::SetDifferentialType(std::uint32_t type)
{
    if (record == nullptr || type > 7)
        return false;
    record->DifferentialType = type;
    return true;
}

void GuidanceTrackDataWriter::SetTrackingMode(std::int32_t mode)
{
    if (record != nullptr)
        record->PrimaryTrack.SetTrackingMode(mode);
}

void GuidanceTrackDataWriter::SetPosition(const GPSPosition& position)
{
    // Assignment keeps the record's centimetres and converts the factors.
    if (record != nullptr)
        record->Position = position;
}

void GuidanceTrackDataWriter::SetCollisionRecord(const CollisionRecord* from)
{
    if (record != nullptr && from != nullptr)
        record->Collision = *from;
}

void GuidanceTrackDataWriter::SetTransitionRecords(const TransitionReport* from)
{
    if (record != nullptr && from != nullptr) {
        record->Transitions[0] = from[0];
        record->Transitions[1] = from[1];
    }
}
