/*
 * Holds the setters that do more than a plain assignment: range checks, null tests on the source,
 * or a value that lives inside the primary track.
 */
#include "TrackAndError/GuidanceTrackDataWriter.hpp"

bool GuidanceTrackDataWriter::SetGear(std::uint32_t gear)
{
    // Only 0 and 1 pass; a refused value leaves the old gear in place.
    if (m_record == nullptr || gear > 1)
        return false;
    m_record->Gear = gear;
    return true;
}

bool GuidanceTrackDataWriter::SetPositionMode(std::uint32_t mode)
{
    // Zero is refused here, so a cleared variable cannot be passed off as a mode.
    if (m_record == nullptr || mode < 1 || mode > 3)
        return false;
    m_record->PositionMode = mode;
    return true;
}

bool GuidanceTrackDataWriter::SetDifferentialType(std::uint32_t type)
{
    if (m_record == nullptr || type > 7)
        return false;
    m_record->DifferentialType = type;
    return true;
}

// The mode is part of PrimaryTrack, so a later SetPrimaryTrack replaces it with the mode of the
// track it copies. Set the mode last.
void GuidanceTrackDataWriter::SetTrackingMode(std::int32_t mode)
{
    if (m_record != nullptr)
        m_record->PrimaryTrack.SetTrackingMode(mode);
}

void GuidanceTrackDataWriter::SetPosition(const GPSPosition& position)
{
    // Assignment keeps the record's centimetres and converts the factors.
    if (m_record != nullptr)
        m_record->Position = position;
}

void GuidanceTrackDataWriter::SetCollisionRecord(const CollisionRecord* from)
{
    if (m_record != nullptr && from != nullptr)
        m_record->Collision = *from;
}

void GuidanceTrackDataWriter::SetTransitionRecords(const TransitionReport* from)
{
    // The source must hold two reports in a row, headlands first; a pointer to a single one would
    // be read past its end.
    if (m_record != nullptr && from != nullptr) {
        m_record->Transitions[0] = from[0];
        m_record->Transitions[1] = from[1];
    }
}
