/*
 * Builds the SQL that creates the task data tables and their parent indexes from one constant
 * table of element kinds. The kind table drives everything: lookups by type code index straight
 * into it, and the statement builders walk it to produce one table per kind, then the
 * unknown-attribute and element id tables. Both statement lists are built once, on first use, and
 * shared from then on. CreateTaskDataTables queues them on the caller's accessor, tables before
 * indexes, and commits them together. A change to a kind's columns therefore reaches the SQL
 * through its row alone.
 */
#include "ISOTaskData/TaskDataSchema.hpp"

#include <string_view>

#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"
#include "ISOTaskData/TaskDataStatement.hpp"

namespace {

// Attribute columns are TEXT unless marked INTEGER. The root has no parent
// columns; its columns are given whole (one is spelled as the file has it).
const std::array<TaskDataElementKind, 46> kKinds = {{
        {1, "ASP", TASKDATA_ASP_ELEMENT_TABLE, "Start_Year INTEGER, Start_Month INTEGER, Start_Day INTEGER, Start_Hour INTEGER, Start_Minute INTEGER, Start_Second INTEGER, Stop_Year INTEGER, Stop_Month INTEGER, Stop_Day INTEGER, Stop_Hour INTEGER, Stop_Minute INTEGER, Stop_Second INTEGER, Duration, Type"},
        {2, "CCT", TASKDATA_CCT_ELEMENT_TABLE, "Designator, Scope, GroupIdRef_ID_VALUE INTEGER, GroupIdRef_TYPE INTEGER"},
        {3, "CCG", TASKDATA_CCG_ELEMENT_TABLE, "Designator"},
        {4, "CCL", TASKDATA_CCL_ELEMENT_TABLE, "Designator"},
        {5, "CLD", TASKDATA_CLD_ELEMENT_TABLE, "DefaultColour"},
        {6, "CRG", TASKDATA_CRG_ELEMENT_TABLE, "Minimum, Maximum, Colour"},
        {7, "CAN", TASKDATA_CAN_ELEMENT_TABLE, "CodedCommentIdRef_ID_VALUE INTEGER, CodedCommentIdRef_TYPE INTEGER, CodedCommentListValueIdRef_ID_VALUE INTEGER, CodedCommentListValueIdRef_TYPE INTEGER, FreeCommentText"},
        {8, "CNN", TASKDATA_CNN_ELEMENT_TABLE, "DeviceIdRef_0_ID_VALUE INTEGER, DeviceIdRef_0_TYPE INTEGER, DeviceElementIdRef_0_ID_VALUE INTEGER, DeviceElementIdRef_0_TYPE INTEGER, DeviceIdRef_1_ID_VALUE INTEGER, DeviceIdRef_1_TYPE INTEGER, DeviceElementIdRef_1_ID_VALUE INTEGER, DeviceElementIdRef_1_TYPE INTEGER"},
        {9, "CTP", TASKDATA_CTP_ELEMENT_TABLE, "Designator"},
        {10, "CVT", TASKDATA_CVT_ELEMENT_TABLE, "Designator"},
        {11, "CPC", TASKDATA_CPC_ELEMENT_TABLE, "Designator"},
        {12, "CTR", TASKDATA_CTR_ELEMENT_TABLE, "Designator, FirstName, Street, POBox, PostalCode, City, State, Country, Phone, Mobile, Fax, EMail"},
        {13, "DLT", TASKDATA_DLT_ELEMENT_TABLE, "DataLogDDI, MethodType, DistanceInterval, TimeInterval, ThresholdMinimum, ThresholdMaximum, ThresholdChange, DeviceElementIdRef_ID_VALUE INTEGER, DeviceElementIdRef_TYPE INTEGER, ValuePresentationIdRef_ID_VALUE INTEGER, ValuePresentationIdRef_TYPE INTEGER, LogPGN, PGNStartBit, PGNStopBit"},
        {14, "DLV", TASKDATA_DLV_ELEMENT_TABLE, "ProcessDataDDI, Value, DeviceElementIdRef_ID_VALUE INTEGER, DeviceElementIdRef_TYPE INTEGER, DataLogPGN, PGNStartBit, PGNStopBit"},
        {15, "DVC", TASKDATA_DVC_ELEMENT_TABLE, "Designator, SoftwareVersion, WorkingSet, SerialNumber, StructureLabel, LocalizationLabel"},
        {16, "DAN", TASKDATA_DAN_ELEMENT_TABLE, "WorkingSetNAMEValue, WorkingSetNAMEMask, DeviceIdRef_ID_VALUE INTEGER, DeviceIdRef_TYPE INTEGER"},
        {17, "DET", TASKDATA_DET_ELEMENT_TABLE, "ElementObjectId, Type, Designator, ElementNumber, ParentObjectId"},
        {18, "DOR", TASKDATA_DOR_ELEMENT_TABLE, "DeviceObjectId"},
        {19, "DPD", TASKDATA_DPD_ELEMENT_TABLE, "ObjectId, DataDDI, Property, TriggerMethods, Designator, PresentationObjectId"},
        {20, "DPT", TASKDATA_DPT_ELEMENT_TABLE, "ObjectId, PropertyDDI, Value, Designator, PresentationObjectId"},
        {21, "DVP", TASKDATA_DVP_ELEMENT_TABLE, "ObjectId, Offset, Scale, NumberOfDecimals, UnitDesignator"},
        {22, "FRM", TASKDATA_FRM_ELEMENT_TABLE, "Designator, Street, POBox, PostalCode, City, State, Country, CustomerIdRef_ID_VALUE INTEGER, CustomerIdRef_TYPE INTEGER"},
        {23, "GRD", TASKDATA_GRD_ELEMENT_TABLE, "NorthPosition, EastPosition, NorthSize, EastSize, MaximumColumns, MaximumRows, Filename, Filelength, Type, TreatmentZoneCode"},
        {24, "ISO", TASKDATA_ISO11783_TASKDATA_ELEMENT_TABLE, "MajorVersion, MinorVersion, ManagementSoftwareManufacturer, ManagmentSoftwareVersion, TaskControllerManufacturer, TaskControllerVersion, DataTransferOrigin"},
        {25, "LSG", TASKDATA_LSG_ELEMENT_TABLE, "Type, Designator, Width, Length, Colour"},
        {26, "OTQ", TASKDATA_OTQ_ELEMENT_TABLE, "Designator"},
        {27, "OTR", TASKDATA_OTR_ELEMENT_TABLE, "OperationTechniqueIdRef_ID_VALUE INTEGER, OperationTechniqueIdRef_TYPE INTEGER"},
        {28, "OTP", TASKDATA_OTP_ELEMENT_TABLE, "CulturalPracticeIdRef_ID_VALUE INTEGER, CulturalPracticeIdRef_TYPE INTEGER, OperationTechniqueIdRef_ID_VALUE INTEGER, OperationTechniqueIdRef_TYPE INTEGER"},
        {29, "PFD", TASKDATA_PFD_ELEMENT_TABLE, "Code, Designator, Area, CustomerIdRef_ID_VALUE INTEGER, CustomerIdRef_TYPE INTEGER, FarmIdRef_ID_VALUE INTEGER, FarmIdRef_TYPE INTEGER, CropTypeIdRef_ID_VALUE INTEGER, CropTypeIdRef_TYPE INTEGER, VarietyIdRef_ID_VALUE INTEGER, VarietyIdRef_TYPE INTEGER, FieldIdRef_ID_VALUE INTEGER, FieldIdRef_TYPE INTEGER"},
        {30, "PNT", TASKDATA_PNT_ELEMENT_TABLE, "Type, Designator, North, East, Up, Colour"},
        {31, "PLN", TASKDATA_PLN_ELEMENT_TABLE, "Type, Designator, Area, Colour"},
        {32, "PTN", TASKDATA_PTN_ELEMENT_TABLE, "North, East, Up, Status, PDOP, HDOP, NumberOfSatellites, GpsUtcTime, GpsUtcDate"},
        {33, "PDV", TASKDATA_PDV_ELEMENT_TABLE, "ProcessDataDDI, Value, ProductIdRef_ID_VALUE INTEGER, ProductIdRef_TYPE INTEGER, DeviceElementIdRef_1_ID_VALUE INTEGER, DeviceElementIdRef_1_TYPE INTEGER, ValuePresentationIdRef_ID_VALUE INTEGER, ValuePresentationIdRef_TYPE INTEGER"},
        {34, "PDT", TASKDATA_PDT_ELEMENT_TABLE, "Designator, ProductGroupIdRef_ID_VALUE INTEGER, ProductGroupIdRef_TYPE INTEGER, ValuePresentationIdRef_ID_VALUE INTEGER, ValuePresentationIdRef_TYPE INTEGER, AmountDDI"},
        {35, "PAN", TASKDATA_PAN_ELEMENT_TABLE, "ProductIdRef_ID_VALUE INTEGER, ProductIdRef_TYPE INTEGER, AmountDDI, AmountValue, TransferMode, DeviceElementIdRef_ID_VALUE INTEGER, DeviceElementIdRef_TYPE INTEGER, ValuePresentationIdRef_ID_VALUE INTEGER, ValuePresentationIdRef_TYPE INTEGER"},
        {36, "PGP", TASKDATA_PGP_ELEMENT_TABLE, "Designator, ProductType"},
        {37, "TSK", TASKDATA_TSK_ELEMENT_TABLE, "Designator, CustomerIdRef_ID_VALUE INTEGER, CustomerIdRef_TYPE INTEGER, FarmIdRef_ID_VALUE INTEGER, FarmIdRef_TYPE INTEGER, PartfieldIdRef_ID_VALUE INTEGER, PartfieldIdRef_TYPE INTEGER, ResponsibleWorkerIdRef_ID_VALUE INTEGER, ResponsibleWorkerIdRef_TYPE INTEGER, Status, DefaultTreatmentZoneCode, PositionLostTreatmentZoneCode, OutOfFieldTreatmentZoneCode"},
        {38, "TIM", TASKDATA_TIM_ELEMENT_TABLE, "Start_Year INTEGER, Start_Month INTEGER, Start_Day INTEGER, Start_Hour INTEGER, Start_Minute INTEGER, Start_Second INTEGER, Stop_Year INTEGER, Stop_Month INTEGER, Stop_Day INTEGER, Stop_Hour INTEGER, Stop_Minute INTEGER, Stop_Second INTEGER, Duration, Type"},
        {39, "TLG", TASKDATA_TLG_ELEMENT_TABLE, "Filename, FileSize, LogType"},
        {40, "TZN", TASKDATA_TZN_ELEMENT_TABLE, "Code, Designator, Colour"},
        {41, "VPN", TASKDATA_VPN_ELEMENT_TABLE, "Offset, Scale, NumberOfDecimals, UnitDesignator, ColourLegendIdRef_ID_VALUE INTEGER, ColourLegendIdRef_TYPE INTEGER"},
        {42, "WKR", TASKDATA_WKR_ELEMENT_TABLE, "LastName, FirstName, Street, POBox, PostalCode, City, State, Country, Phone, Mobile, LicenseNumber, EMail"},
        {43, "WAN", TASKDATA_WAN_ELEMENT_TABLE, "WorkerIdRef_ID_VALUE INTEGER, WorkerIdRef_TYPE INTEGER"},
        {44, "XFC", TASKDATA_XFC_ELEMENT_TABLE, ""},
        {45, "XFR", TASKDATA_XFR_ELEMENT_TABLE, "Filename, Type"},
        {46, "UNKNOWN", TASKDATA_UNKNOWN_ELEMENT_TABLE, "Name"},
}};

// "A, B INTEGER" becomes "A TEXT, B INTEGER, ".
void AppendColumns(std::string& sql, std::string_view columns)
{
    // Each round takes the text up to the next comma. The last column has no comma, so substr gets
    // npos and takes the rest, and the view is then emptied to end the loop. An empty list adds
    // nothing.
    while (!columns.empty()) {
        const std::size_t comma = columns.find(',');
        std::string_view column = columns.substr(0, comma);
        // Leading blanks must go before the test for a type below: in " B" the blank itself would
        // otherwise pass for the gap between name and type, and B would get no TEXT.
        while (!column.empty() && column.front() == ' ')
            column.remove_prefix(1);
        sql.append(column);
        // A blank left inside the column means that it already carries its type, so a column name
        // can't contain one.
        if (column.find(' ') == std::string_view::npos)
            sql.append(" TEXT");
        // The separator also follows the last column, because CreateStatement always puts the
        // PRIMARY KEY clause after the list.
        sql.append(", ");
        columns = comma == std::string_view::npos ? std::string_view{} : columns.substr(comma + 1);
    }
}

// The key must be one of the listed columns. For CCG the result is "CREATE TABLE IF NOT EXISTS
// TASKDATA_CCG_ELEMENT_TABLE (ElementIdValue INTEGER, ElementType INTEGER, ParentIdValue INTEGER,
// ParentType INTEGER, Designator TEXT, PRIMARY KEY (ElementIdValue) );".
std::string CreateStatement(const char* table, std::string_view columns, const char* key)
{
    // With IF NOT EXISTS a table that is already there is left as it is, so a column added to a
    // kind doesn't appear in an existing database.
    std::string sql = "CREATE TABLE IF NOT EXISTS ";
    sql.append(table).append(" (");
    AppendColumns(sql, columns);
    // SQLite treats a single INTEGER primary key as the table's rowid. Lookups by it need no
    // separate index, and an insert that gives NULL for it gets a number assigned.
    sql.append("PRIMARY KEY (").append(key).append(") );");
    return sql;
}

// Emits the element tables in type order, then the two tables that belong to no single kind: 46 +
// 2 = 48 statements.
std::vector<std::string> BuildCreateStatements()
{
    std::vector<std::string> statements;
    // These four columns open every element table but the root's. The parent is named by id and
    // type together, as the type tells which table holds it.
    const std::string common = "ElementIdValue INTEGER, ElementType INTEGER, ParentIdValue INTEGER, ParentType INTEGER";
    for (const TaskDataElementKind& kind : kKinds) {
        // The root gets only the two columns that identify it, since nothing stands above it.
        if (kind.type == TASKDATA_ROOT_ELEMENT_TYPE) {
            statements.push_back(CreateStatement(
                kind.table, std::string("ElementIdValue INTEGER, ElementType INTEGER, ") + kind.attributeColumns,
                "ElementIdValue"));
        } else {
            std::string columns = common;
            // XFC has no attributes of its own. Appending the separator anyway would leave a blank
            // last entry, which AppendColumns would turn into a stray column named TEXT.
            if (kind.attributeColumns[0] != '\0')
                columns.append(", ").append(kind.attributeColumns);
            statements.push_back(CreateStatement(kind.table, columns, "ElementIdValue"));
        }
    }
    // Name and Value are given without a type and so become TEXT. Id is the row's own key, while
    // ParentId and ParentType point to the element that carried the attribute.
    statements.push_back(CreateStatement(TASKDATA_UNKNOWN_ATTRIBUTE_TABLE,
                                         "Id INTEGER, ParentId INTEGER, ParentType INTEGER, Name, Value", "Id"));
    // The id table has one INTEGER column per non-root kind, named by its code: Id, ASP, CCT and
    // so on up to XFR and UNKNOWN, 46 columns with Id. The codes must therefore stay unique and
    // valid as SQL column names.
    std::string idColumns = "Id INTEGER";
    for (const TaskDataElementKind& kind : kKinds) {
        if (kind.type != TASKDATA_ROOT_ELEMENT_TYPE)
            idColumns.append(", ").append(kind.code).append(" INTEGER");
    }
    statements.push_back(CreateStatement(TASKDATA_ISO_ELEMENT_ID_TABLE, idColumns, "Id"));
    return statements;
}

// Gives one index for each of the 45 non-root element tables and one for the unknown attributes,
// 46 in all. They aren't unique, as one parent can have many children in the same table.
std::vector<std::string> BuildIndexStatements()
{
    std::vector<std::string> statements;
    for (const TaskDataElementKind& kind : kKinds) {
        // The root table has no parent columns, so an index on them would be refused.
        if (kind.type == TASKDATA_ROOT_ELEMENT_TYPE)
            continue;
        statements.push_back(std::string("CREATE INDEX IF NOT EXISTS ") + kind.table + "_PARENT_INDEX ON " + kind.table +
                             " (ParentIdValue, ParentType);");
    }
    // This table calls its parent column ParentId, not ParentIdValue, so it can't go through the
    // loop above.
    statements.push_back(std::string("CREATE INDEX IF NOT EXISTS ") + TASKDATA_UNKNOWN_ATTRIBUTE_TABLE +
                         "_PARENT_INDEX ON " + TASKDATA_UNKNOWN_ATTRIBUTE_TABLE + " (ParentId, ParentType);");
    return statements;
}

}  // namespace

const std::array<TaskDataElementKind, 46>& TaskDataElementKinds()
{
    return kKinds;
}

const TaskDataElementKind* FindTaskDataElementKind(std::int32_t type)
{
    // The range check has to come before the cast: type 0 would give -1, which turns into a huge
    // unsigned index.
    if (type < 1 || type > static_cast<std::int32_t>(kKinds.size()))
        return nullptr;
    // Works without a search because the rows are in type order with no gaps: type 29 reads index
    // 28, the PFD row. A new row must keep its type equal to its position plus one.
    return &kKinds[static_cast<std::size_t>(type - 1)];
}

const char* TaskDataTableName(std::int32_t type)
{
    // A caller must check for null before putting the name into a statement. The name itself is a
    // constant and stays valid for the program's run.
    const TaskDataElementKind* kind = FindTaskDataElementKind(type);
    return kind != nullptr ? kind->table : nullptr;
}

const std::vector<std::string>& TaskDataCreateStatements()
{
    // A local static is initialised once even when several threads arrive together, and the
    // returned reference stays valid until the program exits.
    static const std::vector<std::string> statements = BuildCreateStatements();
    return statements;
}

const std::vector<std::string>& TaskDataIndexStatements()
{
    static const std::vector<std::string> statements = BuildIndexStatements();
    return statements;
}

std::uint32_t CreateTaskDataTables(TaskDataDatabaseAccessor& accessor)
{
    // Tables are queued first, because CREATE INDEX fails when its table doesn't exist yet. Up to
    // 48 + 46 = 94 statements go into the batch.
    for (const std::string& sql : TaskDataCreateStatements())
        accessor.QueueStatement(TaskDataStatement(sql.c_str()));
    for (const std::string& sql : TaskDataIndexStatements())
        accessor.QueueStatement(TaskDataStatement(sql.c_str()));
    // Nothing is checked while queueing, so this status is the only result the caller gets.
    return accessor.CommitBatch();
}
