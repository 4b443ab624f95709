#include "ISOTaskData/ElementTypeCodes.hpp"

#include <map>
#include <mutex>
#include <string>

#include "ISOTaskData/TaskDataSchema.hpp"

namespace {

struct CodeTables {
    std::map<std::string, std::int32_t, std::less<>> codeToType;
    std::map<std::int32_t, std::string> typeToCode;
};

CodeTables& Tables()
{
    static CodeTables tables;
    return tables;
}

std::once_flag g_built;

}  // namespace

void BuildElementTypeCodeTables()
{
    std::call_once(g_built, [] {
        CodeTables& tables = Tables();
        for (const TaskDataElementKind& kind : TaskDataElementKinds()) {
            if (kind.type == TASKDATA_PLN_ELEMENT_TYPE || kind.type == TASKDATA_UNKNOWN_ELEMENT_TYPE)
                continue;
            tables.codeToType[kind.code] = kind.type;
            tables.typeToCode[kind.type] = kind.type == TASKDATA_ROOT_ELEMENT_TYPE ? "ISO11783_TaskData" : kind.code;
        }
    });
}

bool FindElementTypeOfCode(const char* code, std::int32_t& type)
{
    BuildElementTypeCodeTables();
    const auto& map = Tables().codeToType;
    const auto it = map.find(std::string_view(code));
    if (it == map.end())
        return false;
    type = it->second;
    return true;
}

const char* FindElementCodeOfType(std::int32_t type)
{
    BuildElementTypeCodeTables();
    const auto& map = Tables().typeToCode;
    const auto it = map.find(type);
    return it != map.end() ? it->second.c_str() : nullptr;
}
