/*
 * Copies one set of guidance track data out of its reader into a plain struct, so that later code
 * works on a fixed snapshot and no longer needs the reader or its message.
 */
#include "GDRBusinessLogic/HeadlandTrackData.hpp"

#include "TrackAndError/GuidanceTrackDataReader.hpp"

HeadlandTrackData HeadlandTrackData::From(const GuidanceTrackDataReader& reader)
{
    HeadlandTrackData t;
    t.tracksComputed = reader.GetGuidanceTrackDataValid();
    // Any nonzero turn mode becomes 1, so users can compare the flag with 1 and detect its change.
    t.turnActive = reader.GetBoundaryTurnMode() != 0 ? 1 : 0;
    t.fieldBoundaryValid = reader.GetExteriorBoundaryPresent();
    t.headlandBoundaryValid = reader.GetExteriorHeadlandPresent();
    t.boundariesChanged = reader.GetBoundariesChanged();
    t.marker = reader.GetBoundaryTurnCount();
    t.differentialType = reader.GetDifferentialType();
    t.speed = reader.GetVehicleSpeed();
    reader.GetTransitionRecords(t.transitions);
    // Taken from the headland record, so this line must follow GetTransitionRecords.
    t.turnPointKind = t.transitions[0].futureTransition;
    t.turnPointDistance = t.transitions[0].futureDistance;
    CollisionRecord collision;
    reader.GetCollisionRecord(collision);
    t.collisionDistance = collision.collisionDistance;
    t.collisionPointValid = collision.collisionFound;
    t.turnEndDistance = collision.turnEndDistance;
    t.collisionCheckValid = collision.computed;
    t.outsideImpassable = collision.insideField;
    return t;
}
