#pragma once

#include <array>

#include "ISOTaskData/TableElement.hpp"

// An operation technique (A) that the cultural practice it stands under
// admits. It has no XML id; the reader gives it the next id of its kind.
class OperationTechniqueReferenceElement : public TableElement<OperationTechniqueReferenceElement> {
public:
    static constexpr std::int32_t kType = TASKDATA_OTR_ELEMENT_TYPE;
    static constexpr char kCode[] = "OTR";
    static constexpr const char* kTable = TASKDATA_OTR_ELEMENT_TABLE;

    OperationTechniqueReferenceElement() = default;

    static ElementAttributeTable<OperationTechniqueReferenceElement> Attributes()
    {
        using Kind = ElementAttributeKind;
        static const std::array<ElementAttribute<OperationTechniqueReferenceElement>, 1> kRows{{
            {.letter = "A", .isoName = "OperationTechniqueIdRef", .column = "OperationTechniqueIdRef",
             .kind = Kind::IdRef, .required = true, .refType = TASKDATA_OTQ_ELEMENT_TYPE, .limit = 0,
             .ref = &OperationTechniqueReferenceElement::m_operationTechniqueIdRef},
        }};
        return kRows;
    }
    // Only the reference is checked, and it is reported without an id.
    void Validate(bool& ok) override
    {
        if (m_operationTechniqueIdRef.id == 0 || m_operationTechniqueIdRef.type != TASKDATA_OTQ_ELEMENT_TYPE) {
            AddImportError(IMPORT_ERROR_VALIDATION, kType, "OperationTechniqueIdRef attribute isn't valid", 0);
            ok = false;
        }
    }

    void SetOperationTechniqueIdRef(std::int32_t type, std::int32_t idValue)
    {
        m_operationTechniqueIdRef = {type, idValue};
    }
    ElementRef GetOperationTechniqueIdRef() const { return m_operationTechniqueIdRef; }

private:
    ElementRef m_operationTechniqueIdRef;
};
