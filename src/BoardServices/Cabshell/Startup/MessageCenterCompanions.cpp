#include "Startup/MessageCenterCompanions.hpp"

#include "DiagnosticNode/OBDNodeTask.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "PlatformUI/PlatformUI.hpp"
#include "PlatformVI/PlatformVIApp.hpp"
#include "PlatformVT/VTVersions.hpp"
#include "Reprogramming/ReprogrammingPFDevices.hpp"
#include "Reprogramming/ReprogrammingTask.hpp"
#include "Reprogramming/RpgCommon.hpp"
#include "ReprogrammingUI/ReprogrammingUI.hpp"

namespace {

void StartReprogramming(PlatformVIKX3* app)
{
    ReprogrammingTaskSpawn(app);
    ReprogrammingPFDevicesSpawn();
}

void DeleteStoredPools() { VTDeleteStoredPools(); }

void StartPlatformUI(PlatformVIKX3* app) { PlatformUISpawn(app, &DeleteStoredPools); }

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
    if (code == nullptr || code[0] == 0)
        return;
    RpgMessage m(MT_RPG_LANGUAGE, 44);
    m.Put<char>(20, code[0]);
    m.Put<char>(21, code[1]);
    const std::uint32_t queue = MsgQFindByName(PlatformUI::kQueueName);
    if (queue != MSGQ_NULL_ID)
        MsgQSend(queue, m.bytes, m.size, 0);
}

constexpr PlatformVICompanions kCompanions{&StartReprogramming,
                                           &StartPlatformUI,
                                           &StartOBDNode,
                                           &OBDNodeAddress,
                                           &OBDNodePower,
                                           &LanguageChanged,
                                           &ReprogrammingUIMaskChanged,
                                           &ReprogrammingBeginClaims,
                                           &ReprogrammingEndClaims};

}  // namespace

void MessageCenterCompanionsInstall() { PlatformVISetCompanions(&kCompanions); }
