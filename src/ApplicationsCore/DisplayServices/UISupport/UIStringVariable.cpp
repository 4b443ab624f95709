#include "UISupport/UIStringVariable.hpp"

#include <string>

#include "UISupport/UIObjectRecord.hpp"
#include "VTPoolWriter/VTPoolWriter.hpp"

void UIStringVariable::GetObjectRecord(std::uint16_t objectId, const std::uint8_t*& record, std::uint32_t& size)
{
    static std::vector<std::uint8_t> s_record =
        vtpoolwriter::StringVariable(0, std::string(UIRunTimeTextLook::kLength, ' '));
    UIPatchObjectRecord(s_record, objectId, record, size);
}
