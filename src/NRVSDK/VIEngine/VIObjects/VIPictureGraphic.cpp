#include "VIObjects/VIPictureGraphic.hpp"

#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/SharedMemory.hpp"
#include "VIAPI/VIAPI.hpp"
#include "VIObjects/VIMessageRows.hpp"
#include "VIObjects/VIRecord.hpp"
#include "VTPoolWriter/VTPoolWriterGraphics.hpp"

namespace {

using Self = VIPictureGraphic;
constexpr std::uint8_t kSharedImageAttribute = 200;
constexpr std::uint8_t kMapIdAttribute = 201;

const VIMessageRow<Self> kRows[] = {
    virows::Attribute<Self, &Self::OnChangeWidthResponse>(1),
    virows::Attribute<Self, &Self::OnChangeOptionsResponse>(2),
    virows::Attribute<Self, &Self::OnChangeTransparencyColourResponse>(3),
};

} // namespace

VIPictureGraphic::VIPictureGraphic(VIObjectPool* pool, std::uint16_t id, std::uint16_t width,
                                   std::uint16_t actualWidth, std::uint16_t actualHeight, std::uint8_t format,
                                   std::uint8_t options, std::uint8_t transparencyColour, std::uint32_t length,
                                   const std::uint8_t* rawData, const std::vector<VIMacroRef>& macros)
    : VIObject(pool, id)
{
    virecord::Append(pool, GetObjectId(), [&] {
        vtpoolwriter::Bytes raw;
        if (rawData != nullptr)
            raw.assign(rawData, rawData + length);
        // The raw data first: it would set a width of 0 to the actual width.
        return vtpoolwriter::Bytes(vtpoolwriter::PictureGraphic(GetObjectId())
                                       .RawData(actualWidth, actualHeight, std::move(raw))
                                       .Width(width)
                                       .Format(format)
                                       .Options(options)
                                       .TransparencyColour(transparencyColour)
                                       .Macros(virecord::Macros(macros, GetObjectId())));
    });
}

VIPictureGraphic::VIPictureGraphic(VIObjectPool* pool, std::uint16_t id) : VIObject(pool, id) {}

VIPictureGraphic::~VIPictureGraphic()
{
    if (m_regionId == 0)
        return;
    SharedData_RegionDetach(SELF_DOMAIN_ID, m_regionId);
    SharedData_RegionDelete(m_regionId);
}

std::uint32_t VIPictureGraphic::HandleMessage(VTMessage* message) { return VIDispatch(*this, message, kRows); }

std::uint32_t VIPictureGraphic::ChangeOptions(std::uint8_t options) { return SendAttribute(2, options); }
std::uint32_t VIPictureGraphic::ChangeTransparencyColour(std::uint8_t colour) { return SendAttribute(3, colour); }
std::uint32_t VIPictureGraphic::ChangeWidth(std::uint16_t width) { return SendAttribute(1, width); }
std::uint32_t VIPictureGraphic::OnChangeOptionsResponse(std::uint8_t, std::uint8_t) { return 0; }
std::uint32_t VIPictureGraphic::OnChangeTransparencyColourResponse(std::uint8_t, std::uint8_t) { return 0; }
std::uint32_t VIPictureGraphic::OnChangeWidthResponse(std::uint16_t, std::uint8_t) { return 0; }

std::uint32_t VIPictureGraphic::RefreshFromSharedBuffer()
{
    return VIAPI_ChangeAttribute(GetObjectId(), kSharedImageAttribute, m_regionId, Context());
}

std::uint32_t VIPictureGraphic::ChangeMapId(std::uint32_t mapId)
{
    return VIAPI_ChangeAttribute(GetObjectId(), kMapIdAttribute, mapId, Context());
}

void* VIPictureGraphic::CreateSharedBuffer(const char* name, std::uint32_t width, std::uint32_t height)
{
    if (m_regionId != 0)
        return nullptr;
    const std::uint64_t size = std::uint64_t{width} * height;
    if (size == 0 || size > kMaxSharedBytes) {
        DebugPrintf("VIPictureGraphic %u: no shared picture of %u x %u\n", unsigned(GetObjectId()), unsigned(width),
                    unsigned(height));
        return nullptr;
    }
    const std::uint32_t region = SharedData_RegionCreate(name, static_cast<std::uint32_t>(size), false, 0, nullptr,
                                                         nullptr, nullptr);
    if (region == NULL_REGION_ID)
        return nullptr;
    void* address = SharedData_RegionAttach(SELF_DOMAIN_ID, region);
    if (address == nullptr) {
        SharedData_RegionDelete(region);
        return nullptr;
    }
    m_regionId = region;
    return address;
}
