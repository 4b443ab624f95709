/*
 * Runs the request sequence that rate controllers share, keeping its state in the implement's
 * ConfigStep and RequestedStep. The two are equal when a step still has to be asked for; sending
 * moves RequestedStep one ahead, and the implement's reply handler brings ConfigStep level again.
 * The last request comes from the caller's autoSend, after which both jump to the running step.
 */
#include "CAN_Implements/CAN_StepConfiguration.hpp"

#include "CAN_Implements/CAN_60_61_Implement.hpp"
#include "CAN_Messages/CAN_60Type137_RequestPeriodicMessages_T.hpp"
#include "CAN_Messages/CAN_61Type129_RequestMachineInfo_T.hpp"
#include "CAN_Messages/CAN_61Type130_RequestImplementConfig_T.hpp"
#include "CAN_Messages/CAN_61Type131_RequestImplementWidth_T.hpp"
#include "CAN_Messages/CAN_61Type132_RequestMeterConfig_T.hpp"
#include "CAN_Messages/CAN_61Type134_RequestMessages_T.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "OSWrapper/Assert.hpp"

namespace {

constexpr const char* kSource = "Documentation\\ImplementInterfaces\\CAN_Implements\\CAN_StepConfiguration";
constexpr std::uint32_t kSilenceMs = 6000;

// Sets the controller's address on every message, so the code that builds a request need not do
// it.
bool SendTo(const CAN_60_61_Implement& implement, CAN_MessageBase& message)
{
    message.SetDestinationAddress(implement.ControllerAddress);
    return implement.SendCANMessage(message);
}

// Every meter is asked; all must go out for the step to count as sent.
template <typename Build> bool SendPerMeter(const CAN_60_61_Implement& implement, Build build)
{
    bool all = true;
    for (const auto& meter : implement.GetMeterList()) {
        if (meter == nullptr)
            continue;
        auto message = build(static_cast<std::uint8_t>(meter->MeterNumber));
        // The send stands before all, because the other way round && would skip the remaining
        // meters after one failure.
        all = SendTo(implement, message) && all;
    }
    return all;
}

bool SendStepRequest(const CAN_60_61_Implement& implement, std::uint8_t step)
{
    switch (step) {
    case CAN_STEP_REQUEST_MACHINE_INFO: {
        CAN_61Type129_RequestMachineInfo_T request;
        return SendTo(implement, request);
    }
    case CAN_STEP_REQUEST_IMPLEMENT_CONFIG: {
        CAN_61Type130_RequestImplementConfig_T request;
        return SendTo(implement, request);
    }
    case CAN_STEP_REQUEST_IMPLEMENT_WIDTH: {
        CAN_61Type131_RequestImplementWidth_T request;
        return SendTo(implement, request);
    }
    case CAN_STEP_REQUEST_METER_CONFIG:
        return SendPerMeter(implement, [](std::uint8_t number) {
            CAN_61Type132_RequestMeterConfig_T request;
            request.SetMeterNumber(number);
            return request;
        });
    case CAN_STEP_REQUEST_METER_CONFIG_EXT:
        return SendPerMeter(implement, [](std::uint8_t number) {
            CAN_61Type134_RequestMessages_T request;
            request.SetTarget(number);
            request.AddRequest(CAN_61_METER_CONFIG_EXT);
            return request;
        });
    // Steps from 5 on have no request here; step 5 goes through autoSend.
    default:
        return false;
    }
}

} // namespace

bool CAN_StepConfigurationRequestPeriodic(const CAN_60_61_Implement& implement, std::uint8_t scope,
                                          std::initializer_list<std::uint8_t> types, std::uint8_t structure)
{
    constexpr std::uint8_t kPeriod = 100;
    CAN_60Type137_RequestPeriodicMessages_T request;
    request.SetTarget(scope);
    for (std::uint8_t type : types)
        request.AddPeriodicRequest(type, kPeriod);
    // 0 means no structure, so a call with an empty type list and a structure asks for that
    // structure alone.
    if (structure != 0)
        request.AddPeriodicStructureRequest(structure, kPeriod);
    return SendTo(implement, request);
}

const char* CAN_StepConfigurationStepName(std::uint8_t step)
{
    // Indexed by the step's value, so the order has to follow CAN_StepConfigurationStep.
    static constexpr const char* kNames[] = {
        "REQUEST_MACHINE_INFO_STATE",  "REQUEST_IMPLEMENT_CONFIG_STATE",  "REQUEST_IMPLEMENT_WIDTH_STATE",
        "REQUEST_METER_CONFIG_STATE",  "REQUEST_METER_CONFIG_EXT_STATE",  "REQUEST_AUTO_SEND_STATE",
    };
    return step < std::size(kNames) ? kNames[step] : "";
}

void CAN_StepConfigurationProcess(CAN_60_61_Implement& implement, const char* family,
                                  const std::function<bool()>& autoSend)
{
    // A reply is still awaited. Returning before StopTimer lets the 6 s of the request already
    // sent run on, so repeated passes cannot put off the restart.
    if (implement.RequestedStep != implement.ConfigStep)
        return;
    implement.StopTimer();
    // Kept apart because ConfigStep becomes 6 below, while the log needs the step that was asked
    // for.
    const std::uint8_t step = implement.ConfigStep;
    bool sent = true;
    if (step < CAN_STEP_REQUEST_AUTO_SEND) {
        sent = SendStepRequest(implement, step);
        // From 0 and 0 this gives RequestedStep 1 with ConfigStep 0, which blocks further passes
        // until the reply. After a failed send both stay equal and the next pass asks again.
        if (sent)
            ++implement.RequestedStep;
    } else if (step == CAN_STEP_REQUEST_AUTO_SEND) {
        sent = autoSend();
        if (sent) {
            implement.ConfigurationComplete();
            // Set after ConfigurationComplete, so both steps end at 6 whatever it does to them.
            // Being equal, they let each later pass through to renew the timer.
            implement.ConfigStep = CAN_STEP_RUNNING;
            implement.RequestedStep = CAN_STEP_RUNNING;
        }
    } else if (step != CAN_STEP_RUNNING) {
        AssertionFailed("false", kSource, __LINE__);
    }
    if (!sent)
        DebugHistoryLog(ImplementInterfacesLog(),
                        "ERROR - %s - ProcessCurrentState() - Error sending message in CAN_%s_%s", family, family,
                        CAN_StepConfigurationStepName(step));
    implement.StartTimer(kSilenceMs);
    implement.OnProcessCurrentState();
}
