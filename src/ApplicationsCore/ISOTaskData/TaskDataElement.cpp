#include "ISOTaskData/TaskDataElement.hpp"

#include <array>

#include "ISOTaskData/TaskDataSavepoint.hpp"
#include "ISOTaskData/TaskDataUnknownRows.hpp"

ElementAttributeTable<TaskDataElement> TaskDataElement::Attributes()
{
    using Kind = ElementAttributeKind;
    using Element = TaskDataElement;
    // The root's attributes go by their full names; three of its columns are
    // named otherwise, one of them misspelt, as every database has them.
    static const std::array<ElementAttribute<Element>, 7> kRows{{
        {.letter = "VersionMajor", .isoName = "VersionMajor", .column = "MajorVersion", .kind = Kind::Byte,
         .required = true, .refType = 0, .limit = 0, .byte = &Element::m_versionMajor, .minimum = 0,
         .maximum = kNewestVersionMajor},
        {.letter = "VersionMinor", .isoName = "VersionMinor", .column = "MinorVersion", .kind = Kind::Byte,
         .required = true, .refType = 0, .limit = 0, .byte = &Element::m_versionMinor, .minimum = 0, .maximum = 9},
        {.letter = "ManagementSoftwareManufacturer", .isoName = "ManagementSoftwareManufacturer",
         .column = "ManagementSoftwareManufacturer", .kind = Kind::Text, .required = true, .refType = 0, .limit = 32,
         .text = &Element::m_managementSoftwareManufacturer},
        {.letter = "ManagementSoftwareVersion", .isoName = "ManagementSoftwareVersion",
         .column = "ManagmentSoftwareVersion", .kind = Kind::Text, .required = true, .refType = 0, .limit = 32,
         .text = &Element::m_managementSoftwareVersion},
        {.letter = "TaskControllerManufacturer", .isoName = "TaskControllerManufacturer",
         .column = "TaskControllerManufacturer", .kind = Kind::Text, .required = false, .refType = 0, .limit = 32,
         .text = &Element::m_taskControllerManufacturer},
        {.letter = "TaskControllerVersion", .isoName = "TaskControllerVersion", .column = "TaskControllerVersion",
         .kind = Kind::Text, .required = false, .refType = 0, .limit = 32, .text = &Element::m_taskControllerVersion},
        {.letter = "DataTransferOrigin", .isoName = "DataTransferOrigin", .column = "DataTransferOrigin",
         .kind = Kind::Scalar, .required = true, .refType = 0, .limit = kDataTransferOriginNotSet,
         .scalar = &Element::m_dataTransferOrigin},
    }};
    return kRows;
}

bool TaskDataElement::ReadXMLAttributes(const XMLPatternNode* node)
{
    bool ok = true;
    if (node != nullptr) {
        // Faults are reported with id 0, as the table reading does; the
        // root's identity is fixed whatever the node holds.
        ok = ReadTableAttributes(*this, *node, Attributes(), kType);
        SetElementTypeAndId(kType, kIdValue);
    }
    Validate(ok);
    return ok;
}

void TaskDataElement::Validate(bool& ok)
{
    // The texts are tested, not whether they were given: a required text that
    // was missing or too long is reported a second time here. From version 3
    // on the schema lets both texts be empty; they must still be there.
    const bool mayBeEmpty = m_versionMajor.isSet && m_versionMajor.value >= 3;
    const auto missing = [mayBeEmpty](const OptionalValue<std::string>& text) {
        return mayBeEmpty ? !text.isSet : text.value.empty();
    };
    if (missing(m_managementSoftwareManufacturer)) {
        AddImportError(IMPORT_ERROR_VALIDATION, kType, "ManagementSoftwareManufacturer attribute is empty", 0);
        ok = false;
    }
    if (missing(m_managementSoftwareVersion)) {
        AddImportError(IMPORT_ERROR_VALIDATION, kType, "ManagmentSoftwareVersion attribute is empty", 0);
        ok = false;
    }
    if (m_dataTransferOrigin != 1 && m_dataTransferOrigin != 2) {
        AddImportError(IMPORT_ERROR_VALIDATION, kType, "DataTransferOrigin attribute isn't valid", 0);
        ok = false;
    }
}

void TaskDataElement::BuildInsertStatement(TaskDataStatement* dst)
{
    if (dst == nullptr)
        return;
    dst->Clear();
    dst->Append("INSERT INTO ").Append(kTable).Append(" VALUES (");
    SQLAppendInt(*dst, m_elementIdValue, 1);
    SQLAppendInt(*dst, m_elementType, 1);
    AppendTableValues(*this, *dst, Attributes());
    dst->Append(");");
}

void TaskDataElement::ReadFromTableRow(const TaskDataQueryResult* result, std::int32_t row)
{
    if (result == nullptr)
        return;
    m_elementIdValue = ParseElementIdValue(result->Cell(row, 0));
    m_elementType = ParseElementTypeCode(result->Cell(row, 1));
    ReadTableCells(*this, *result, row, Attributes(), 2);
}

void TaskDataElement::LoadChildren()
{
    LoadChildElements(TASKDATA_UNKNOWN_ELEMENT_TABLE, GetElementId(), m_unknownElements);
    LoadUnknownAttributes();
    m_lists.Load(GetElementId());
}

void TaskDataElement::SetDisplayAttributes()
{
    SetElementTypeAndId(kType, kIdValue);
    SetVersionMajor(2);
    SetVersionMinor(0);
    SetManagementSoftwareManufacturer("Quenby");
    SetManagementSoftwareVersion("0.1");
    SetTaskControllerManufacturer("Quenby");
    SetTaskControllerVersion("0.1");
    SetDataTransferOrigin(2);
}

void TaskDataElement::Clear()
{
    m_elementType = 0;
    m_elementIdValue = 0;
    m_versionMajor = {};
    m_versionMinor = {};
    m_managementSoftwareManufacturer = {};
    m_managementSoftwareVersion = {};
    m_taskControllerManufacturer = {};
    m_taskControllerVersion = {};
    m_dataTransferOrigin = kDataTransferOriginNotSet;
}

std::int32_t TaskDataElement::WriteXML(QBXMLWRTRElement* documentElement)
{
    if (documentElement == nullptr)
        return 1;
    // The whole document is read in one transaction, knowing which kinds
    // have unknown rows at all.
    const TaskDataSavepoint snapshot("TaskDataExport");
    const TaskDataUnknownRowsScope unknownRows;
    // Without exactly one root row the document gets no root attributes, and
    // only rows whose parent pair is unset hang from it.
    Clear();
    {
        TaskDataStatement query;
        query.Append("SELECT * FROM ").Append(kTable).Append(";");
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        TaskDataQueryResult result;
        if (accessor.RunQuery(query, &result) == TASKDATA_DB_OK) {
            if (result.rowCount == 1)
                ReadFromTableRow(&result, 1);
            accessor.FreeResult(result.cells);
        }
    }
    LoadChildren();
    // Every element below writes only the attributes of the root's version.
    const TaskDataExportVersionScope version(m_versionMajor.isSet ? m_versionMajor.value : kNewestVersionMajor);
    WriteUnknownAttributes(*documentElement, WriteTableAttributes(*this, *documentElement, Attributes()));
    m_lists.Write(*documentElement);
    for (const auto& unknown : m_unknownElements)
        unknown->WriteXML(documentElement);
    return 1;
}
