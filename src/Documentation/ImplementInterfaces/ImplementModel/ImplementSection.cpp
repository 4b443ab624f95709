/*
 * Gives a section its starting values and times its switching. A new section is off, has zero
 * width and sits at zero offsets. A caller sets Requested and then calls ProcessDelay once per
 * pass, which moves State when the wait is long enough.
 */
#include "ImplementModel/ImplementSection.hpp"

#include "FDSRDataObjects/FDSRRepresentationTags.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "RepresentationSystem/EnumerationMember.hpp"

namespace {

// At the section's own position, under an id of its own.
FDSROffsets CentredOffsets()
{
    FDSROffsets offsets;
    // Drawn from the same source as SectionId, so the two differ.
    offsets.Value = static_cast<std::int32_t>(FDSRGetNextUniqueID());
    offsets.InlineOffset.SetValueWithUnitId(FDSR_REP_INLINE_OFFSET, "mm", 0.0);
    offsets.LateralOffset.SetValueWithUnitId(FDSR_REP_LATERAL_OFFSET, "mm", 0.0);
    return offsets;
}

} // namespace

ImplementSection::ImplementSection()
    : SectionId(FDSRGetNextUniqueID()), Offsets(CentredOffsets()), Element(100000.0, 0.01)
{
    Width.SetValueWithUnitId(FDSR_REP_WORKING_WIDTH, "mm", 0.0);
    State.SetValue(FDSR_DT_WORK_STATE, FDSR_MEMBER_NOT_WORKING);
}

bool ImplementSection::IsOn() const
{
    const EnumerationMember* member = State.GetEnumerationMember();
    return member != nullptr && member->GetDomainTag() == FDSR_MEMBER_WORKING;
}

bool ImplementSection::ProcessDelay(std::uint32_t elapsed, std::uint32_t onDelay, std::uint32_t offDelay)
{
    const bool on = IsOn();
    if (on == Requested) {
        OnWait = 0;
        OffWait = 0;
        return false;
    }
    bool switchOn;
    if (Requested) {
        // Tests the wait before this pass: with 200 ms passes and a 400 ms delay the waits are 0,
        // 200 and 400, so the third pass switches; a delay of 0 switches on the first.
        const std::uint32_t previous = OnWait;
        OnWait += elapsed;
        switchOn = previous >= onDelay;
    } else {
        // Stays on while the wait before this pass is short of the delay.
        const std::uint32_t previous = OffWait;
        OffWait += elapsed;
        switchOn = previous < offDelay;
    }
    // Equal means the delay still runs; the grown wait is kept for the next pass.
    if (on == switchOn)
        return false;
    State.SetValue(FDSR_DT_WORK_STATE, switchOn ? FDSR_MEMBER_WORKING : FDSR_MEMBER_NOT_WORKING);
    return true;
}
