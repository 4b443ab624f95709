#include "FDSRDataObjects/FDSRLoad.hpp"

#include "FDSRDataObjects/FDSRRepresentationTags.hpp"

namespace {

bool CopyValid(const VariableNumber& stored, VariableNumber* out)
{
    if (out == nullptr || !stored.IsValid())
        return false;
    *out = stored;
    return true;
}

bool StoreValid(VariableNumber& stored, const VariableNumber& value)
{
    if (!value.IsValid())
        return false;
    stored = value;
    return true;
}

}  // namespace

FDSRHarvestLoad::FDSRHarvestLoad() { m_loadType.SetValue(FDSR_DT_LOAD_TYPE, FDSR_MEMBER_LOAD_BULK); }

bool FDSRHarvestLoad::GetControllerType(std::int32_t& type) const
{
    type = m_controllerType;
    return true;
}

bool FDSRHarvestLoad::SetControllerType(std::int32_t type)
{
    m_controllerType = type;
    return true;
}

bool FDSRHarvestLoad::GetLoadType(DefinedTypeValue& type) const
{
    if (m_loadType.GetEnumerationMember() == nullptr)
        return false;
    type = m_loadType;
    return true;
}

bool FDSRHarvestLoad::SetLoadType(const DefinedTypeValue& type)
{
    if (type.GetEnumerationMember() == nullptr)
        return false;
    m_loadType = type;
    return true;
}

bool FDSRHarvestLoad::GetTurnOut(float& turnOut) const
{
    if (!(m_turnOut > 0.0f))
        return false;
    turnOut = m_turnOut;
    return true;
}

bool FDSRHarvestLoad::SetTurnOut(float turnOut)
{
    m_turnOut = turnOut;
    return true;
}

bool FDSRHarvestLoad::GetModuleId(std::string& id) const
{
    if (m_moduleId.empty())
        return false;
    id = m_moduleId;
    return true;
}

bool FDSRHarvestLoad::SetModuleId(const std::string& id)
{
    m_moduleId = id;
    return true;
}

FDSRApplicationLoad::FDSRApplicationLoad()
{
    m_quantity.SetValueWithUnitId(FDSR_REP_LOAD_QUANTITY, "seeds", 0.0);
    m_area.SetValueWithUnitId(FDSR_REP_LOAD_AREA, "ac", 0.0);
}

bool FDSRApplicationLoad::GetQuantity(VariableNumber* quantity) const { return CopyValid(m_quantity, quantity); }

bool FDSRApplicationLoad::SetQuantity(const VariableNumber& quantity) { return StoreValid(m_quantity, quantity); }

bool FDSRApplicationLoad::GetArea(VariableNumber* area) const { return CopyValid(m_area, area); }

bool FDSRApplicationLoad::SetArea(const VariableNumber& area) { return StoreValid(m_area, area); }
