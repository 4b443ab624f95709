#pragma once

#include <cstdint>
#include <string>

#include "BDC/BDC_ERID.hpp"

class BDC_EntityReplicationNamedStateType;
class BDC_EntityReplicationType;
class BDC_EntityVersion;
class BDC_NamedStateType;
class BDC_Operation;
class BDC_SetupRoot;
class DateTime;
class DefinedTypeValue;
class VariableNumber;
class XMLPatternNode;

// The readers every setup-file handler shares. Nothing here asserts on what
// a file holds: each reader reports an absent or unreadable value and the
// handler decides.

// The attribute's text, or null when the element lacks it.
const char* BDC_AttributeText(const XMLPatternNode* element, const char* name);

// Whether an ERID attribute was readable. Absent leaves the undefined ERID.
enum class BDC_ERIDText { Absent, Read, Malformed };
BDC_ERIDText BDC_ReadERIDAttribute(const XMLPatternNode* element, const char* name, BDC_ERID& erid);
BDC_ERIDText ReadERID(const XMLPatternNode* element, BDC_ERID& erid);
BDC_ERIDText ReadParentERID(const XMLPatternNode* element, BDC_ERID& erid);
// "eridRef": true when present (and readable).
bool ReadERIDRef(const XMLPatternNode* element, BDC_ERID& erid);
// "erid", and "name" when present.
BDC_ERIDText ReadIdentity(const XMLPatternNode* element, BDC_ERID& erid, std::string& name);
// "lastModified" and "sourceNode" when present; false when present and unreadable.
bool ReadVersion(const XMLPatternNode* element, BDC_EntityVersion& entity);
bool ReadVersion(const XMLPatternNode* element, BDC_NamedStateType& item);
// The version, then "active" when present.
bool ReadState(const XMLPatternNode* element, BDC_EntityReplicationNamedStateType& entity);

// Blanks, a sign, digits up to the first other character; 0 without digits;
// clamped to the 32-bit range instead of overflowing.
std::int32_t BDC_ParseDecimal(const char* text);
bool ReadIntAttribute(const XMLPatternNode* element, const char* name, std::int32_t& value);
// The same rules for 32-bit ids written unsigned ("%u"): the range reaches
// 2^32 - 1, and a negative value wraps (-1 is 0xFFFFFFFF).
std::uint32_t BDC_ParseDecimalId(const char* text);
bool ReadIdAttribute(const XMLPatternNode* element, const char* name, std::uint32_t& id);
bool ReadStringAttribute(const XMLPatternNode* element, const char* name, std::string& text);
// 1, T, t, Y, y first: true; anything else false.
bool ParseBoolean(const char* text);
// YYYY-MM-DDThh:mm:ss[.sss](Z|+hh:mm|-hh:mm); false when the text is too
// short or not made of digits where digits belong (the time is then unchanged).
bool ParseTimeStamp(const char* text, DateTime& time);
// "value", "sourceUOM", "variableRepresentation" (a tag or a domain id); 81
// without a representation, else the status of setting the number.
std::uint32_t ReadVariableNumber(const XMLPatternNode* element, VariableNumber& number);
// "value" (member id) and "definedTypeRepresentation" (representation id);
// the status of selecting them, 81 when no member ends up selected.
std::uint32_t ReadDefinedTypeValue(const XMLPatternNode* element, DefinedTypeValue& value);

// The entity the parent element's "erid" names, or null.
BDC_EntityReplicationType* FindParentEntity(const XMLPatternNode* element, BDC_SetupRoot* root);
// The operation a "ProductInfo" element belongs to, of any kind of task:
// the Operation element two levels up gives the id, its parent the task.
BDC_Operation* FindOperationOfProductInfo(const XMLPatternNode* element, BDC_SetupRoot* root);
// The n-th ancestor; 4 when the chain ends earlier.
std::uint32_t GetAncestor(const XMLPatternNode* element, int n, const XMLPatternNode*& ancestor);
