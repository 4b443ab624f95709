#include "KXD4/FwGuidancePage.hpp"

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwSteps.hpp"
#include "KXD4/FwTrack.hpp"

void ModeApply() {}
void ModeRows(bool) {}
void DrawLineInfo() {}
void DrawCentre() {}

void ReferenceSave()
{
    if (Track().sharingLevel > 15 && eeImage[kEeTrackNumber] > 5) {
        ShareReferenceSend(eeImage[kEeTrackNumber]);
        return;
    }
    EeMarkDirty(ReferenceOffset(), 24);
}

void CircleComplete()
{
    GuidanceReference();
    ReferenceSave();
    ModeRows(true);
    DrawCentre();
    TrackState& track = Track();
    track.defineState = 0;
    track.definePending = 0;
    track.circleBeingDefined = false;
}

void DefinitionAbort()
{
    TrackState& track = Track();
    track.defineState = 0;
    track.definePending = 0;
    track.fitState = 0;
    track.lineBeingDefined = false;
    track.circleBeingDefined = false;
}
