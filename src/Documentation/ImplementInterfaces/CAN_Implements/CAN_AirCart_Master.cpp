#include "CAN_Implements/CAN_AirCart_Master.hpp"

#include "CAN_Implements/CAN_AirCart_MultiSection.hpp"
#include "CAN_Implements/CAN_AirCart_SingleSection.hpp"
#include "CAN_Messages/CAN_61Type129_RequestMachineInfo_T.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "ImplementModel/IImplementManager.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "OSWrapper/Assert.hpp"
#include "TimerService/TimerService.hpp"

namespace {

constexpr const char* kSource = "Documentation\\ImplementInterfaces\\CAN_Implements\\CAN_AirCart_Master";
constexpr std::uint8_t kVariantSingle = 0;
constexpr std::uint8_t kVariantSingleUnset = 255;
constexpr std::uint8_t kVariantMulti = 2;

} // namespace

CAN_AirCart_Master::CAN_AirCart_Master(IImplementManager* manager)
    : PollTimerId(FDSRGetNextUniqueID()), Manager(manager)
{
    Models[SINGLE_SECTION] = std::make_unique<CAN_AirCart_SingleSection>();
    Models[MULTI_SECTION] = std::make_unique<CAN_AirCart_MultiSection>();
    ControllerAddress = CAN_ADDRESS_AIR_CART;
    ImplementType = 0;
    StartTimer(SILENCE_MS);
    PollTimer.SetOwnerQueue(ImplementModelGetTaskQueue());
    PollTimer.Start(TIMER_PERIODIC, POLL_PERIOD_MS, PollTimerId);
}

CAN_AirCart_Master::~CAN_AirCart_Master()
{
    PollTimer.Stop();
    StopTimer();
    for (auto& model : Models) {
        model->StopTimer();
        if (Manager != nullptr && Manager->IsImplementPresent(model.get()))
            Manager->RemoveImplement(model.get());
        model.reset();
    }
}

void CAN_AirCart_Master::HandleCANMessage(CAN_MessageBase* message)
{
    if (message == nullptr || message->GetLength() < 2 || message->GetSourceAddress() != ControllerAddress)
        return;
    if (message->GetByte(CAN_COMMAND) == CAN_61_ID && message->GetByte(CAN_TYPE) == CAN_61_MACHINE_INFO)
        HandleMachineInfo(*message);
    ProcessCurrentState();
}

void CAN_AirCart_Master::HandleMachineInfo(const CAN_MessageBase& frame)
{
    if (ConfigStep != 0)
        return;
    const std::uint8_t variant = frame.GetByte(CAN_DATA_7);
    CAN_AirCart* selected = nullptr;
    if (variant == kVariantSingle || variant == kVariantSingleUnset)
        selected = Models[SINGLE_SECTION].get();
    else if (variant == kVariantMulti)
        selected = Models[MULTI_SECTION].get();
    else
        DebugHistoryLog(ImplementInterfacesLog(),
                        "ERROR - CAN_AirCart_Master - HandleMachineInfo() - variant %u is no air cart, ignored", variant);
    if (selected != nullptr && Manager != nullptr) {
        if (!Manager->IsImplementPresent(selected)) {
            Manager->AddImplement(selected);
            DebugHistoryLog(ImplementInterfacesLog(), "CAN_AirCart_Master - Add Implement Type:%d Model:%d SW:%d",
                            frame.GetByte(CAN_DATA_2), frame.GetByte(CAN_DATA_3), variant);
        }
        selected->RestartConfiguration();
        selected->CatchUp();
        CAN_MessageBase copy(frame);
        selected->HandleCANMessage(&copy);
    }
    ConfigStep = 1;
    RequestedStep = 1;
    ProcessCurrentState();
}

void CAN_AirCart_Master::OnTimer(std::uint32_t timerId)
{
    if (timerId == PollTimerId) {
        if (ConfigStep == 0)
            SendMachineInfoRequest();
        return;
    }
    if (timerId != ImplementId)
        return;
    if (ConfigStep == 1) {
        OnCommunicationTimeout(timerId, BusType);
        SetImplementStatus(IMPLEMENT_STATUS_COMMUNICATION_LOST);
    }
    RestartConfiguration();
}

void CAN_AirCart_Master::ProcessCurrentState()
{
    if (RequestedStep == ConfigStep) {
        StopTimer();
        switch (ConfigStep) {
        case 0: ++RequestedStep; break;
        case 1: break;
        default: AssertionFailed("false", kSource, __LINE__); break;
        }
        StartTimer(SILENCE_MS);
    }
    OnProcessCurrentState();
}

void CAN_AirCart_Master::RestartConfiguration()
{
    Reset();
    ConfigStep = 0;
    RequestedStep = 0;
    for (auto& model : Models) {
        model->RestartConfiguration();
        // A model the manager does not run waits without a timer.
        if (Manager == nullptr || !Manager->IsImplementPresent(model.get()))
            model->StopTimer();
    }
    ProcessCurrentState();
}

void CAN_AirCart_Master::SendMachineInfoRequest()
{
    CAN_61Type129_RequestMachineInfo_T request;
    request.SetDestinationAddress(ControllerAddress);
    if (!SendCANMessage(request))
        DebugHistoryLog(ImplementInterfacesLog(), "ERROR - CAN_AirCart_Master - SendMachineInfoRequest() - Error "
                                                  "sending machine information request");
}

void CAN_AirCart_Master::ReleaseModels()
{
    for (auto& model : Models) {
        if (Manager != nullptr && Manager->IsImplementPresent(model.get())) {
            Manager->RemoveImplement(model.get());
            model->Reset();
        }
    }
}

void CAN_AirCart_Master::RemoveModel(std::uint32_t timerId)
{
    for (auto& model : Models) {
        if (model->GetImplementId() != timerId || Manager == nullptr || !Manager->IsImplementPresent(model.get()))
            continue;
        model->Reset();
        Manager->CheckForImplementStatusChange(false);
        Manager->RemoveImplement(model.get());
        RestartConfiguration();
        return;
    }
}
