#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "BDC/BDC_MachineType.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "BDC/BDC_UUID.hpp"
#include "CSDR/CSDRDataObject.hpp"
#include "CSDR/CSDRDataObjectWriter.hpp"
#include "CSDR/CSDRValues.hpp"
#include "CormiraKX3UIApp/Coordinators/KXTaskDataAccess.hpp"
#include "CormiraKX3UIApp/Pages/Documentation/KXDocumentation.hpp"
#include "OSWrapper/SharedDataRegion.hpp"
#include "UIAppFixture.hpp"

namespace uiapp_test {

// What the task data database was asked for, and what it answers.
class FakeTaskData : public KXTaskDataAccess {
public:
    struct Call {
        std::string kind, name;
        BDC_ERID erid, parent;
        BDC_ERID client;  // of a partfield
        std::uint32_t area = 0;
    };
    bool NewCustomer(const std::string& name, const BDC_ERID& client) override
    {
        calls.push_back({"CTR", name, client, {}, {}, 0});
        return available;
    }
    bool NewFarm(const std::string& name, const BDC_ERID& farm, const BDC_ERID& client) override
    {
        calls.push_back({"FRM", name, farm, client, {}, 0});
        return available;
    }
    bool NewPartfield(const std::string& name, std::uint32_t area, const BDC_ERID& field, const BDC_ERID& client,
                      const BDC_ERID& farm) override
    {
        calls.push_back({"PFD", name, field, farm, client, area});
        return available;
    }
    bool GetTaskReferences(std::uint32_t handle, TaskReferences& references) override
    {
        if (handle != taskHandle)
            return false;
        references = task;
        return true;
    }

    bool GetTaskDesignator(std::int32_t, std::string&) override { return false; }

    bool available = true;
    std::vector<Call> calls;
    std::uint32_t taskHandle = 0;
    TaskReferences task;
};

// The main coordinator with a setup data root of its own (placed as the
// setup task places it), a current setup data object, a fake task data
// database, and the queues the commits go to.
class SetupApp : public UIApp {
protected:
    void SetUp() override
    {
        UIApp::SetUp();
        currentSetupQueue = NamedQueue("AcDataRulesQ");
        recordingSourceQueue = NamedQueue("AcRcSQ");
        guidanceQueue = NamedQueue("GdBusinessLogicQ");
        for (std::uint32_t q : {currentSetupQueue, recordingSourceQueue, guidanceQueue})
            Drain(q);
        BDC_UUID::ForgetGeneratorState();
        region.SetName("KXSetupTestRegion");
        partition = region.AddPartition(1, sizeof(BDC_SetupRoot), "KXSetupTestPart");
        ASSERT_EQ(region.Create(), SC_SUCCESS);
        root = BDC_SetupRoot::CreateStatic(nullptr, partition);
        ASSERT_NE(root, nullptr);
        root->Initialize();
        KXTaskDataAccess::Install(&taskData);
        Create();
        Main().GetGeneralCoordinator().GetAppsSettings().SetAgreementAccepted(true);
        Main().SetBDCSetupData(root);
        Main().SetCSDRSetupData(&current);
        Pump();
        // The first update brings the run page or, nothing being set up,
        // the popup that says it is not available: tests start without it.
        MaskManagerCloseAllPopupsAndWarnings();
        Pump();
        // What the coordinators sent when they were made.
        for (std::uint32_t q : {currentSetupQueue, recordingSourceQueue, guidanceQueue, documentation})
            Drain(q);
        KXMainCoordinator::GetDebugHistory().ResetAndStart();
    }
    void TearDown() override
    {
        UIApp::TearDown();
        KXTaskDataAccess::Install(nullptr);
        root->Initialize();
        BDC_SetupRoot::DestroyStatic();
    }

    KXSetupCoordinator& Coordinator() { return Main().GetSetupCoordinator(); }
    template <typename Change>
    void WriteCurrent(Change change)
    {
        CSDRDataObjectWriter writer(&current);
        change(writer);
    }
    BDC_ERID MachineType(const std::string& name, MachineType_E value)
    {
        BDC_SetupRootLock lock(root);
        BDC_ERID erid;
        EXPECT_EQ(root->NewMachineType(name, erid), 0u);
        BDC_MachineType* type = nullptr;
        EXPECT_EQ(root->GetMachineType(erid, type), 0u);
        type->SetMachineTypeValue(value);
        return erid;
    }
    // One message from the queue, or an empty one.
    static Bytes One(std::uint32_t queue)
    {
        std::vector<Bytes> messages = Drain(queue);
        EXPECT_EQ(messages.size(), 1u);
        return messages.empty() ? Bytes() : messages.front();
    }

    SharedDataRegion region;
    MemoryPartition* partition = nullptr;
    BDC_SetupRoot* root = nullptr;
    CSDRDataObject current;
    FakeTaskData taskData;
    std::uint32_t currentSetupQueue = 0;
    std::uint32_t recordingSourceQueue = 0;
    std::uint32_t guidanceQueue = 0;
};

// The documentation page's task list holding the one task, chosen; 0
// chooses none.
inline void SelectTask(KXDocumentation& page, std::int32_t task)
{
    page.GetTaskList().SetItems({"Task"}, {static_cast<std::uint32_t>(task)});
    page.GetTaskList().SetSelectedIndex(task != 0 ? 2 : 0);
}

inline std::uint32_t WordAt(const Bytes& bytes, std::size_t offset)
{
    std::uint32_t w = 0;
    if (offset + 4 <= bytes.size())
        std::memcpy(&w, bytes.data() + offset, 4);
    return w;
}
inline double DoubleAt(const Bytes& bytes, std::size_t offset)
{
    double d = 0;
    if (offset + 8 <= bytes.size())
        std::memcpy(&d, bytes.data() + offset, 8);
    return d;
}
inline const void* PointerAt(const Bytes& bytes, std::size_t offset)
{
    const void* p = nullptr;
    if (offset + sizeof p <= bytes.size())
        std::memcpy(&p, bytes.data() + offset, sizeof p);
    return p;
}
inline BDC_ERID IdAt(const Bytes& bytes, std::size_t offset)
{
    BDC_ERID id;
    if (offset + 16 <= bytes.size())
        id.SetID(bytes.data() + offset);
    return id;
}

}  // namespace uiapp_test
