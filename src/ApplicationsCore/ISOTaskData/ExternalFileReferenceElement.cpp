#include "ISOTaskData/ExternalFileReferenceElement.hpp"

#include <array>

ElementAttributeTable<ExternalFileReferenceElement> ExternalFileReferenceElement::Attributes()
{
    using Kind = ElementAttributeKind;
    using Element = ExternalFileReferenceElement;
    static const std::array<ElementAttribute<Element>, 2> kRows{{
        {.letter = "A", .isoName = "Filename", .column = "Filename", .kind = Kind::Text, .required = true,
         .refType = 0, .limit = kUnlimitedLength, .text = &Element::m_filename},
        {.letter = "B", .isoName = "Filetype", .column = "Type", .kind = Kind::Scalar, .required = true,
         .refType = 0, .limit = kFileTypeNotSet, .scalar = &Element::m_fileType},
    }};
    return kRows;
}

void ExternalFileReferenceElement::Validate(bool& ok)
{
    if (m_filename.value.empty()) {
        AddImportError(IMPORT_ERROR_VALIDATION, kType, "Filename attribute is empty", 0);
        ok = false;
    }
    if (m_fileType != 1) {
        AddImportError(IMPORT_ERROR_VALIDATION, kType, "Type attribute isn't valid", 0);
        ok = false;
    }
}
