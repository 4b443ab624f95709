#include "Startup/MessageCenterCompanions.hpp"

#include "DiagnosticNode/OBDNodeTask.hpp"
#include "PlatformVI/PlatformVIApp.hpp"
#include "Reprogramming/ReprogrammingPFDevices.hpp"
#include "Reprogramming/ReprogrammingTask.hpp"
#include "Startup/PlaceholderTask.hpp"

namespace {

constexpr PlaceholderTaskInfo kPlatformUIStart{"PlatformUI", COMP_PLATFORM_UI, PlaceholderKind::Task, 0, 0, 4300};

void StartReprogramming(PlatformVIKX3* app)
{
    ReprogrammingTaskSpawn(app);
    ReprogrammingPFDevicesSpawn();
}

void StartPlatformUI(PlatformVIKX3*) { PlaceholderStart(kPlatformUIStart); }

void StartOBDNode(VIAPIContext* context, std::uint32_t vehicleNode, std::uint32_t implementNode)
{
    OBDNodeInit(context, vehicleNode, implementNode);
}

void OBDNodeAddress(std::uint8_t address, bool claimed)
{
    if (claimed)
        OBDNodeAddressClaimed();
    else
        OBDNodeSourceAddressChanged(address);
}

void OBDNodePower(std::uint8_t powerState) { OBDNodePowerStateChanged(powerState); }

void LanguageChanged(const char* code, bool changed)
{
    if (changed)
        ReprogrammingTaskLanguage(code);
}

constexpr PlatformVICompanions kCompanions{&StartReprogramming, &StartPlatformUI, &StartOBDNode,
                                           &OBDNodeAddress,     &OBDNodePower,    &LanguageChanged};

}  // namespace

void MessageCenterCompanionsInstall() { PlatformVISetCompanions(&kCompanions); }
