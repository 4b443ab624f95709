#include "BoundaryRecording/BR_NoticeSender.hpp"

#include <cstring>

#include "BDC/BDC_ERID.hpp"
#include "BoundaryRecording/BR_BRContextData.hpp"
#include "BoundaryRecording/BR_Boundary.hpp"
#include "BoundaryRecording/BR_Messages.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/StatusCodes.hpp"

namespace {

constexpr IPCId_T kUserInterfaceQueueId = 0x0401002C;

BR_NumberImage ImageOf(const VariableNumber& number)
{
    const BaseNumber base = number.GetBaseNumber();
    BR_NumberImage image{};
    image.value = base.GetSourceValue();
    image.sourceUnit = base.GetSourceUnitOfMeasure();
    image.targetUnit = base.GetTargetUnitOfMeasure();
    image.targetValue = base.GetTargetValue();
    return image;
}

}  // namespace

BR_NoticeSender::BR_NoticeSender() : userInterface(kUserInterfaceQueueId) {}

BR_NoticeSender::~BR_NoticeSender() = default;

void BR_NoticeSender::Send(const void* message)
{
    if (userInterface.SendMessage(message, 0, 0) != SC_SUCCESS)
        DebugPrintf("BR_BL failed to send message to UI\n");
}

void BR_NoticeSender::SendStatus(std::uint32_t code, bool show)
{
    auto notice = IPCMakeMessage<BR_StatusNotice>(MT_BR_UI_NOTIFICATION);
    notice.kind = BR_NOTICE_STATUS;
    notice.code = code;
    notice.show = show ? 1 : 0;
    Send(&notice);
}

void BR_NoticeSender::SendSettings(const BR_BRContextData& context, std::uint32_t machineKind)
{
    auto notice = IPCMakeMessage<BR_SettingsNotice>(MT_BR_UI_NOTIFICATION);
    notice.kind = BR_NOTICE_SETTINGS;
    notice.boundaryType = context.GetBoundaryType();
    notice.lateralOffset = ImageOf(context.GetLateralOffset());
    notice.offsetSide = context.GetOffsetSide();
    notice.positionSource = context.GetPositionSource();
    std::memcpy(notice.headlandTag, context.GetHeadlandTag().GetID(), sizeof notice.headlandTag);
    notice.interiorId = context.GetInteriorId();
    notice.impassableInteriorId = context.GetImpassableInteriorId();
    notice.angleValue = ImageOf(context.GetAngleValue());
    notice.distanceValue1 = ImageOf(context.GetDistanceValue1());
    notice.distanceValue2 = ImageOf(context.GetDistanceValue2());
    notice.machineKind = machineKind;
    Send(&notice);
}

void BR_NoticeSender::SendState(std::int32_t state, std::uint16_t pauseReasons, const BR_Boundary* boundary,
                                bool force)
{
    if (!force && stateSent && state == lastState && pauseReasons == lastReasons)
        return;
    stateSent = true;
    lastState = state;
    lastReasons = pauseReasons;
    auto notice = IPCMakeMessage<BR_StateNotice>(MT_BR_UI_NOTIFICATION);
    notice.kind = BR_NOTICE_STATE;
    notice.state = static_cast<std::uint32_t>(state);
    notice.pauseReasons = pauseReasons;
    if (boundary != nullptr) {
        notice.boundaryType = boundary->GetBoundaryType();
        notice.passable = boundary->IsPassable() ? 1 : 0;
    }
    Send(&notice);
}

void BR_NoticeSender::SendCollection(const BDC_ERID& fieldId, double netAreaAcres, bool nothingDrawn)
{
    auto notice = IPCMakeMessage<BR_CollectionNotice>(MT_BR_UI_NOTIFICATION);
    notice.kind = BR_NOTICE_COLLECTION;
    std::memcpy(notice.fieldId, fieldId.GetID(), sizeof notice.fieldId);
    notice.netAreaAcres = netAreaAcres;
    notice.nothingDrawn = nothingDrawn ? 1 : 0;
    Send(&notice);
}
