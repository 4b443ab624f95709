#pragma once

#include <array>

#include "ISOTaskData/TableElement.hpp"

// The cultural practice (A) and, optionally, the operation technique (B) of
// the task it stands under. It has no XML id; the reader gives it the next
// id of its kind.
class OperTechPracticeElement : public TableElement<OperTechPracticeElement> {
public:
    static constexpr std::int32_t kType = TASKDATA_OTP_ELEMENT_TYPE;
    static constexpr char kCode[] = "OTP";
    static constexpr const char* kTable = TASKDATA_OTP_ELEMENT_TABLE;

    OperTechPracticeElement() = default;

    static ElementAttributeTable<OperTechPracticeElement> Attributes()
    {
        using Kind = ElementAttributeKind;
        using Element = OperTechPracticeElement;
        static const std::array<ElementAttribute<Element>, 2> kRows{{
            {.letter = "A", .isoName = "CulturalPracticeIdRef", .column = "CulturalPracticeIdRef", .kind = Kind::IdRef,
             .required = true, .refType = TASKDATA_CPC_ELEMENT_TYPE, .limit = 0,
             .ref = &Element::m_culturalPracticeIdRef},
            {.letter = "B", .isoName = "OperationTechniqueIdRef", .column = "OperationTechniqueIdRef",
             .kind = Kind::IdRef, .required = false, .refType = TASKDATA_OTQ_ELEMENT_TYPE, .limit = 0,
             .ref = &Element::m_operationTechniqueIdRef},
        }};
        return kRows;
    }
    // Only the cultural practice is checked, and it is reported without an id.
    void Validate(bool& ok) override
    {
        if (m_culturalPracticeIdRef.id == 0 || m_culturalPracticeIdRef.type != TASKDATA_CPC_ELEMENT_TYPE) {
            AddImportError(IMPORT_ERROR_VALIDATION, kType, "CulturalPracticeIdRef attribute isn't valid", 0);
            ok = false;
        }
    }

    void SetCulturalPracticeIdRef(std::int32_t type, std::int32_t idValue) { m_culturalPracticeIdRef = {type, idValue}; }
    ElementRef GetCulturalPracticeIdRef() const { return m_culturalPracticeIdRef; }
    void SetOperationTechniqueIdRef(std::int32_t type, std::int32_t idValue)
    {
        m_operationTechniqueIdRef = {type, idValue};
    }
    ElementRef GetOperationTechniqueIdRef() const { return m_operationTechniqueIdRef; }

private:
    ElementRef m_culturalPracticeIdRef;
    ElementRef m_operationTechniqueIdRef;
};
