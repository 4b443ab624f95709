#include "InProcessProgram.hpp"
#include "BuildPaths.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "BDC/BDC_ChemicalType.hpp"
#include "BDC/BDC_MachineType.hpp"
#include "BDC/BDC_OperationInterface.hpp"
#include "BDC/BDC_OperationProductMix.hpp"
#include "BDC/BDC_ProductMixComponent.hpp"
#include "BDC/BDC_ProductMixTemplateInterface.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "BDC/BDC_TaskBaseInterface.hpp"
#include "BoundaryRecording/BR_Messages.hpp"
#include "UnitSystem/UnitSystemManager.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "Board/Board.hpp"
#include "Board/BoardSim.hpp"
#include "CANController/CANControllerService.hpp"
#include "CopyDataChannel/DebugCommandId.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "MfgInfo/BuildInfo.hpp"
#include "ISO11783/ISOStack.hpp"
#include "CSDR/CSDRDataObjectReader.hpp"
#include "CSDR/CSDRIds.hpp"
#include "CSDR/CSDRUIEventMessage.hpp"
#include "CSDR/CSDRValues.hpp"
#include "IPC/IPCSerialize.hpp"
#include "RepresentationSystem/DefinedTypeValueIPCHelper.hpp"
#include "ContextData/ComponentContextData.hpp"
#include "ContextData/PowerDownContextKey.hpp"
#include "ISODocumentation/TaskContextData.hpp"
#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"
#include "ISOTaskData/TaskDataSchema.hpp"
#include "IPC/IPCIds.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/SyncComponent.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "Startup/CabshellPlatform.hpp"
#include "Startup/DebugCommands.hpp"
#include "TestSupport/ShellQuote.hpp"
#include "TestSupport/WaitFor.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemManager/SystemManager.hpp"
#include "SystemState/PowerManagement.hpp"
#include "SystemState/SystemState.hpp"
#include "TimerService/TimerService.hpp"

namespace {

// The shipped unit and representation catalogues, where the program's
// content install puts them: the documentation tasks' records build on them.
// The rest of the shipped content (the display's network settings, the setup
// data) is left to the tests that install it.
bool InstallCatalogues()
{
    FSSetVersionNumbers(GetVersionMajor(), GetVersionMinor(), GetVersionBuild());
    FSBuildVersionFolderName();
    const std::filesystem::path shipped =
        std::filesystem::path(NRV_CONTENT_DIR) / "NAND Flash" / "sys" / "V_VERSION" / "KX3Applications";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(shipped, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("UnitSystem", 0) != 0 && name.rfind("RepresentationSystem", 0) != 0)
            continue;
        const std::filesystem::path to =
            FSHostPath(FSGetPath(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "KX3Applications", name.c_str()));
        std::filesystem::create_directories(to.parent_path(), ec);
        std::filesystem::copy_file(entry.path(), to, std::filesystem::copy_options::skip_existing, ec);
        if (ec)
            return false;
    }
    return !ec;
}

}  // namespace

InProcessProgram::InProcessProgram(const std::filesystem::path& root, IPowerManager& power)
{
    m_previousSink = SetDebugOutputSink([this](std::string_view t) {
        std::lock_guard<std::mutex> guard(m_outputLock);
        m_output.append(t);
    });
    FSSetDataRoot(root.string());
    if (!InstallCatalogues()) {
        ADD_FAILURE() << "the unit and representation catalogues could not be installed";
        return;
    }
    // Dumps go to the data root's apps medium, as the program's own do, and
    // not to a folder tests running at once would share.
    DebugHistorySetRootFolderFunction([] { return FSHostPath("\\NAND Flash\\apps"); });
    BoardSimReset();
    if (!BoardInit(root / "NAND Flash" / "sys")) {
        ADD_FAILURE() << "the board did not start";
        return;
    }
    OSWrapperInit();
    TaskDBLoadTaskParams(TASKDB_GROUP_PLATFORM, TaskDBPlatformTasks);
    TimerServiceSetClock(&m_clock);
    State_SetPowerManager(&power);
    if (TimerServiceInit() != 0 || State_Init() != 0 || CANControllerStart() != 0 || ISOInitStack() != 0) {
        ADD_FAILURE() << "a platform service did not start";
        return;
    }
    SysMgrSetPlatform(&Platform());
    m_servicesTasks = TaskDBSpawnMark();
    m_ready = true;
}

InProcessProgram::~InProcessProgram()
{
    if (!m_ready) {
        DebugHistorySetRootFolderFunction(nullptr);
        SetDebugOutputSink(m_previousSink);
        return;
    }
    // Ended as the window close ends the program: after a bare quit the
    // terminal's clients would run on until the system manager's stop waits
    // ran out.
    if (SysMgrIsRunning()) {
        EXPECT_TRUE(QuitAndDriveToTheEnd()) << Output();
    }
    SysMgrDelete();
    // The services go only once the tasks have released what they hold.
    for (const std::string& name : TaskDBWaitForTasksSpawnedSince(m_servicesTasks, std::chrono::seconds(60)))
        ADD_FAILURE() << "task " << name << " still running after the system manager ended";
    SysMgrSetPlatform(nullptr);
    State_Exit();
    State_SetPowerManager(nullptr);
    ISOShutdownStack();
    CANControllerStop();
    DeleteSyncComponent();
    TimerServiceExit();
    TimerServiceSetClock(nullptr);
    OSWrapperRelease();
    BoardRelease();
    DebugHistorySetRootFolderFunction(nullptr);
    SetDebugOutputSink(m_previousSink);
}

CabshellPlatform& InProcessProgram::Platform()
{
    // Outlives the test even when it fails half-way, since the system
    // manager's thread may still use it.
    static CabshellPlatform platform;
    return platform;
}

bool InProcessProgram::DriveUntil(const std::function<bool()>& done, std::uint32_t limitMs, std::uint32_t stepMs)
{
    using namespace std::chrono_literals;
    for (std::uint32_t t = 0; t < limitMs; t += stepMs) {
        if (done())
            return true;
        m_pacer.BeforeStep();
        m_clock.Advance(stepMs);
        std::this_thread::sleep_for(1ms);
    }
    return done();
}

std::string InProcessProgram::Output() const
{
    std::lock_guard<std::mutex> guard(m_outputLock);
    return m_output;
}

void BoardPower::Suspend()
{
    BoardSuspendUntilWake();
}

void KeyOff(InProcessProgram& program)
{
    EXPECT_EQ(OnDebugCommand(DebugCommandId::BoardSimulation, "ignition off"), 1);
    ASSERT_TRUE(program.DriveUntil([] { return BoardSimIsSuspended(); }, 120000))
        << "apps data still in use by components 0x" << std::hex
        << SyncComponent::GetSyncFlag(SYNC_FLAG_APPS_DATA_IN_USE) << "\n"
        << program.Output();
}

void QuitAsTheWindowCloses()
{
    State_SetAppSleepRequest(true);
    BoardWakeForQuit();
    SysMgrSendQuit();
}

bool InProcessProgram::QuitAndDriveToTheEnd()
{
    QuitAsTheWindowCloses();
    return DriveUntil([] { return !SysMgrIsRunning(); }, 600000);
}

void KeyOn(InProcessProgram& program)
{
    std::string folder;
    ASSERT_TRUE(program.Platform().VersionedApplicationFolder(folder));
    std::filesystem::create_directories(FSHostPath(folder));
    EXPECT_EQ(OnDebugCommand(DebugCommandId::BoardSimulation, "ignition on"), 1);
}

void InstallShippedContent(const testsupport::TempDir& root) { InstallShippedContent(root.Path()); }

void InstallShippedContent(const std::filesystem::path& root)
{
    FSSetDataRoot(root.string());
    FSSetVersionNumbers(GetVersionMajor(), GetVersionMinor(), GetVersionBuild());
    ASSERT_TRUE(FSInstallContent(NRV_CONTENT_DIR));
}

void BootUntilRunning(InProcessProgram& program, CompMask_T component)
{
    SysMgrSpawn();
    ASSERT_TRUE(program.DriveUntil(
        [&] {
            return program.Output().find("Apps Data loaded (warm boot count = 0)") != std::string::npos &&
                   SyncComponent::WaitOnSyncFlag(CompMaskLow(component), CompMaskHigh(component), SYNC_FLAG_RUNNING,
                                                 0);
        },
        120000))
        << program.Output();
}

void SelectInCurrentSetup(std::uint32_t kind, const BDC_ERID& a, const BDC_ERID& b, const BDC_ERID& c)
{
    struct SelectionMessage {
        IPCMessageHeader header;
        std::uint32_t kind;
        std::uint8_t ids[3][16];
    };
    auto message = IPCMakeMessage<SelectionMessage>(MT_CSDR_UI_SELECTION);
    message.kind = kind;
    std::memcpy(message.ids[0], a.GetID(), 16);
    std::memcpy(message.ids[1], b.GetID(), 16);
    std::memcpy(message.ids[2], c.GetID(), 16);
    ASSERT_EQ(MsgQSend(MsgQFindByName("AcDataRulesQ"), &message, sizeof message, MSGQ_WAIT_FOREVER), 0);
}

SetupFarm NewSetupFarm(std::initializer_list<const char*> fields)
{
    SetupFarm made;
    BDC_SetupRoot* setup = BDC_SetupRoot::GetStatic();
    BDC_SetupRootLock lock(setup);
    setup->NewClient("Hansen", made.client);
    setup->NewFarm(made.client, "Home", made.farm);
    for (const char* name : fields) {
        BDC_ERID field;
        setup->NewField(made.farm, name, field);
        made.fields.push_back(field);
    }
    return made;
}

SetupEquipment NewSetupEquipment(const char* machine, const char* implement, const std::string& implementType)
{
    SetupEquipment made;
    BDC_SetupRoot* setup = BDC_SetupRoot::GetStatic();
    BDC_SetupRootLock lock(setup);
    std::vector<BDC_NameIDPair> machineTypes, implementTypes;
    setup->GetMachineTypeList(machineTypes);
    setup->GetImplementTypeList(implementTypes);
    EXPECT_FALSE(machineTypes.empty());
    EXPECT_FALSE(implementTypes.empty());
    if (machineTypes.empty() || implementTypes.empty())
        return made;
    made.machineType = machineTypes.front().GetID();
    made.implementType = implementTypes.front().GetID();
    if (!implementType.empty()) {
        const auto named = std::find_if(implementTypes.begin(), implementTypes.end(),
                                        [&](const BDC_NameIDPair& pair) { return pair.GetName() == implementType; });
        EXPECT_NE(named, implementTypes.end()) << implementType;
        if (named == implementTypes.end())
            return made;
        made.implementType = named->GetID();
    }
    BDC_MachineType* type = nullptr;
    setup->GetMachineType(made.machineType, type);
    EXPECT_NE(type, nullptr);
    if (type != nullptr) {
        type->AddImplementTypeRef(made.implementType);
        type->ResolveReferences();
    }
    setup->NewMachine(made.machineType, machine, made.machine, BDC_ERID(), "");
    setup->NewImplement(made.implementType, implement, made.implement, BDC_ERID());
    return made;
}

void SelectFieldInCurrentSetup(const SetupFarm& farm, std::size_t n)
{
    SelectInCurrentSetup(1, farm.client, farm.farm, farm.fields.at(n));
}

void SelectConnectionTypeInCurrentSetup(std::uint32_t member)
{
    constexpr std::uint32_t kConnectionTypeTarget = 20;
    auto message = IPCMakeMessage<CSDRUIEventMessage>(MT_CSDR_UI_EVENT, CSDR_UI_EVENT_LENGTH);
    message.EventType = CSDR_UI_EVENT_ONE_TARGET;
    message.Target = kConnectionTypeTarget;
    IPCSerialize serialize(message.Payload.Bytes, 24);
    ASSERT_EQ(DefinedTypeValueIPCHelper::SerializeByPointer(&serialize,
                                                            CSDRMakeDefined(CSDR_DT_CONNECTION_TYPE, member)),
              SC_SUCCESS);
    ASSERT_EQ(MsgQSend(MsgQFindByName("AcDataRulesQ"), &message, sizeof message, MSGQ_WAIT_FOREVER), 0);
}

namespace {

void PrepareCompleteSetupHere(const std::filesystem::path& root, const std::string& implementType)
{
    ASSERT_NO_FATAL_FAILURE(InstallShippedContent(root));
    NoPower power;
    InProcessProgram program(root, power);
    ASSERT_TRUE(program.Ready());
    ASSERT_NO_FATAL_FAILURE(BootUntilRunning(program, COMP_CSDR_BL_TASK));
    struct {
        SetupFarm farm;
        SetupEquipment equipment;
    } setup;
    setup.farm = NewSetupFarm({"North 40"});
    setup.equipment = NewSetupEquipment("Tractor", "Boom", implementType);
    ASSERT_FALSE(setup.equipment.machine.IsUndefined());
    ASSERT_FALSE(setup.equipment.implement.IsUndefined());

    ProgramConsumer consumer(64, 64);
    ASSERT_TRUE(consumer.Subscribe("AcDataRulesQ", MT_COMMON_SETUP_DATA_OBJECT));
    ASSERT_NO_FATAL_FAILURE(SelectFieldInCurrentSetup(setup.farm));
    ASSERT_NO_FATAL_FAILURE(SelectInCurrentSetup(2, setup.equipment.machineType, BDC_ERID(), setup.equipment.machine));
    ASSERT_NO_FATAL_FAILURE(
        SelectInCurrentSetup(3, setup.equipment.implementType, BDC_ERID(), setup.equipment.implement));
    ASSERT_NO_FATAL_FAILURE(SelectConnectionTypeInCurrentSetup(CSDR_CONNECTION_DRAWBAR));
    // Each publication carries the whole current setup: done at the first
    // that holds every choice.
    const DefinedTypeValue drawbar = CSDRMakeDefined(CSDR_DT_CONNECTION_TYPE, CSDR_CONNECTION_DRAWBAR);
    bool published = false;
    const bool complete = program.DriveUntil(
        [&] {
            std::uint8_t m[64];
            for (int n; !published && (n = MsgQReceive(consumer.Queue(), m, sizeof m, 0)) > 0;) {
                if (IPCMessage(m, std::size_t(n)).Type() != MT_COMMON_SETUP_DATA_OBJECT)
                    continue;
                CSDRDataObjectReader reader(m);
                BDC_ERID field, machine, implement;
                DefinedTypeValue connection;
                published = reader.GetFieldERID(field) && field == setup.farm.fields.front() &&
                            reader.GetMachineNameERID(machine) && machine == setup.equipment.machine &&
                            reader.GetImplementNameERID(implement, 1) && implement == setup.equipment.implement &&
                            reader.GetConnectionType(connection) && connection == drawbar;
            }
            return published;
        },
        60000);
    consumer.Unsubscribe();
    EXPECT_TRUE(complete) << program.Output();
    EXPECT_TRUE(program.QuitAndDriveToTheEnd()) << program.Output();
}

}  // namespace

// The child's part: the test that prepares the root the parent names, left
// out of the ordinary runs.
constexpr const char* kCompleteSetupRoot = "NRV_COMPLETE_SETUP_ROOT";
constexpr const char* kCompleteSetupImplementType = "NRV_COMPLETE_SETUP_IMPLEMENT_TYPE";

TEST(ProgramFixture, DISABLED_PreparesACompleteSetupOnTheNamedRoot)
{
    const char* root = std::getenv(kCompleteSetupRoot);
    ASSERT_NE(root, nullptr);
    const char* implementType = std::getenv(kCompleteSetupImplementType);
    PrepareCompleteSetupHere(root, implementType != nullptr ? implementType : "");
}

void PrepareCompleteSetup(const std::filesystem::path& root, const std::string& implementType)
{
    // This very test program, started afresh on that one test: a process
    // that has run a program keeps its catalogues and managers. All it needs
    // is made before the fork, for another thread may hold the allocator's
    // lock at it.
    std::error_code ec;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    ASSERT_FALSE(ec) << ec.message();
    std::vector<std::string> args = {self, "--gtest_also_run_disabled_tests",
                                     "--gtest_filter=ProgramFixture.DISABLED_PreparesACompleteSetupOnTheNamedRoot"};
    std::vector<std::string> env = {std::string(kCompleteSetupRoot) + "=" + root.string()};
    if (!implementType.empty())
        env.push_back(std::string(kCompleteSetupImplementType) + "=" + implementType);
    // NRV_COMPLETE_SETUP_ROOT and NRV_COMPLETE_SETUP_IMPLEMENT_TYPE are the parent's to give.
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "NRV_COMPLETE_SETUP_", std::strlen("NRV_COMPLETE_SETUP_")) != 0)
            env.emplace_back(*e);
    std::vector<char*> argv, envp;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the setup was not prepared on " << root;
}

void SendBoundaryPageCommand(const void* command, std::size_t size)
{
    const std::uint32_t queue = MsgQFindByName("AcBoundRecordQ");
    ASSERT_NE(queue, 0u);
    ASSERT_EQ(MsgQSend(queue, command, std::uint32_t(size), MSGQ_WAIT_FOREVER), 0);
}

void SendBoundaryRecordingRequest(std::uint32_t request)
{
    auto c = IPCMakeMessage<BR_RecordingStateCommand>(MT_BR_UI_COMMAND);
    c.command = BR_COMMAND_SET_RECORDING_STATE;
    c.request = request;
    SendBoundaryPageCommand(c);
}

void ChooseAnExteriorAtTheReceiver()
{
    auto offset = IPCMakeMessage<BR_OffsetCommand>(MT_BR_UI_COMMAND);
    offset.command = BR_COMMAND_SET_OFFSET;
    offset.offset = 0.0;
    offset.unit = UnitSystemManager::GetManager()->FindUnitOfMeasure("m");
    offset.side = 0;
    offset.positionSource = 0;
    ASSERT_NO_FATAL_FAILURE(SendBoundaryPageCommand(offset));
    auto type = IPCMakeMessage<BR_BoundaryCommand>(MT_BR_UI_COMMAND);
    type.command = BR_COMMAND_SELECT_TYPE;
    type.boundaryType = 0;
    type.interiorId = -1;
    ASSERT_NO_FATAL_FAILURE(SendBoundaryPageCommand(type));
}

void SelectTaskInCurrentSetup(const BDC_ERID& task)
{
    struct TaskMessage {
        IPCMessageHeader header;
        std::uint8_t task[16];
    };
    auto message = IPCMakeMessage<TaskMessage>(MT_CSDR_CHANGE_TASK);
    std::memcpy(message.task, task.GetID(), sizeof message.task);
    ASSERT_EQ(MsgQSend(MsgQFindByName("AcDataRulesQ"), &message, sizeof message, MSGQ_WAIT_FOREVER), 0);
}

void AddOperation(BDC_TaskBaseInterface& task, std::uint32_t kind, std::int32_t group, std::int32_t id)
{
    DefinedTypeValue type;
    ASSERT_EQ(type.SetValue(1012, kind), SC_SUCCESS);
    BDC_OperationInterface* operation = nullptr;
    ASSERT_EQ(task.NewOperation(type, operation), 0u);
    ASSERT_NE(operation, nullptr);
    operation->SetOperationGroupID(group);
    operation->SetID(id);
}

void NewBurndownSpray(BDC_SetupRoot& setup, BurndownSpray& made)
{
    const auto rate = [](double litresPerAcre) {
        VariableNumber n;
        EXPECT_EQ(n.SetValueWithUnitId(31, "l1ac-1", litresPerAcre), SC_SUCCESS);
        return n;
    };
    ASSERT_EQ(setup.NewChemicalType("herbicides", made.herbicides), 0u);
    BDC_ChemicalType* type = nullptr;
    ASSERT_EQ(setup.GetChemicalType(made.herbicides, type), 0u);
    ASSERT_EQ(type->NewChemical("glyphosate", made.glyphosate), 0u);
    ASSERT_EQ(type->NewChemical("dicamba", made.dicamba), 0u);
    ASSERT_EQ(setup.NewCarrier("water", made.water), 0u);
    ASSERT_EQ(setup.NewProductMixTemplate("burndown", made.mix), 0u);
    BDC_ProductMixTemplateInterface* mix = nullptr;
    ASSERT_EQ(setup.GetProductMixTemplate(made.mix, mix), 0u);
    mix->AddComponent(new BDC_ProductMixComponent(made.water, rate(95.0), true));
    mix->AddComponent(new BDC_ProductMixComponent(made.glyphosate, rate(2.0), false));
    mix->AddComponent(new BDC_ProductMixComponent(made.dicamba, rate(3.0), false));
    mix->SetSolutionRate(rate(100.0));

    BDC_TaskBaseInterface* task = nullptr;
    ASSERT_EQ(setup.NewTask("burndown spray", made.task), 0u);
    ASSERT_EQ(setup.GetTask(made.task, task), 0u);
    DefinedTypeValue kind;
    ASSERT_EQ(kind.SetValue(1012, 5073), SC_SUCCESS);
    BDC_OperationInterface* operation = nullptr;
    ASSERT_EQ(task->NewOperation(kind, operation), 0u);
    operation->SetOperationGroupID(1);
    operation->SetID(1);
    auto* used = new BDC_OperationProductMix();
    ASSERT_EQ(used->SetProductMixTemplateERID(made.mix), 0u);
    ASSERT_EQ(used->CopyTemplateComponents(made.mix), 0u);
    used->SetSolutionRate(rate(100.0));
    ASSERT_EQ(operation->SetProductMix(used), 0u);
}

bool WaitForQueuesToEmpty(std::initializer_list<const char*> queues, std::chrono::milliseconds bound)
{
    return testsupport::WaitFor(
        [&] {
            return std::all_of(queues.begin(), queues.end(), [](const char* name) {
                const std::uint32_t queue = MsgQFindByName(name);
                return queue == 0 || MsgQGetCount(queue) == 0;
            });
        },
        bound);
}

bool TaskAnswered(const char* queueName, std::uint32_t answerQueue, std::chrono::milliseconds bound)
{
    const std::uint32_t task = MsgQFindByName(queueName);
    if (task == 0 || answerQueue == 0)
        return false;
    auto question = IPCMakeMessage<IPCTaskInfoMessage>(MT_TASK_INFO_REQUEST);
    question.Item = IPC_TASK_INFO_STATE;
    question.QueueId = answerQueue;
    if (MsgQSend(task, &question, sizeof question, 10000) != 0)
        return false;
    return testsupport::WaitFor(
        [&] {
            IPCTaskInfoMessage answer{};
            return MsgQReceive(answerQueue, &answer, sizeof answer, 0) > 0 &&
                   answer.BasicMessage.Header.MessageType == MT_TASK_INFO_RESPONSE;
        },
        bound);
}

bool TaskHandledAll(const char* queueName, std::chrono::milliseconds bound)
{
    const std::uint32_t answers = MsgQCreate(4, sizeof(IPCTaskInfoMessage));
    const bool answered = TaskAnswered(queueName, answers, bound);
    if (answers != 0)
        MsgQDelete(answers);
    return answered;
}

bool DriveUntilLogged(InProcessProgram& program, std::initializer_list<const char*> queues,
                      const std::function<bool()>& seen, std::uint32_t limitMs)
{
    using namespace std::chrono_literals;
    constexpr std::uint32_t kQuietSteps = 50;
    // A queue that stays busy for good (a task that hangs) is waited for a
    // few seconds in all, not a second at every step until the limit.
    constexpr std::uint32_t kStalledStepsGiven = 5;
    std::uint32_t quiet = 0;
    std::uint32_t stalled = 0;
    return program.DriveUntil(
        [&] {
            // Each step waits for the tasks to take what it brought: on a busy
            // machine the clock would otherwise run ahead of them, their timers
            // would keep their queues from ever being seen empty, and the
            // history would never be read.
            const bool idle = WaitForQueuesToEmpty(queues, stalled < kStalledStepsGiven ? 1s : 0s);
            stalled = idle ? 0 : stalled + 1;
            quiet = idle ? quiet + 1 : 0;
            if (quiet < kQuietSteps)
                return false;
            quiet = 0;
            return seen();
        },
        limitMs);
}

bool WaitUntilLogged(std::initializer_list<const char*> queues, const std::function<bool()>& seen,
                     std::chrono::milliseconds bound)
{
    using namespace std::chrono_literals;
    auto quietSince = std::chrono::steady_clock::now();
    return testsupport::WaitFor(
        [&] {
            const auto now = std::chrono::steady_clock::now();
            if (!WaitForQueuesToEmpty(queues, 0ms))
                quietSince = now;
            if (now - quietSince < 500ms)
                return false;
            quietSince = now;
            return seen();
        },
        bound, 5ms);
}

ProgramConsumer::ProgramConsumer(std::uint32_t depth, std::uint32_t width) : m_queue(MsgQCreate(depth, width)) {}

ProgramConsumer::~ProgramConsumer()
{
    Unsubscribe();
    MsgQDelete(m_queue);
}

bool ProgramConsumer::Subscribe(const char* producer, std::uint32_t type, bool simpleData)
{
    m_producer = MsgQFindByName(producer);
    m_type = type;
    m_simpleData = simpleData;
    m_subscribed = m_queue != 0 && m_producer != 0 &&
                   Send(simpleData ? MT_REGISTER_FOR_SIMPLE_DATA : MT_REGISTER_FOR_COMMON_DATA_UPDATES);
    return m_subscribed;
}

void ProgramConsumer::Unsubscribe()
{
    if (m_subscribed) {
        EXPECT_TRUE(Send(m_simpleData ? MT_UNREGISTER_FOR_SIMPLE_DATA : MT_UNREGISTER_FOR_COMMON_DATA_UPDATES));
    }
    m_subscribed = false;
}

bool ProgramConsumer::Send(std::uint32_t what) const
{
    if (m_simpleData) {
        auto r = IPCMakeMessage<IPCDataRegistrationMessage>(what);
        r.ConsumerQueueId = m_queue;
        r.SubscribedType = m_type;
        return MsgQSend(m_producer, &r, sizeof r, 1000) == 0;
    }
    auto r = IPCMakeMessage<IPCCommonDataRegistrationMessage>(what);
    r.ConsumerQueueId = m_queue;
    r.SubscribedType = m_type;
    r.DomainId = static_cast<std::int32_t>(SELF_DOMAIN_ID);
    return MsgQSend(m_producer, &r, sizeof r, 1000) == 0;
}

namespace {

std::string RunPythonQuery(const char* script, const std::filesystem::path& database, const std::string& sql)
{
    const std::string command = "/usr/bin/python3 -c " + testsupport::ShellQuoted(script) + " " +
                                testsupport::ShellQuoted(database.string()) + " " + testsupport::ShellQuoted(sql) +
                                " 2>&1";
    std::string output;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, n);
        ::pclose(pipe);
    }
    return output;
}

}  // namespace

std::string QueryDatabase(const std::filesystem::path& database, const std::string& sql)
{
    return RunPythonQuery("import sqlite3,sys\n"
                          "c=sqlite3.connect(sys.argv[1])\n"
                          "for r in c.execute(sys.argv[2]): print(r)\n",
                          database, sql);
}

std::string PeekAtDatabase(const std::filesystem::path& database, const std::string& sql)
{
    return RunPythonQuery("import pathlib,sqlite3,sys\n"
                          "c=sqlite3.connect(pathlib.Path(sys.argv[1]).as_uri()+'?mode=ro&nolock=1',uri=True)\n"
                          "for r in c.execute(sys.argv[2]): print(r)\n",
                          database, sql);
}

namespace {

// The documentation choices' record in "CD_ISODOC.BIN" under the data root,
// loaded or saved as the documentation task does.
bool ContextRecord(const std::filesystem::path& root, TaskContextData& record, bool save)
{
    FSSetDataRoot(root.string());
    OSWrapperInit();
    ContextDataInitialize();
    PowerDownContextKey query(POWER_DOWN_KEY_ISO_DOCUMENTATION), file(POWER_DOWN_KEY_ISO_DOCUMENTATION);
    ComponentContextData store(CONTEXT_DATA_ISODOC, &query, &file, &record);
    const bool done = (save ? store.Save(true) : store.Load(true)) == SC_SUCCESS;
    ContextDataShutdown();
    return done;
}

}  // namespace

std::int32_t PrepareDocumentedTask(const std::filesystem::path& root, const std::string& designator,
                                   const std::string& note)
{
    FSSetDataRoot(root.string());
    std::int32_t task = 0;
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        if (accessor.Open() != 0 || CreateTaskDataTables(accessor) != 0)
            return 0;
        accessor.EnsureElementIdCounters();
        task = accessor.NewTask(designator, 0, 0, 0);
        accessor.SaveElementIdCounters();
        accessor.Close();
    }
    TaskContextData record;
    record.Reset();
    record.taskId = task;
    record.note = note;
    return task != 0 && ContextRecord(root, record, true) ? task : 0;
}

std::int32_t DocumentedTaskInContext(const std::filesystem::path& root)
{
    TaskContextData record;
    return ContextRecord(root, record, false) ? record.taskId : -1;
}

std::string DocumentedTotals(const std::filesystem::path& database, const std::string& designator, bool peek)
{
    const auto value = [](const char* ddi) {
        return std::string("max(CASE WHEN l.ProcessDataDDI = '") + ddi + "' THEN CAST(l.Value AS INTEGER) END)";
    };
    const std::string sql = "SELECT " + value("0000000000000074") + ", " + value("0000000000000077") + ", " +
                            value("0000000000000050") +
                            " FROM TASKDATA_TIM_ELEMENT_TABLE t JOIN TASKDATA_DLV_ELEMENT_TABLE l "
                            "ON l.ParentIdValue = t.ElementIdValue JOIN TASKDATA_TSK_ELEMENT_TABLE k "
                            "ON k.ElementIdValue = t.ParentIdValue WHERE t.Type = 4 AND k.Designator = '" +
                            designator + "' GROUP BY t.ElementIdValue ORDER BY t.ElementIdValue DESC";
    return peek ? PeekAtDatabase(database, sql) : QueryDatabase(database, sql);
}

void ExpectTheImplementDocumented(const std::filesystem::path& database, const std::string& designator,
                                  const std::uint8_t (&name)[8], const std::string& note)
{
    // The NAME as one 64-bit number, its last byte on the wire first.
    char workingSet[17];
    std::snprintf(workingSet, sizeof workingSet, "%02X%02X%02X%02X%02X%02X%02X%02X", name[7], name[6], name[5],
                  name[4], name[3], name[2], name[1], name[0]);
    // As Python writes a text without double quotes.
    const std::string quoted = note.find('\'') == std::string::npos ? "'" + note + "'" : "\"" + note + "\"";
    const std::string task = "(SELECT ElementIdValue FROM TASKDATA_TSK_ELEMENT_TABLE WHERE Designator = '" +
                             designator + "' AND Status = 2)";
    const std::string device =
        "(SELECT ElementIdValue FROM TASKDATA_DVC_ELEMENT_TABLE WHERE WorkingSet = '" + std::string(workingSet) + "')";
    EXPECT_EQ(QueryDatabase(database, "SELECT count(*) FROM TASKDATA_DVC_ELEMENT_TABLE WHERE WorkingSet = '" +
                                          std::string(workingSet) + "'"),
              "(1,)\n")
        << workingSet << "\n" << QueryDatabase(database, "SELECT * FROM TASKDATA_DVC_ELEMENT_TABLE");
    EXPECT_EQ(QueryDatabase(database, "SELECT count(*) FROM TASKDATA_TSK_ELEMENT_TABLE WHERE Designator = '" +
                                          designator + "' AND Status = 2"),
              "(1,)\n")
        << QueryDatabase(database, "SELECT * FROM TASKDATA_TSK_ELEMENT_TABLE");
    EXPECT_EQ(QueryDatabase(database, "SELECT count(*) FROM TASKDATA_DAN_ELEMENT_TABLE d "
                                      "JOIN TASKDATA_ASP_ELEMENT_TABLE s ON s.ParentIdValue = d.ElementIdValue "
                                      "AND s.ParentType = 16 WHERE d.ParentIdValue = " + task +
                                          " AND d.DeviceIdRef_ID_VALUE = " + device +
                                          " AND d.WorkingSetNAMEValue = '" + workingSet + "'"),
              "(1,)\n")
        << QueryDatabase(database, "SELECT * FROM TASKDATA_DAN_ELEMENT_TABLE");
    EXPECT_EQ(QueryDatabase(database, "SELECT FreeCommentText FROM TASKDATA_CAN_ELEMENT_TABLE WHERE ParentIdValue = " +
                                          task),
              "(" + quoted + ",)\n")
        << QueryDatabase(database, "SELECT * FROM TASKDATA_CAN_ELEMENT_TABLE");
}

testsupport::ScriptedTaskControllerClient::Config SteppedIsoSprayer::Config()
{
    testsupport::ScriptedTaskControllerClient::Config config;
    config.controller.deviceName = "SPITC:";
    config.controller.rxQueueName = "TCRx";
    config.controller.txQueueNames[0] = "TCTx1";
    config.controller.txQueueNames[1] = "TCTx2";
    return config;
}

SteppedIsoSprayer::SteppedIsoSprayer(InProcessProgram& program, testsupport::IsoSprayerPeer::Options options)
    : m_program(program), m_client(Config()), m_sprayer(m_client, options)
{
}

bool SteppedIsoSprayer::Drive(const std::function<bool()>& done, std::uint32_t limitMs)
{
    return m_program.DriveUntil(
        [&] {
            WaitForQueuesToEmpty({"TaskControllerQ", "FdImplementInterfacesQ", "FdISODocBLQ", "ISOTaskDataQ"},
                                 std::chrono::seconds(1));
            if (m_connected &&
                m_program.NowMs() - m_lastTask >= testsupport::ScriptedTaskControllerClient::kTaskPeriodMs) {
                m_lastTask = m_program.NowMs();
                m_client.Send({0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0xFF, 0xFF, 0xFF});
            }
            if (m_connected)
                m_sprayer.Tick(20);
            return done();
        },
        limitMs);
}

bool SteppedIsoSprayer::Connect(std::string* failure)
{
    std::atomic<bool> finished{false};
    bool ok = false;
    std::thread connecting([&] {
        ok = m_sprayer.Connect(failure);
        finished = true;
    });
    Drive([&] { return finished.load(); }, 60000);
    connecting.join();
    if (!ok)
        return false;
    m_client.StopTaskMessages();
    m_lastTask = m_program.NowMs();
    m_connected = true;
    return true;
}
