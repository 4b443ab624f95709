#include <gtest/gtest.h>

#include <string>

#include "BuildPaths.hpp"
#include "OBDTool/OBDToolPool.hpp"
#include "VIAPI/VIObjectPool.hpp"

namespace {

namespace pool = kx3::obdtool;
using kx3::VTType;

template <typename Object> constexpr bool Is(Object object, std::uint16_t id, VTType type)
{
    return object.id == id && Object::kType == type;
}

// The objects the tool's code addresses, each with the kind the commands it
// gets need.
static_assert(Is(pool::AddressesMask, 4068, VTType::DataMask));
static_assert(Is(pool::CodesMask, 4257, VTType::DataMask));
static_assert(Is(pool::CodeDetailsMask, 4155, VTType::DataMask));
static_assert(Is(pool::CodeDetailsMaskZero, 4156, VTType::DataMask));
static_assert(Is(pool::CodeDetailsMaskOne, 4157, VTType::DataMask));
static_assert(Is(pool::LeavePromptMask, 4314, VTType::DataMask));
static_assert(Is(pool::AddressesMainSlot, 4101, VTType::ObjectPointer));
static_assert(Is(pool::CodesMainSlot, 4039, VTType::ObjectPointer));
static_assert(Is(pool::AddressesModeSlot, 4000, VTType::ObjectPointer));
static_assert(Is(pool::MessageSlot, 4009, VTType::ObjectPointer));
static_assert(Is(pool::MessageText, 4116, VTType::OutputString));
static_assert(Is(pool::CodesArea, 4104, VTType::Container));
static_assert(Is(pool::DetailsArea, 4093, VTType::Container));
static_assert(Is(pool::RowFont, 4019, VTType::FontAttributes));
static_assert(Is(pool::ValueFont, 4035, VTType::FontAttributes));
static_assert(Is(pool::LongValueFont, 4310, VTType::FontAttributes));
static_assert(Is(pool::ValueInput, 4100, VTType::InputNumber));
static_assert(Is(pool::ValueText, 4034, VTType::OutputString));
static_assert(Is(pool::AllCodesKey, 4013, VTType::Button));
static_assert(Is(pool::StayKey, 4316, VTType::Button));
static_assert(Is(pool::LeaveKey, 4317, VTType::Button));
static_assert(Is(pool::InputSlot, 4119, VTType::ObjectPointer));
static_assert(Is(pool::KindUnused, 4043, VTType::StringVariable));
static_assert(Is(pool::KindInteractive, 4059, VTType::StringVariable));
static_assert(Is(pool::NoCodesText, 4301, VTType::StringVariable));
static_assert(Is(pool::AllCodesText, 4308, VTType::StringVariable));
// The codes of all nodes: the title says so once, and the slot beside it
// heads the list's controller column.
static_assert(Is(pool::ControllerColumnText, 4309, VTType::StringVariable));
static_assert(Is(pool::Occurrences, 4165, VTType::OutputNumber));

// The pool and its two language pools as the tool loads them from the
// content, and the VT+ file beside them.
TEST(OBDToolPool, ThePoolItsLanguagesAndItsVTPlusFileLoadFromTheContent)
{
    const std::string folder = std::string(NRV_GENERATED_CONTENT_DIR) + "/NAND Flash/sys/V_VERSION/PlatformVI/OBDTool/";
    for (const char* file : {"OBDTool.iop", "OBDTool.en.iop", "OBDTool.de.iop"}) {
        VIObjectPool objects;
        EXPECT_GT(objects.LoadPoolFile((folder + file).c_str(), false), 1u) << file;
    }
    VIObjectPool objects;
    EXPECT_EQ(objects.LoadVTPlusFromFile((folder + "OBDTool.vtp").c_str()), 0u);
}

}  // namespace
