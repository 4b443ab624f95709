#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TaskDataDatabaseAccessor;

// The cell of an attribute that is not set, whatever the column's type.
inline constexpr char TASKDATA_EMPTY_MARKER[] = "_QB_DB_N_D_";

// Element type codes: 1 to 45 the ISO 11783-10 kinds in the alphabetical
// order of their element names, 24 the root, 46 an element the reader did
// not recognise. 0 means "no element".
inline constexpr std::int32_t TASKDATA_ASP_ELEMENT_TYPE = 1;
inline constexpr std::int32_t TASKDATA_CCT_ELEMENT_TYPE = 2;
inline constexpr std::int32_t TASKDATA_CCG_ELEMENT_TYPE = 3;
inline constexpr std::int32_t TASKDATA_CCL_ELEMENT_TYPE = 4;
inline constexpr std::int32_t TASKDATA_CLD_ELEMENT_TYPE = 5;
inline constexpr std::int32_t TASKDATA_CRG_ELEMENT_TYPE = 6;
inline constexpr std::int32_t TASKDATA_CAN_ELEMENT_TYPE = 7;
inline constexpr std::int32_t TASKDATA_CNN_ELEMENT_TYPE = 8;
inline constexpr std::int32_t TASKDATA_CTP_ELEMENT_TYPE = 9;
inline constexpr std::int32_t TASKDATA_CVT_ELEMENT_TYPE = 10;
inline constexpr std::int32_t TASKDATA_CPC_ELEMENT_TYPE = 11;
inline constexpr std::int32_t TASKDATA_CTR_ELEMENT_TYPE = 12;
inline constexpr std::int32_t TASKDATA_DLT_ELEMENT_TYPE = 13;
inline constexpr std::int32_t TASKDATA_DLV_ELEMENT_TYPE = 14;
inline constexpr std::int32_t TASKDATA_DVC_ELEMENT_TYPE = 15;
inline constexpr std::int32_t TASKDATA_DAN_ELEMENT_TYPE = 16;
inline constexpr std::int32_t TASKDATA_DET_ELEMENT_TYPE = 17;
inline constexpr std::int32_t TASKDATA_DOR_ELEMENT_TYPE = 18;
inline constexpr std::int32_t TASKDATA_DPD_ELEMENT_TYPE = 19;
inline constexpr std::int32_t TASKDATA_DPT_ELEMENT_TYPE = 20;
inline constexpr std::int32_t TASKDATA_DVP_ELEMENT_TYPE = 21;
inline constexpr std::int32_t TASKDATA_FRM_ELEMENT_TYPE = 22;
inline constexpr std::int32_t TASKDATA_GRD_ELEMENT_TYPE = 23;
inline constexpr std::int32_t TASKDATA_ROOT_ELEMENT_TYPE = 24;
inline constexpr std::int32_t TASKDATA_LSG_ELEMENT_TYPE = 25;
inline constexpr std::int32_t TASKDATA_OTQ_ELEMENT_TYPE = 26;
inline constexpr std::int32_t TASKDATA_OTR_ELEMENT_TYPE = 27;
inline constexpr std::int32_t TASKDATA_OTP_ELEMENT_TYPE = 28;
inline constexpr std::int32_t TASKDATA_PFD_ELEMENT_TYPE = 29;
inline constexpr std::int32_t TASKDATA_PNT_ELEMENT_TYPE = 30;
inline constexpr std::int32_t TASKDATA_PLN_ELEMENT_TYPE = 31;
inline constexpr std::int32_t TASKDATA_PTN_ELEMENT_TYPE = 32;
inline constexpr std::int32_t TASKDATA_PDV_ELEMENT_TYPE = 33;
inline constexpr std::int32_t TASKDATA_PDT_ELEMENT_TYPE = 34;
inline constexpr std::int32_t TASKDATA_PAN_ELEMENT_TYPE = 35;
inline constexpr std::int32_t TASKDATA_PGP_ELEMENT_TYPE = 36;
inline constexpr std::int32_t TASKDATA_TSK_ELEMENT_TYPE = 37;
inline constexpr std::int32_t TASKDATA_TIM_ELEMENT_TYPE = 38;
inline constexpr std::int32_t TASKDATA_TLG_ELEMENT_TYPE = 39;
inline constexpr std::int32_t TASKDATA_TZN_ELEMENT_TYPE = 40;
inline constexpr std::int32_t TASKDATA_VPN_ELEMENT_TYPE = 41;
inline constexpr std::int32_t TASKDATA_WKR_ELEMENT_TYPE = 42;
inline constexpr std::int32_t TASKDATA_WAN_ELEMENT_TYPE = 43;
inline constexpr std::int32_t TASKDATA_XFC_ELEMENT_TYPE = 44;
inline constexpr std::int32_t TASKDATA_XFR_ELEMENT_TYPE = 45;
inline constexpr std::int32_t TASKDATA_UNKNOWN_ELEMENT_TYPE = 46;
inline constexpr std::int32_t TASKDATA_ELEMENT_TYPE_COUNT = 47;

// Table names; every statement names its tables through these.
inline constexpr char TASKDATA_ASP_ELEMENT_TABLE[] = "TASKDATA_ASP_ELEMENT_TABLE";
inline constexpr char TASKDATA_CCT_ELEMENT_TABLE[] = "TASKDATA_CCT_ELEMENT_TABLE";
inline constexpr char TASKDATA_CCG_ELEMENT_TABLE[] = "TASKDATA_CCG_ELEMENT_TABLE";
inline constexpr char TASKDATA_CCL_ELEMENT_TABLE[] = "TASKDATA_CCL_ELEMENT_TABLE";
inline constexpr char TASKDATA_CLD_ELEMENT_TABLE[] = "TASKDATA_CLD_ELEMENT_TABLE";
inline constexpr char TASKDATA_CRG_ELEMENT_TABLE[] = "TASKDATA_CRG_ELEMENT_TABLE";
inline constexpr char TASKDATA_CAN_ELEMENT_TABLE[] = "TASKDATA_CAN_ELEMENT_TABLE";
inline constexpr char TASKDATA_CNN_ELEMENT_TABLE[] = "TASKDATA_CNN_ELEMENT_TABLE";
inline constexpr char TASKDATA_CTP_ELEMENT_TABLE[] = "TASKDATA_CTP_ELEMENT_TABLE";
inline constexpr char TASKDATA_CVT_ELEMENT_TABLE[] = "TASKDATA_CVT_ELEMENT_TABLE";
inline constexpr char TASKDATA_CPC_ELEMENT_TABLE[] = "TASKDATA_CPC_ELEMENT_TABLE";
inline constexpr char TASKDATA_CTR_ELEMENT_TABLE[] = "TASKDATA_CTR_ELEMENT_TABLE";
inline constexpr char TASKDATA_DLT_ELEMENT_TABLE[] = "TASKDATA_DLT_ELEMENT_TABLE";
inline constexpr char TASKDATA_DLV_ELEMENT_TABLE[] = "TASKDATA_DLV_ELEMENT_TABLE";
inline constexpr char TASKDATA_DVC_ELEMENT_TABLE[] = "TASKDATA_DVC_ELEMENT_TABLE";
inline constexpr char TASKDATA_DAN_ELEMENT_TABLE[] = "TASKDATA_DAN_ELEMENT_TABLE";
inline constexpr char TASKDATA_DET_ELEMENT_TABLE[] = "TASKDATA_DET_ELEMENT_TABLE";
inline constexpr char TASKDATA_DOR_ELEMENT_TABLE[] = "TASKDATA_DOR_ELEMENT_TABLE";
inline constexpr char TASKDATA_DPD_ELEMENT_TABLE[] = "TASKDATA_DPD_ELEMENT_TABLE";
inline constexpr char TASKDATA_DPT_ELEMENT_TABLE[] = "TASKDATA_DPT_ELEMENT_TABLE";
inline constexpr char TASKDATA_DVP_ELEMENT_TABLE[] = "TASKDATA_DVP_ELEMENT_TABLE";
inline constexpr char TASKDATA_FRM_ELEMENT_TABLE[] = "TASKDATA_FRM_ELEMENT_TABLE";
inline constexpr char TASKDATA_GRD_ELEMENT_TABLE[] = "TASKDATA_GRD_ELEMENT_TABLE";
inline constexpr char TASKDATA_ISO11783_TASKDATA_ELEMENT_TABLE[] = "TASKDATA_ISO11783_TASKDATA_ELEMENT_TABLE";
inline constexpr char TASKDATA_LSG_ELEMENT_TABLE[] = "TASKDATA_LSG_ELEMENT_TABLE";
inline constexpr char TASKDATA_OTQ_ELEMENT_TABLE[] = "TASKDATA_OTQ_ELEMENT_TABLE";
inline constexpr char TASKDATA_OTR_ELEMENT_TABLE[] = "TASKDATA_OTR_ELEMENT_TABLE";
inline constexpr char TASKDATA_OTP_ELEMENT_TABLE[] = "TASKDATA_OTP_ELEMENT_TABLE";
inline constexpr char TASKDATA_PFD_ELEMENT_TABLE[] = "TASKDATA_PFD_ELEMENT_TABLE";
inline constexpr char TASKDATA_PNT_ELEMENT_TABLE[] = "TASKDATA_PNT_ELEMENT_TABLE";
inline constexpr char TASKDATA_PLN_ELEMENT_TABLE[] = "TASKDATA_PLN_ELEMENT_TABLE";
inline constexpr char TASKDATA_PTN_ELEMENT_TABLE[] = "TASKDATA_PTN_ELEMENT_TABLE";
inline constexpr char TASKDATA_PDV_ELEMENT_TABLE[] = "TASKDATA_PDV_ELEMENT_TABLE";
inline constexpr char TASKDATA_PDT_ELEMENT_TABLE[] = "TASKDATA_PDT_ELEMENT_TABLE";
inline constexpr char TASKDATA_PAN_ELEMENT_TABLE[] = "TASKDATA_PAN_ELEMENT_TABLE";
inline constexpr char TASKDATA_PGP_ELEMENT_TABLE[] = "TASKDATA_PGP_ELEMENT_TABLE";
inline constexpr char TASKDATA_TSK_ELEMENT_TABLE[] = "TASKDATA_TSK_ELEMENT_TABLE";
inline constexpr char TASKDATA_TIM_ELEMENT_TABLE[] = "TASKDATA_TIM_ELEMENT_TABLE";
inline constexpr char TASKDATA_TLG_ELEMENT_TABLE[] = "TASKDATA_TLG_ELEMENT_TABLE";
inline constexpr char TASKDATA_TZN_ELEMENT_TABLE[] = "TASKDATA_TZN_ELEMENT_TABLE";
inline constexpr char TASKDATA_VPN_ELEMENT_TABLE[] = "TASKDATA_VPN_ELEMENT_TABLE";
inline constexpr char TASKDATA_WKR_ELEMENT_TABLE[] = "TASKDATA_WKR_ELEMENT_TABLE";
inline constexpr char TASKDATA_WAN_ELEMENT_TABLE[] = "TASKDATA_WAN_ELEMENT_TABLE";
inline constexpr char TASKDATA_XFC_ELEMENT_TABLE[] = "TASKDATA_XFC_ELEMENT_TABLE";
inline constexpr char TASKDATA_XFR_ELEMENT_TABLE[] = "TASKDATA_XFR_ELEMENT_TABLE";
inline constexpr char TASKDATA_UNKNOWN_ELEMENT_TABLE[] = "TASKDATA_UNKNOWN_ELEMENT_TABLE";
inline constexpr char TASKDATA_UNKNOWN_ATTRIBUTE_TABLE[] = "TASKDATA_UNKNOWN_ATTRIBUTE_TABLE";
inline constexpr char TASKDATA_ISO_ELEMENT_ID_TABLE[] = "TASKDATA_ISO_ELEMENT_ID_TABLE";

inline constexpr std::size_t TASKDATA_TABLE_COUNT = 48;

// One element kind of the file: its type code, its three-letter XML code
// ("ISO" for the root, "UNKNOWN" for 46, as the id table names its column),
// its table and the attribute columns that follow the four common ones.
struct TaskDataElementKind {
    std::int32_t type;
    const char* code;
    const char* table;
    const char* attributeColumns;
};

// The 46 kinds in type order (1 to 46).
const std::array<TaskDataElementKind, 46>& TaskDataElementKinds();
// The kind of a type code 1 to 46, null for any other.
const TaskDataElementKind* FindTaskDataElementKind(std::int32_t type);
// The table of a type code 1 to 46, null for any other.
const char* TaskDataTableName(std::int32_t type);

// The 48 CREATE TABLE statements in creation order: the element tables 1 to
// 45, the unknown-element, unknown-attribute and element id tables.
const std::vector<std::string>& TaskDataCreateStatements();
// The parent indexes that the element loaders look children up by.
const std::vector<std::string>& TaskDataIndexStatements();

// Queues every CREATE statement and parent index and commits them as one
// batch; the accessor's CommitBatch status. Existing tables keep their rows.
std::uint32_t CreateTaskDataTables(TaskDataDatabaseAccessor& accessor);
