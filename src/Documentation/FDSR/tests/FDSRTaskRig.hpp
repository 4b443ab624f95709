#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "BDC/BDC_SetupRoot.hpp"
#include "ContextData/ComponentContextData.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FDSR/FDSRTask.hpp"
#include "FDSR/TabManagerClass.hpp"
#include "FDSRDataObjects/FDSRConfigDataObjectWriter.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/SyncComponent.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TestSupport/CatalogRoot.hpp"

namespace fdsrtest {

using Bytes = std::vector<std::uint8_t>;

// The documentation task initialised on the test's thread with the setup
// root, so that the documentation objects find their configuration, the
// equipment width and the task to publish through.
class TaskRig : public FDSRTask {
public:
    using FDSRTask::InitializeTask;
    using FDSRTask::ProcessMessage;
    using FDSRTask::Terminate;
    static VariableNumber& Width() { return CurrentEquipmentWidth(); }
};

class DocumentationObjectTest : public ::testing::Test {
protected:
    static constexpr CompMask_T kNeeded =
        COMP_DISPLAY_SERVICES | COMP_BDC_SETUP_TASK | COMP_CSDR_BL_TASK | COMP_SPATIAL_CATALOG_TASK;

    void SetUp() override
    {
        FDSRLog().ResetAndStart();
        if (!ContextDataIsInitialized())
            ContextDataInitialize();
        for (std::uint32_t flag : {SYNC_FLAG_INITIALIZED, SYNC_FLAG_RUNNING})
            SyncComponent::SetSyncFlag(CompMaskLow(kNeeded), CompMaskHigh(kNeeded), flag);
        for (auto [queue, name] : {std::pair{&setupData, "AcDataRulesQ"}, {&implementQueue, "FdImplementInterfacesQ"}}) {
            *queue = MsgQCreate(64, 64);
            ASSERT_EQ(MsgQSetName(*queue, name), 0);
        }
        consumer = MsgQCreate(64, 64);
        task = std::make_unique<TaskRig>();
        ASSERT_EQ(task->InitializeTask(), 0u);
        auto r = IPCMakeMessage<IPCCommonDataRegistrationMessage>(MT_REGISTER_FOR_COMMON_DATA_UPDATES);
        r.ConsumerQueueId = consumer;
        r.SubscribedType = MT_FDSR_CONFIGURATION_DATA;
        Process(&r, sizeof r);
        auto m = IPCMakeMessage<IPCDataObjectUpdateMessage>(MT_BDC_SETUP_DATA);
        m.DataObject = static_cast<IPCCommonDataObject*>(BDC_SetupRoot::GetStatic());
        Bytes update(IPC_UPDATE_MESSAGE_BUFFER_SIZE, 0);
        std::memcpy(update.data(), &m, sizeof m);
        Process(update.data(), update.size());
        ASSERT_TRUE(task->IsSetupDataReady());
        Drain();
    }
    void TearDown() override
    {
        TabManagerClass::SetCurrentOperationId(FDSR_OP_TASK_TYPE_NO_OPERATION);
        task->Terminate();
        task.reset();
        for (std::uint32_t queue : {consumer, setupData, implementQueue})
            MsgQDelete(queue);
        for (std::uint32_t flag : {SYNC_FLAG_INITIALIZED, SYNC_FLAG_RUNNING})
            SyncComponent::ResetSyncFlag(CompMaskLow(kNeeded), CompMaskHigh(kNeeded), flag);
    }

    void Process(const void* bytes, std::size_t size) { task->ProcessMessage(IPCMessage(bytes, size)); }
    // The configurations published since the last call.
    std::size_t Publications()
    {
        std::size_t n = 0;
        std::uint8_t buffer[256];
        for (int size; (size = MsgQReceive(consumer, buffer, sizeof buffer, 0)) > 0;)
            if (IPCMessage(buffer, static_cast<std::size_t>(size)).Type() == MT_FDSR_CONFIGURATION_DATA)
                ++n;
        return n;
    }
    void Drain()
    {
        Publications();
        std::uint8_t buffer[256];
        for (std::uint32_t queue : {setupData, implementQueue})
            while (MsgQReceive(queue, buffer, sizeof buffer, 0) > 0) {
            }
    }

    FDSRConfigDataObject* Config() const { return FDSRTask::GetCurrentConfiguration(); }

    testsupport::CatalogRoot catalog;
    std::unique_ptr<TaskRig> task;
    std::uint32_t setupData = 0;
    std::uint32_t implementQueue = 0;
    std::uint32_t consumer = 0;
};

} // namespace fdsrtest
