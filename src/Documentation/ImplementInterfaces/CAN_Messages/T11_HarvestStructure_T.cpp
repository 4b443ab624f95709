#include "CAN_Messages/T11_HarvestStructure_T.hpp"

#include "OSWrapper/Assert.hpp"

T11_HarvestStructure_T::T11_HarvestStructure_T(const Type11Sequence_T& sequence, std::uint8_t structureId,
                                               const char* check, const char* source, int line)
    : T11_Structure_T(sequence)
{
    if (sequence.GetStructId() != structureId)
        AssertionFailed(check, source, line);
}
