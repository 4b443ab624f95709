/*
 * Binds a reader to a record and supplies the one place, Get(), that decides what is read when
 * there is none.
 */
#include "TrackAndError/GuidanceTrackDataReader.hpp"

GuidanceTrackDataReader::GuidanceTrackDataReader(GuidanceTrackData* object)
    : IPCDataObjectAccessor(object), m_record(object)
{
}

// The base constructor fills m_object before the cast runs; a message carrying another object type
// leaves m_record null.
GuidanceTrackDataReader::GuidanceTrackDataReader(const std::uint8_t* updateMessage)
    : IPCDataObjectAccessor(updateMessage), m_record(dynamic_cast<GuidanceTrackData*>(m_object))
{
}

const GuidanceTrackData& GuidanceTrackDataReader::Get() const
{
    // Built once on first use and shared by all readers, hence const.
    static const GuidanceTrackData s_reset;
    return m_record != nullptr ? *m_record : s_reset;
}

CollisionRecord& GuidanceTrackDataReader::GetCollisionRecord(CollisionRecord& out) const
{
    out = Get().Collision;
    return out;
}

TransitionRecords& GuidanceTrackDataReader::GetTransitionRecords(TransitionRecords& out) const
{
    out[0] = Get().Transitions[0];
    out[1] = Get().Transitions[1];
    return out;
}
