#pragma once

#include <cstdint>

// The two element code tables: three-letter XML code to element type code,
// and type code to name (the code, "ISO11783_TaskData" for the root). Both
// hold the 44 types 1 to 45 without the polygon (31), which has no XML id.
// Filled once; read afterwards from any thread without a lock. The accessor's
// LookupElementType and LookupElementCode read them.
void BuildElementTypeCodeTables();

// Exact, case-sensitive; the tables are built first when they are not yet.
bool FindElementTypeOfCode(const char* code, std::int32_t& type);
// The name, or null.
const char* FindElementCodeOfType(std::int32_t type);
