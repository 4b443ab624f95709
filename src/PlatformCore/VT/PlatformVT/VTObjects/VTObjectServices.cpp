#include "VTObjects/VTObjectServices.hpp"

#include <atomic>

#include "OSWrapper/DebugPrint.hpp"
#include "SoundManager/SoundManager.hpp"
#include "VTCommon/VTLanguages.hpp"
#include "VTCommon/VTMetrics.hpp"
#include "VTObjects/VTObjectPool.hpp"

namespace {
std::atomic<VTObjectServices*> g_services{nullptr};
}

void VTSetObjectServices(VTObjectServices* services) { g_services.store(services); }
VTObjectServices* VTGetObjectServices() { return g_services.load(); }

// The records outlive every pool: the terminal and its internal pools are
// destroyed with the program's other statics, and objects look at the
// records when they go.
VTPoolObjRef& VTPressedButtonRecord()
{
    static VTPoolObjRef& record = *new VTPoolObjRef;
    return record;
}

std::uint32_t& VTPressedButtonState()
{
    static std::uint32_t state = 0;
    return state;
}

VTPoolObjRef& VTOpenDropDownRecord()
{
    static VTPoolObjRef& record = *new VTPoolObjRef;
    return record;
}

VTPoolObjRef& VTNumberEditRecord()
{
    static VTPoolObjRef& record = *new VTPoolObjRef;
    return record;
}

bool VTIsOperatorInputActive()
{
    if (VTIsDropDownOpen() || !VTNumberEditRecord().IsNull())
        return true;
    VTObjectServices* services = VTGetObjectServices();
    return services != nullptr && (services->IsNumberPadOpen() || services->IsKeyboardOpen() || services->IsMenuOpen());
}

bool VTObjectServices::IsLanguageKnown(const char code[2]) { return VTFindLanguage(code) < kVTLanguageCount; }

void VTObjectServices::PlayToneForNode(std::uint8_t activations, std::uint16_t frequency, std::uint16_t onTime,
                                       std::uint16_t offTime, std::uint8_t node)
{
    ::PlayToneForNode(activations, frequency, onTime, offTime, node);
}

void VTObjectServices::SetNodeVolume(std::uint8_t volume, std::uint8_t node) { ::SetNodeVolume(volume, node); }

std::int32_t VTObjectServices::GetDecimalFormat() { return VTMetricsGetDecimalFormat(); }

std::string VTObjectServices::GetPoolName(const VTObjectPool& pool)
{
    char name[64] = {};
    pool.GetPoolFolder(name, sizeof name);
    return name;
}
