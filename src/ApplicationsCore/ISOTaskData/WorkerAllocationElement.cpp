#include "ISOTaskData/WorkerAllocationElement.hpp"

#include <array>

#include "ISOTaskData/ElementValidation.hpp"

ElementAttributeTable<WorkerAllocationElement> WorkerAllocationElement::Attributes()
{
    using Kind = ElementAttributeKind;
    using Element = WorkerAllocationElement;
    static const std::array<ElementAttribute<Element>, 1> kRows{{
        {.letter = "A", .isoName = "WorkerIdRef", .column = "WorkerIdRef", .kind = Kind::IdRef, .required = true,
         .refType = TASKDATA_WKR_ELEMENT_TYPE, .limit = 0, .ref = &Element::m_workerIdRef},
    }};
    return kRows;
}

void WorkerAllocationElement::Validate(bool& ok)
{
    ValidateRequiredReference(m_workerIdRef, TASKDATA_WKR_ELEMENT_TYPE, kType, "WorkerIdRef attribute isn't valid",
                              ok);
}
