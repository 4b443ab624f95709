#include "FDSRDataObjects/FDSRHarvestContext.hpp"

#include "FDSRDataObjects/FDSRRepresentationTags.hpp"
#include "OSWrapper/Assert.hpp"
#include "OSWrapper/StatusCodes.hpp"

using namespace FDSRContextFields;

namespace {
constexpr const char* kSource = "FDSRHarvestContext";
}

static_assert(FDSRHarvestContext::PAYLOAD_MAX_SIZE <= FDSRHarvestContext::RESERVED_SIZE);

FDSRHarvestContext::FDSRHarvestContext()
{
    const StatusCode status = m_loadType.SetValue(FDSR_DT_LOAD_TYPE, FDSR_MEMBER_LOAD_BULK);
    NRV_ASSERT(SC_SUCCESS == status, kSource);
}

bool FDSRHarvestContext::GetHarvestControllerType(std::uint32_t& type) const
{
    type = m_harvestControllerType;
    return true;
}

bool FDSRHarvestContext::SetHarvestControllerType(std::uint32_t type)
{
    m_harvestControllerType = type;
    return true;
}

bool FDSRHarvestContext::GetCropType(std::uint32_t& type) const
{
    type = m_cropType;
    return true;
}

bool FDSRHarvestContext::SetCropType(std::uint32_t type)
{
    m_cropType = type;
    return true;
}

bool FDSRHarvestContext::GetCropBrand(BDC_ERID& id) const
{
    id = m_cropBrand;
    return true;
}

bool FDSRHarvestContext::SetCropBrand(const BDC_ERID& id)
{
    m_cropBrand = id;
    return true;
}

bool FDSRHarvestContext::GetCropVariety(BDC_ERID& id) const
{
    id = m_cropVariety;
    return true;
}

bool FDSRHarvestContext::SetCropVariety(const BDC_ERID& id)
{
    m_cropVariety = id;
    return true;
}

bool FDSRHarvestContext::GetReservedFlag(bool& flag) const
{
    flag = m_reservedFlag;
    return true;
}

bool FDSRHarvestContext::SetReservedFlag(bool flag)
{
    m_reservedFlag = flag;
    return true;
}

bool FDSRHarvestContext::GetLoadType(DefinedTypeValue* type) const
{
    if (type == nullptr)
        return false;
    *type = m_loadType;
    return true;
}

bool FDSRHarvestContext::SetLoadType(const DefinedTypeValue& type)
{
    if (type.GetRepresentation() == nullptr)
        return false;
    m_loadType = type;
    return true;
}

bool FDSRHarvestContext::GetLoadNumber(std::uint32_t& number) const
{
    number = m_loadNumber;
    return true;
}

bool FDSRHarvestContext::SetLoadNumber(std::uint32_t number)
{
    m_loadNumber = number;
    return true;
}

bool FDSRHarvestContext::GetLoadCart(BDC_ERID& id) const
{
    id = m_loadCart;
    return true;
}

bool FDSRHarvestContext::SetLoadCart(const BDC_ERID& id)
{
    m_loadCart = id;
    return true;
}

bool FDSRHarvestContext::GetLoadDestination(BDC_ERID& id) const
{
    id = m_loadDestination;
    return true;
}

bool FDSRHarvestContext::SetLoadDestination(const BDC_ERID& id)
{
    m_loadDestination = id;
    return true;
}

bool FDSRHarvestContext::GetResidueManagement(BDC_ERID& id) const
{
    id = m_residueManagement;
    return true;
}

bool FDSRHarvestContext::SetResidueManagement(const BDC_ERID& id)
{
    m_residueManagement = id;
    return true;
}

bool FDSRHarvestContext::GetTurnOut(float& turnOut) const
{
    turnOut = m_turnOut;
    return true;
}

bool FDSRHarvestContext::SetTurnOut(float turnOut)
{
    m_turnOut = turnOut;
    return true;
}

bool FDSRHarvestContext::GetModuleId(std::string& id) const
{
    id = m_moduleId;
    return true;
}

bool FDSRHarvestContext::SetModuleId(const std::string& id)
{
    m_moduleId = id;
    return true;
}

bool FDSRHarvestContext::GetControllerSettings(FDSRContextControllerSettings& settings) const
{
    settings = m_controllerSettings;
    return true;
}

bool FDSRHarvestContext::SetControllerSettings(const FDSRContextControllerSettings& settings)
{
    m_controllerSettings = settings;
    return true;
}

void FDSRHarvestContext::Serialize(Writer& out) const
{
    out.Word(m_harvestControllerType);
    out.Word(m_cropType);
    out.Word(m_loadNumber);
    out.Id(m_cropVariety);
    out.Id(m_cropBrand);
    out.DefinedValue(m_loadType);
    out.Id(m_loadCart);
    out.Id(m_loadDestination);
    out.Id(m_residueManagement);
    out.Float(m_turnOut);
    out.Text(m_moduleId);
    out.Flag(m_reservedFlag);
    m_controllerSettings.Serialize(out);
}

void FDSRHarvestContext::Deserialize(Reader& in, std::uint32_t storedVersion)
{
    in.Word(m_harvestControllerType);
    in.Word(m_cropType);
    in.Word(m_loadNumber);
    in.Id(m_cropVariety);
    in.Id(m_cropBrand);
    DefinedTypeValue loadType;
    in.DefinedValue(loadType);
    if (in.Ok())
        SetLoadType(loadType);
    in.Id(m_loadCart);
    in.Id(m_loadDestination);
    in.Id(m_residueManagement);
    in.Float(m_turnOut);
    in.Text(m_moduleId);
    in.Flag(m_reservedFlag);
    if (storedVersion >= 8)
        m_controllerSettings.Deserialize(in);
}
