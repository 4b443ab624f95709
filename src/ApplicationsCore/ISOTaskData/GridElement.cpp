#include "ISOTaskData/GridElement.hpp"

#include <array>

#include "ISOTaskData/ElementValidation.hpp"

ElementAttributeTable<GridElement> GridElement::Attributes()
{
    using Kind = ElementAttributeKind;
    using Element = GridElement;
    static const std::array<ElementAttribute<Element>, 10> kRows{{
        {.letter = "A", .isoName = "GridMinimumNorthPosition", .column = "NorthPosition", .kind = Kind::Double,
         .required = true, .refType = 0, .limit = 0, .real = &Element::m_minimumNorth},
        {.letter = "B", .isoName = "GridMinimumEastPosition", .column = "EastPosition", .kind = Kind::Double,
         .required = true, .refType = 0, .limit = 0, .real = &Element::m_minimumEast},
        {.letter = "C", .isoName = "GridCellNorthSize", .column = "NorthSize", .kind = Kind::Double, .required = true,
         .refType = 0, .limit = 0, .real = &Element::m_cellNorthSize},
        {.letter = "D", .isoName = "GridCellEastSize", .column = "EastSize", .kind = Kind::Double, .required = true,
         .refType = 0, .limit = 0, .real = &Element::m_cellEastSize},
        {.letter = "E", .isoName = "GridMaximumColumn", .column = "MaximumColumns", .kind = Kind::UInt32,
         .required = true, .refType = 0, .limit = 0, .uint32 = &Element::m_maximumColumn},
        {.letter = "F", .isoName = "GridMaximumRow", .column = "MaximumRows", .kind = Kind::UInt32, .required = true,
         .refType = 0, .limit = 0, .uint32 = &Element::m_maximumRow},
        {.letter = "G", .isoName = "Filename", .column = "Filename", .kind = Kind::Text, .required = true,
         .refType = 0, .limit = kUnlimitedLength, .text = &Element::m_filename},
        {.letter = "H", .isoName = "Filelength", .column = "Filelength", .kind = Kind::UInt32, .required = false,
         .refType = 0, .limit = 0, .uint32 = &Element::m_fileLength},
        {.letter = "I", .isoName = "GridType", .column = "Type", .kind = Kind::Scalar, .required = true, .refType = 0,
         .limit = kTypeNotSet, .scalar = &Element::m_gridType},
        {.letter = "J", .isoName = "TreatmentZoneCode", .column = "TreatmentZoneCode", .kind = Kind::Byte,
         .required = false, .refType = 0, .limit = 0, .byte = &Element::m_treatmentZoneCode},
    }};
    return kRows;
}

// Both checks are made, the name first.
void GridElement::Validate(bool& ok)
{
    if (m_filename.value.empty()) {
        AddImportError(IMPORT_ERROR_VALIDATION, kType, "Filename attribute is empty", 0);
        ok = false;
    }
    ValidateTypeInRange(m_gridType, 1, 2, kType, ok);
}
