#include "BuildPaths.hpp"
#include "ISOTaskData/ISOTaskDataTask.hpp"

#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_UUID.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "ElementTestSupport.hpp"
#include "FileSystem/FSPaths.hpp"
#include "IPC/SyncComponent.hpp"
#include "ISOTaskData/ImportErrorList.hpp"
#include "ISOTaskData/TaskDataAccessorState.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/SharedDataRegion.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "TaskController/ISOBUSHandler/TC_Messages.hpp"
#include "TaskController/TCE_DeviceConfigurationDescription.hpp"
#include "TaskController/TCE_Interface.hpp"
#include "TestSupport/DdopWriter.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/SteppedTimerEnvironment.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerService.hpp"

namespace {

// The platform and representation environments are the data converter
// tests' (one per program).
using Bytes = std::vector<std::uint8_t>;
using elementtest::IsoxmlModules;
using elementtest::IsoxmlRead;
using elementtest::ReadBytes;
using Pool = std::shared_ptr<const TCE_DeviceConfigurationDescription>;

constexpr std::uint32_t kIsoDeviceStatus = 0x020100BA;

// The file of a farm office: one customer, farm and partfield.
constexpr char kValidFile[] =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><ISO11783_TaskData VersionMajor=\"2\" VersionMinor=\"0\" "
    "ManagementSoftwareManufacturer=\"Farm Office\" ManagementSoftwareVersion=\"1.0\" DataTransferOrigin=\"1\">"
    "<CTR A=\"CTR1\" B=\"Smith\" /><FRM A=\"FRM1\" B=\"Hill Farm\" I=\"CTR1\" />"
    "<PFD A=\"PFD1\" C=\"North\" D=\"52000\" E=\"CTR1\" F=\"FRM1\" /></ISO11783_TaskData>";

// The task's operations on the test's thread, one message at a time, as its
// loop would call them.
class Probe : public ISOTaskDataTask {
public:
    using ISOTaskDataTask::InitializeTask;
    using ISOTaskDataTask::ProcessMessage;
    using ISOTaskDataTask::Start;
    using ISOTaskDataTask::Stop;
    using ISOTaskDataTask::Terminate;
    void AddConsumer(std::uint32_t queue, std::uint32_t type) { SimpleDataConsumers().AddConsumer(queue, type, 0); }
};

// The engine's operations that the task uses, recorded; the rest do nothing.
class FakeEngine : public TCE_Interface {
public:
    TCE_DeviceConfigDescriptionStorageInterface* storage = nullptr;
    std::vector<std::uint8_t> lookups;
    std::uint8_t result = TCE_RESULT_NO_WORKING_SET;
    Pool pool;

    void SetStorageInterface(TCE_DeviceConfigDescriptionStorageInterface* s) override { storage = s; }
    void ClearStorageInterface(TCE_DeviceConfigDescriptionStorageInterface* s) override
    {
        if (storage == s)
            storage = nullptr;
    }
    std::uint8_t GetDeviceDescription(std::uint8_t node, Pool& out) override
    {
        lookups.push_back(node);
        if (result == TCE_RESULT_DONE || result == TCE_RESULT_EMPTY_POOL)
            out = pool;
        return result;
    }

    void AddDataUpdateHandler(std::uint8_t, TCE_WorkingSetDataUpdateInterface*) override {}
    void RemoveDataUpdateHandler(std::uint8_t, TCE_WorkingSetDataUpdateInterface*) override {}
    void AddConnectionUpdateHandler(TCE_WorkingSetConnectionUpdateInterface*) override {}
    void RemoveConnectionUpdateHandler(TCE_WorkingSetConnectionUpdateInterface*) override {}
    void SetTaskActive(std::uint8_t) override {}
    std::uint8_t SetChangeThreshold(std::uint8_t, std::uint16_t, std::uint16_t, std::int32_t) override { return 0; }
    std::uint8_t SetTimeInterval(std::uint8_t, std::uint16_t, std::uint16_t, std::int32_t) override { return 0; }
    std::uint8_t SetThreshold(std::uint8_t, std::uint16_t, std::uint16_t, std::int32_t, bool) override { return 0; }
    std::uint8_t SetDistanceInterval(std::uint8_t, std::uint16_t, std::uint16_t, std::int32_t) override { return 0; }
    std::uint8_t RequestValue(std::uint8_t, std::uint16_t, std::uint16_t) override { return 0; }
    std::uint8_t SetValue(std::uint8_t, std::uint16_t, std::uint16_t, std::int32_t) override { return 0; }
    std::uint8_t GetObjectDesignator(std::uint8_t, std::uint16_t, std::string&) override { return 0; }
    std::uint8_t CheckDeviceObject(std::uint8_t) override { return 0; }
    std::uint8_t CheckPoolActive(std::uint8_t) override { return 0; }
    std::uint8_t GetDeviceNameFields(std::uint8_t, TCE_NameFields&) override { return 0; }
};

template <typename T> Bytes Image(const T& message)
{
    Bytes b(sizeof message);
    std::memcpy(b.data(), &message, sizeof message);
    return b;
}

Bytes SmallPool()
{
    testsupport::DdopWriter writer;
    writer.Add(testsupport::DdopWriter::Device{.name = testsupport::DdopWriter::MakeName(1, 2, 0, 4, 0, 0, 0, 0, 0)});
    writer.Add(testsupport::DdopWriter::Element{.id = 1, .type = 1, .designator = "Boom", .parent = 0, .children = {}});
    return writer.GetBytes();
}

Pool ParsedPool(const Bytes& bytes = SmallPool())
{
    auto pool = std::make_shared<TCE_DeviceConfigurationDescription>();
    EXPECT_EQ(pool->AllocateTransferBuffer(static_cast<std::uint32_t>(bytes.size())), 0);
    EXPECT_EQ(pool->AppendTransferData(static_cast<std::uint32_t>(bytes.size()), bytes.data()), 0);
    EXPECT_EQ(pool->Parse(), 0);
    return pool;
}

// As the engine hands out a pool it activated: parsed and checked, which
// resolves the elements and the objects they name.
Pool ActivatedPool(const Bytes& bytes)
{
    Pool pool = ParsedPool(bytes);
    TCE_CheckErrorList errors;
    EXPECT_TRUE(std::const_pointer_cast<TCE_DeviceConfigurationDescription>(pool)->Validate(errors)) << errors.size();
    return pool;
}

// The task between its setup data, commands and the data manager's queue,
// on a fresh data root and with the setup root the setup task publishes.
class ISOTaskDataTaskTest : public TaskDataTest {
protected:
    // The flush timer runs on a clock that only these tests step.
    static void SetUpTestSuite() { s_timers.SetUp(); }
    static void TearDownTestSuite() { s_timers.TearDown(); }
    static inline testsupport::SteppedTimerEnvironment s_timers;

    void SetUp() override
    {
        TaskDataTest::SetUp();
        TakeImportErrors();
        BDC_UUID::ForgetGeneratorState();
        ASSERT_NE(GetSyncComponent(), nullptr);
        for (std::uint32_t flag : {SYNC_FLAG_INITIALIZED, SYNC_FLAG_RUNNING})
            SyncComponent::SetSyncFlag(CompMaskLow(COMP_DISPLAY_SERVICES), CompMaskHigh(COMP_DISPLAY_SERVICES), flag);
        m_region.SetName("AcBdcRegion");
        MemoryPartition* partition = m_region.AddPartition(1, sizeof(BDC_SetupRoot), "AcBdcPart1");
        ASSERT_EQ(m_region.Create(), SC_SUCCESS);
        m_root = BDC_SetupRoot::CreateStatic(nullptr, partition);
        ASSERT_NE(m_root, nullptr);
        m_root->Initialize();
        ASSERT_EQ(BDC_SUCCESS, m_root->NewFarmAndField("Unassigned"));
        m_ui = MsgQCreate(32, 64);
        ASSERT_EQ(MsgQSetName(m_ui, "UIKX3Task"), 0);
        m_consumer = MsgQCreate(32, 64);
        m_task = std::make_unique<Probe>();
        ASSERT_EQ(m_task->InitializeTask(), 0u);
        m_task->AddConsumer(m_consumer, MT_ISO_TASKDATA_DB_STATUS);
        m_task->AddConsumer(m_consumer, MT_ISO_TASKDATA_DB_READY);
        m_task->Start();
    }

    void TearDown() override
    {
        if (m_task != nullptr)
            m_task->Terminate();
        m_task.reset();
        MsgQDelete(m_consumer);
        MsgQDelete(m_ui);
        if (m_root != nullptr) {
            m_root->Initialize();
            BDC_SetupRoot::DestroyStatic();
        }
        TaskDataTest::TearDown();
    }

    void Process(const Bytes& bytes) { m_task->ProcessMessage(IPCMessage(bytes.data(), bytes.size())); }

    void SetupData()
    {
        auto m = IPCMakeMessage<IPCDataObjectUpdateMessage>(MT_BDC_SETUP_DATA);
        m.DataObject = m_root;
        Process(Image(m));
    }
    void Command(std::uint32_t command)
    {
        auto m = IPCMakeMessage<IPCUInt32Message>(MT_ISO_TASKDATA_COMMAND);
        m.Value = command;
        Process(Image(m));
    }
    void Engine(TCE_Interface* engine)
    {
        auto m = IPCMakeMessage<TCPointerMessage>(MT_TC_ENGINE_AVAILABLE);
        std::memcpy(m.Object, &engine, sizeof engine);
        Process(Image(m));
    }
    void DeviceStatus(std::uint8_t node, std::uint8_t connected)
    {
        auto m = IPCMakeMessage<IPCUInt32Message>(kIsoDeviceStatus);
        const std::uint8_t body[] = {node, connected, 0, 0};
        std::memcpy(&m.Value, body, sizeof body);
        Process(Image(m));
    }

    static std::vector<Bytes> Drain(std::uint32_t queue)
    {
        std::vector<Bytes> messages;
        std::uint8_t buffer[256];
        for (int n; (n = MsgQReceive(queue, buffer, sizeof buffer, 0)) > 0;)
            messages.emplace_back(buffer, buffer + n);
        return messages;
    }
    // The replies to the data manager since the last look.
    std::vector<std::uint32_t> Replies()
    {
        std::vector<std::uint32_t> values;
        for (const Bytes& m : Drain(m_ui)) {
            EXPECT_EQ(IPCMessage(m.data(), m.size()).Type(), MT_ISO_TASKDATA_COMMAND);
            values.push_back(IPCMessage(m.data(), m.size()).Word(20));
        }
        return values;
    }
    // The announcements since the last look: "open 1", "open 0", "ready".
    std::vector<std::string> Announcements()
    {
        std::vector<std::string> seen;
        for (const Bytes& m : Drain(m_consumer)) {
            const IPCMessage message(m.data(), m.size());
            seen.push_back(message.Type() == MT_ISO_TASKDATA_DB_READY ? "ready"
                                                                      : "open " + std::to_string(m.at(20)));
        }
        return seen;
    }

    std::string HostPersistent(const char* file) const
    {
        return FSHostPath(FSGetPath(FS_MEDIUM_APPS_FLASH, FS_PATH_PERSISTENT, "", file).c_str());
    }
    void WriteTaskDataXml(const std::string& text) { testsupport::WriteFileBytes(HostPersistent("TASKDATA.XML"), text); }

    // Every table's rows as Python's sqlite3 reads them from the file.
    std::string PythonDump()
    {
        const std::string script = "import sqlite3,sys\n"
                                   "c=sqlite3.connect(sys.argv[1])\n"
                                   "for t, in c.execute(\"SELECT name FROM sqlite_master WHERE type='table' "
                                   "ORDER BY name\").fetchall():\n"
                                   "  print(t, sorted(c.execute('SELECT * FROM ' + t).fetchall(), key=repr))\n";
        return RunPython(script, testsupport::ShellQuoted(HostDatabasePath()));
    }
    std::string Python(const std::string& query)
    {
        const std::string script = "import sqlite3,sys\n"
                                   "c=sqlite3.connect(sys.argv[1])\n"
                                   "for r in c.execute(sys.argv[2]): print(r)\n";
        return RunPython(script, testsupport::ShellQuoted(HostDatabasePath()) + " " + testsupport::ShellQuoted(query));
    }

    // The database as the first setup data leave it, with the file imported.
    void Imported()
    {
        SetupData();
        WriteTaskDataXml(kValidFile);
        Command(TASKDATA_COMMAND_DELETE_DATABASE);
        SetupData();
        ASSERT_EQ(Replies(), (std::vector<std::uint32_t>{2, 8, 1}));
        Announcements();
    }

    SharedDataRegion m_region;
    BDC_SetupRoot* m_root = nullptr;
    std::uint32_t m_ui = 0;
    std::uint32_t m_consumer = 0;
    std::unique_ptr<Probe> m_task;
};

TEST_F(ISOTaskDataTaskTest, FirstSetupDataCreateTheDatabaseAndAnnounceItWithoutImporting)
{
    WriteTaskDataXml(kValidFile);
    SetupData();
    EXPECT_EQ(Announcements(), (std::vector<std::string>{"open 1", "ready"}));
    EXPECT_TRUE(Replies().empty());
    EXPECT_EQ(Python("SELECT count(*) FROM sqlite_master WHERE type='table'"), "(48,)\n");
    const std::string script = "import sqlite3,sys\n"
                               "r=sqlite3.connect(sys.argv[1]).execute('SELECT * FROM TASKDATA_ISO_ELEMENT_ID_TABLE')"
                               ".fetchall()\n"
                               "print(len(r), len(r[0]) - 1, sorted(set(r[0][1:])))\n";
    EXPECT_EQ(RunPython(script, testsupport::ShellQuoted(HostDatabasePath())), "1 45 [-1]\n");
    EXPECT_EQ(Python("SELECT count(*) FROM TASKDATA_CTR_ELEMENT_TABLE"), "(0,)\n");
    // The root that everything the display makes hangs from.
    EXPECT_EQ(Python("SELECT * FROM TASKDATA_ISO11783_TASKDATA_ELEMENT_TABLE"),
              "(1, 24, '2', '0', 'Quenby', '0.1', 'Quenby', '0.1', '2')\n");
}

// What a display makes from its first start on (the setup data's client,
// farm and field, a task of its own, the description of the implement
// connected then) is exported under a root of version 2, and the file reads
// back into a fresh database unchanged.
TEST_F(ISOTaskDataTaskTest, WhatTheDisplayMadeFromItsFirstStartIsExported)
{
    BDC_ERID client;
    BDC_ERID farm;
    BDC_ERID field;
    ASSERT_EQ(BDC_SUCCESS, m_root->NewClient("Smith", client));
    ASSERT_EQ(BDC_SUCCESS, m_root->NewFarm(client, "Hill Farm", farm));
    ASSERT_EQ(BDC_SUCCESS, m_root->NewField(farm, "North", field));
    FakeEngine engine;
    engine.result = TCE_RESULT_DONE;
    engine.pool = ActivatedPool(testsupport::DdopWriter::Sprayer().GetBytes());
    Engine(&engine);
    DeviceStatus(3, 1);
    SetupData();
    ASSERT_EQ(Python("SELECT count(*) FROM TASKDATA_DVC_ELEMENT_TABLE"), "(1,)\n");
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        ASSERT_NE(accessor.NewTask("Spraying", -1, -1, -1), 0);
    }
    Command(TASKDATA_COMMAND_EXPORT);
    const std::string written = ReadBytes(HostPersistent("TASKDATA.XML"));
    for (const char* element : {"<ISO11783_TaskData VersionMajor=\"2\" VersionMinor=\"0\" "
                                "ManagementSoftwareManufacturer=\"Quenby\" ManagementSoftwareVersion=\"0.1\" "
                                "TaskControllerManufacturer=\"Quenby\" TaskControllerVersion=\"0.1\" "
                                "DataTransferOrigin=\"2\">",
                                "<CTR A=\"CTR-0\" B=\"Smith\"", "<FRM A=\"FRM-0\" B=\"Hill Farm\"",
                                "<PFD A=\"PFD-0\"", "C=\"North\"", "<TSK A=\"TSK-0\" B=\"Spraying\""})
        EXPECT_NE(written.find(element), std::string::npos) << element << "\n" << written;
    // The implement as its pool described it: NAME and labels in hex, the
    // elements with their numbers and parents, each value they name.
    for (const char* element :
         {"<DVC A=\"DVC-0\" B=\"Field sprayer\" C=\"4.2.1\" D=\"A00C82000DE01267\" E=\"12345\" "
          "F=\"31544355525453\" G=\"FF555500506E65\">",
          "<DET A=\"DET-0\" B=\"1\" C=\"1\" D=\"Sprayer\" E=\"0\" F=\"0\">",
          "<DET A=\"DET-1\" B=\"2\" C=\"2\" D=\"Boom\" E=\"1\" F=\"1\">",
          "<DET A=\"DET-4\" B=\"5\" C=\"4\" D=\"Section 3\" E=\"4\" F=\"2\">",
          "<DOR A=\"20\" />", "<DPD A=\"12\" B=\"0001\" C=\"3\" D=\"9\" E=\"Setpoint rate\" F=\"31\"",
          "<DPT A=\"20\" B=\"0043\" C=\"18000\" D=\"Working width\" E=\"32\"",
          "<DVP A=\"31\" B=\"0\" C=\"0.010000000\" D=\"1\" E=\"l/ha\""})
        EXPECT_NE(written.find(element), std::string::npos) << element << "\n" << written;
    const std::string schema = std::string(ISOTASKDATA_TEST_DATA) + "/schema/TaskDataVersion2.xsd";
    EXPECT_EQ(std::system(("xmllint --noout --schema " + testsupport::ShellQuoted(schema) + " " +
                           testsupport::ShellQuoted(HostPersistent("TASKDATA.XML")))
                              .c_str()),
              0);

    // Into a fresh database and out again: the same file. The implement is
    // gone by then, so the device read back is the file's, not a new copy.
    DeviceStatus(3, 0);
    Engine(nullptr);
    Command(TASKDATA_COMMAND_DELETE_DATABASE);
    std::filesystem::remove(HostDatabasePath());
    SetupData();
    EXPECT_EQ(Replies(), (std::vector<std::uint32_t>{0, 2, 8, 1}));
    EXPECT_EQ(Python("SELECT count(*) FROM TASKDATA_DVC_ELEMENT_TABLE"), "(1,)\n");
    Command(TASKDATA_COMMAND_EXPORT);
    EXPECT_EQ(ReadBytes(HostPersistent("TASKDATA.XML")), written);
}

// A root that earlier default task data stored (version 1, with a
// schema-instance attribute) becomes the display's root of version 2 when the
// database opens; a file's root of the same version stays as it came.
TEST_F(ISOTaskDataTaskTest, AnOldDefaultRootIsMendedWhenTheDatabaseOpens)
{
    const struct {
        const char* manufacturer;
        const char* root;
        const char* attributes;
    } cases[] = {
        {"Quenby", "('2', 'Quenby')\n", "(0,)\n"},
        {"Farm Office", "('1', 'Farm Office')\n", "(1,)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.manufacturer);
        SetupData();
        {
            TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
            ASSERT_EQ(accessor.RunQuery((std::string("UPDATE TASKDATA_ISO11783_TASKDATA_ELEMENT_TABLE SET "
                                                     "MajorVersion = '1', ManagementSoftwareManufacturer = '") +
                                         c.manufacturer + "';")
                                            .c_str(),
                                        nullptr),
                      0u);
            ASSERT_EQ(accessor.RunQuery("INSERT INTO TASKDATA_UNKNOWN_ATTRIBUTE_TABLE (ParentId, ParentType, Name, "
                                        "Value) VALUES (1, 24, 'xmlns:xsi', "
                                        "'http://www.w3.org/2001/XMLSchema-instance');",
                                        nullptr),
                      0u);
        }
        // Nothing to import: the database opens as it was.
        std::filesystem::remove(HostPersistent("TASKDATA.XML"));
        Command(TASKDATA_COMMAND_DELETE_DATABASE);
        SetupData();
        EXPECT_EQ(Python("SELECT MajorVersion, ManagementSoftwareManufacturer FROM "
                         "TASKDATA_ISO11783_TASKDATA_ELEMENT_TABLE"),
                  c.root);
        EXPECT_EQ(Python("SELECT count(*) FROM TASKDATA_UNKNOWN_ATTRIBUTE_TABLE WHERE ParentType = 24"),
                  c.attributes);
        Command(TASKDATA_COMMAND_DELETE_ALL);
        Replies();
        Announcements();
    }
}

// Each later setup data message finds the database open: it opens nothing
// again, so that no false open error waits in the list for the next import.
TEST_F(ISOTaskDataTaskTest, RepeatedSetupDataAddNoErrorEntry)
{
    SetupData();
    SetupData();
    SetupData();
    EXPECT_TRUE(TakeImportErrors().empty());
    EXPECT_EQ(Announcements(), (std::vector<std::string>{"open 1", "ready", "open 1", "ready", "open 1", "ready"}));
}

TEST_F(ISOTaskDataTaskTest, ImportAfterTheDeleteCommandLoadsTheFile)
{
    Imported();
    EXPECT_EQ(Python("SELECT Designator FROM TASKDATA_CTR_ELEMENT_TABLE"), "('Smith',)\n");
    EXPECT_EQ(Python("SELECT Designator FROM TASKDATA_FRM_ELEMENT_TABLE"), "('Hill Farm',)\n");
    EXPECT_EQ(Python("SELECT Designator FROM TASKDATA_PFD_ELEMENT_TABLE"), "('North',)\n");
    EXPECT_EQ(Python("SELECT ManagementSoftwareManufacturer FROM TASKDATA_ISO11783_TASKDATA_ELEMENT_TABLE"),
              "('Farm Office',)\n");
    // The conversion made the customer a client of the setup data.
    std::vector<BDC_NameIDPair> clients;
    m_root->GetClientList(clients);
    EXPECT_TRUE(std::any_of(clients.begin(), clients.end(), [](const BDC_NameIDPair& c) { return c.GetName() == "Smith"; }));
}

TEST_F(ISOTaskDataTaskTest, DeleteAllThenSetupDataCreateTheDefaultTaskData)
{
    BDC_ERID task;
    ASSERT_EQ(BDC_SUCCESS, m_root->NewTask("Spraying", task));
    Imported();
    Command(TASKDATA_COMMAND_DELETE_ALL);
    EXPECT_FALSE(std::filesystem::exists(HostPersistent("TASKDATA.XML")));
    EXPECT_FALSE(std::filesystem::exists(HostDatabasePath()));
    EXPECT_EQ(Announcements(), (std::vector<std::string>{"open 0"}));
    SetupData();
    EXPECT_EQ(Replies(), (std::vector<std::uint32_t>{3, 8, 1}));
    EXPECT_EQ(Python("SELECT ManagementSoftwareManufacturer, ManagmentSoftwareVersion, TaskControllerManufacturer, "
                     "TaskControllerVersion, CAST(DataTransferOrigin AS INTEGER), CAST(MajorVersion AS INTEGER), "
                     "CAST(MinorVersion AS INTEGER) "
                     "FROM TASKDATA_ISO11783_TASKDATA_ELEMENT_TABLE"),
              "('Quenby', '0.1', 'Quenby', '0.1', 2, 2, 0)\n");
    EXPECT_EQ(Python("SELECT count(*) FROM TASKDATA_UNKNOWN_ATTRIBUTE_TABLE WHERE ParentType = 24"), "(0,)\n");
    EXPECT_EQ(Python("SELECT ElementIdValue, UnitDesignator, CAST(Scale AS REAL), CAST(NumberOfDecimals AS INTEGER), "
                     "CAST(Offset AS INTEGER) "
                     "FROM TASKDATA_VPN_ELEMENT_TABLE ORDER BY ElementIdValue DESC"),
              "(-2, 'l/ha', 0.0001, 2, 0)\n(-3, 'kg/ha', 0.01, 2, 0)\n(-4, 'count/ha', 10.0, 0, 0)\n"
              "(-5, 'cm', 0.1, 2, 0)\n(-6, 'ml/l', 1e-06, 2, 0)\n(-7, 'g/kg', 0.001, 2, 0)\n"
              "(-8, 'l/kg', 1e-06, 2, 0)\n(-9, 'l/h', 0.0036, 2, 0)\n(-10, 'kg/h', 0.0036, 2, 0)\n"
              "(-11, 'count/h', 0.0036, 2, 0)\n(-12, 'l', 1.0, 2, 0)\n(-13, 'kg', 1.0, 2, 0)\n"
              "(-14, 'ha', 0.0001, 2, 0)\n(-15, 'm', 0.001, 2, 0)\n(-16, 'km', 1e-06, 2, 0)\n"
              "(-17, 'h', 0.000278, 2, 0)\n");
    EXPECT_EQ(Python("SELECT VPN FROM TASKDATA_ISO_ELEMENT_ID_TABLE"), "(-18,)\n");
    EXPECT_EQ(Python("SELECT Designator FROM TASKDATA_TSK_ELEMENT_TABLE"), "('Spraying',)\n");
    // The client that the import of before left in the setup data.
    EXPECT_EQ(Python("SELECT Designator FROM TASKDATA_CTR_ELEMENT_TABLE"), "('Smith',)\n");
    const std::string written = ReadBytes(HostPersistent("TASKDATA.XML"));
    EXPECT_NE(written.find("<VPN A=\"VPN-16\""), std::string::npos) << written;
    EXPECT_NE(written.find("B=\"Spraying\""), std::string::npos) << written;
    EXPECT_EQ(std::system(("xmllint --noout " + testsupport::ShellQuoted(HostPersistent("TASKDATA.XML"))).c_str()), 0);
    const std::string isoxml = IsoxmlModules();
    if (isoxml.empty())
        GTEST_SKIP() << "the isoxml package is not installed (scripts/install-deps.sh installs it)";
    const std::string read = IsoxmlRead(isoxml, HostPersistent("TASKDATA.XML"));
    EXPECT_EQ(read.find("arning"), std::string::npos) << read;
    EXPECT_NE(read.find("UnitDesignator=h"), std::string::npos) << read;
}

// A refused file answers 7 and keeps the task data of before; only where
// there were none do default task data take their place.
TEST_F(ISOTaskDataTaskTest, RefusedFileKeepsTheTaskDataOfBefore)
{
    Imported();
    const std::string before = PythonDump();
    ASSERT_NE(before, "FAILED");
    const std::string truncated = std::string(kValidFile).substr(0, std::strlen(kValidFile) - 20);
    WriteTaskDataXml(truncated);
    Command(TASKDATA_COMMAND_DELETE_DATABASE);
    EXPECT_EQ(m_task->GetEngine(), nullptr);
    SetupData();
    EXPECT_EQ(Replies(), (std::vector<std::uint32_t>{2, 8, 7, 1}));
    const std::string log = ReadBytes(HostPersistent("ISOXMLErrorLogFile.txt"));
    EXPECT_EQ(log.rfind("System kept the task data there were because", 0), 0u) << log;
    // The reason says where the file stops.
    EXPECT_NE(log.find("ISO11783_TaskData element\t\t\tXML Loader: Not well-formed XML (elements left open, or an "
                       "end tag that closes none) at line 1, column " +
                       std::to_string(truncated.size() + 1)),
              std::string::npos)
        << log;
    EXPECT_EQ(PythonDump(), before);
    EXPECT_EQ(ReadBytes(HostPersistent("TASKDATA.XML")), truncated);
}

TEST_F(ISOTaskDataTaskTest, RefusedFileWithoutTaskDataGivesTheDefaults)
{
    WriteTaskDataXml("<?xml version=\"1.0\"?><ISO11783_TaskData VersionMajor=\"2\" VersionMinor=\"0\">");
    Command(TASKDATA_COMMAND_DELETE_DATABASE);
    SetupData();
    EXPECT_EQ(Replies(), (std::vector<std::uint32_t>{2, 8, 7, 1}));
    const std::string log = ReadBytes(HostPersistent("ISOXMLErrorLogFile.txt"));
    EXPECT_EQ(log.rfind("System created default ISO task data because", 0), 0u) << log;
    EXPECT_EQ(Python("SELECT ManagementSoftwareManufacturer FROM TASKDATA_ISO11783_TASKDATA_ELEMENT_TABLE"),
              "('Quenby',)\n");
    EXPECT_EQ(Python("SELECT count(*) FROM TASKDATA_VPN_ELEMENT_TABLE"), "(16,)\n");
    EXPECT_NE(ReadBytes(HostPersistent("TASKDATA.XML")).find("VPN-16"), std::string::npos);
}

// The history keeps its entries past the task: the error log that could not
// be written is still named right when the history is read after the task
// and its path are gone.
TEST_F(ISOTaskDataTaskTest, UnwritableErrorLogIsNamedInTheHistoryReadAfterTheTask)
{
    const std::string hostLog = HostPersistent("ISOXMLErrorLogFile.txt");
    std::filesystem::create_directories(hostLog);  // a folder cannot be opened as the log
    WriteTaskDataXml("<?xml version=\"1.0\"?><ISO11783_TaskData VersionMajor=\"2\" VersionMinor=\"0\">");
    Command(TASKDATA_COMMAND_DELETE_DATABASE);
    DebugHistory& log = ISOTaskDataLog();
    log.Clear();
    SetupData();
    EXPECT_EQ(Replies(), (std::vector<std::uint32_t>{2, 8, 7, 1}));
    const std::string expected = "Could not write " + m_task->GetErrorLogPath() + "\n";
    m_task->Terminate();
    m_task.reset();
    EXPECT_NE(testsupport::HistoryText(log).find(expected), std::string::npos) << testsupport::HistoryText(log);
    std::filesystem::remove_all(hostLog);
}

TEST_F(ISOTaskDataTaskTest, ExportsAnswerEachCommandAndTheNextSetupDataOnlyAnnounce)
{
    Imported();
    Command(TASKDATA_COMMAND_EXPORT);
    Command(TASKDATA_COMMAND_EXPORT);
    EXPECT_EQ(Replies(), (std::vector<std::uint32_t>{0, 0}));
    EXPECT_NE(ReadBytes(HostPersistent("TASKDATA.XML")).find("B=\"Smith\""), std::string::npos);
    SetupData();
    EXPECT_TRUE(Replies().empty());
    EXPECT_EQ(Announcements(), (std::vector<std::string>{"open 1"}));
}

// A failed export must not let the data manager copy a stale file.
TEST_F(ISOTaskDataTaskTest, FailedExportIsAnsweredAsFailed)
{
    SetupData();
    std::filesystem::create_directories(HostPersistent("TASKDATA.XML") + "/blocked");
    Command(TASKDATA_COMMAND_EXPORT);
    EXPECT_EQ(Replies(), (std::vector<std::uint32_t>{TASKDATA_REPLY_EXPORT_FAILED}));
}

TEST_F(ISOTaskDataTaskTest, ShortAndUnknownCommandsAreIgnored)
{
    SetupData();
    Announcements();
    auto m = IPCMakeMessage<IPCUInt32Message>(MT_ISO_TASKDATA_COMMAND, 22);
    m.Value = TASKDATA_COMMAND_DELETE_ALL;
    Process(Bytes(reinterpret_cast<const std::uint8_t*>(&m), reinterpret_cast<const std::uint8_t*>(&m) + 22));
    Command(11);
    EXPECT_TRUE(Replies().empty());
    EXPECT_TRUE(Announcements().empty());
    EXPECT_TRUE(std::filesystem::exists(HostDatabasePath()));
}

TEST_F(ISOTaskDataTaskTest, EngineBeforeSetupDataHasTheStorageRegisteredAtOnce)
{
    FakeEngine engine;
    Engine(&engine);
    EXPECT_EQ(engine.storage, &m_task->GetStorage());
    SetupData();
    EXPECT_EQ(engine.storage, &m_task->GetStorage());
    Command(TASKDATA_COMMAND_DELETE_DATABASE);
    EXPECT_EQ(engine.storage, nullptr);
    SetupData();
    EXPECT_EQ(engine.storage, &m_task->GetStorage());
    m_task->Stop();
    EXPECT_EQ(engine.storage, nullptr);
}

TEST_F(ISOTaskDataTaskTest, SetupDataStoreTheConnectedImplementsDescriptionOnlyWhenTheEngineHasIt)
{
    struct Case {
        std::uint8_t result;
        const char* stored;
    };
    const Case cases[] = {
        {TCE_RESULT_DONE, "(1,)\n"},
        {TCE_RESULT_NO_WORKING_SET, "(0,)\n"},
        {TCE_RESULT_EMPTY_POOL, "(0,)\n"},
        {TCE_RESULT_POOL_NOT_ACTIVE, "(0,)\n"},
    };
    SetupData();
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.result));
        ASSERT_EQ(QueryCell("DELETE FROM TASKDATA_DVC_ELEMENT_TABLE;"), "");
        FakeEngine engine;
        engine.result = c.result;
        engine.pool = ParsedPool();
        Engine(&engine);
        DeviceStatus(3, 1);
        SetupData();
        SetupData();
        EXPECT_EQ(engine.lookups, (std::vector<std::uint8_t>{3, 3}));
        EXPECT_EQ(Python("SELECT count(*) FROM TASKDATA_DVC_ELEMENT_TABLE"), c.stored);
        Engine(nullptr);
    }
}

TEST_F(ISOTaskDataTaskTest, DisconnectedImplementLeavesNoNode)
{
    FakeEngine engine;
    Engine(&engine);
    DeviceStatus(3, 1);
    EXPECT_EQ(m_task->GetImplementNode(), 3);
    DeviceStatus(3, 0);
    EXPECT_EQ(m_task->GetImplementNode(), ISOTaskDataTask::NO_IMPLEMENT);
    SetupData();
    EXPECT_EQ(engine.lookups, (std::vector<std::uint8_t>{254}));
}

class ISOTaskDataTaskTimerTest : public ISOTaskDataTaskTest {
protected:
    // A time log with two values, as ISO documentation leaves them.
    void TwoLoggedValues()
    {
        SetupData();
        for (const char* sql : {"INSERT INTO TASKDATA_DLV_ELEMENT_TABLE (ElementType, ElementIdValue, ParentType, "
                                "ParentIdValue, ProcessDataDDI, Value) VALUES (14, -1, 38, -1, '0074', '5');",
                                "INSERT INTO TASKDATA_DLV_ELEMENT_TABLE (ElementType, ElementIdValue, ParentType, "
                                "ParentIdValue, ProcessDataDDI, Value) VALUES (14, -2, 38, -1, '0075', '6');"})
            ASSERT_EQ(QueryCell(sql), "") << sql;
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        accessor.SetCachedDataLogValue(-1, 500);
        accessor.SetCachedDataLogValue(-2, 600);
    }
    std::string Values() { return Python("SELECT CAST(Value AS INTEGER) FROM TASKDATA_DLV_ELEMENT_TABLE ORDER BY ElementIdValue DESC"); }
};

TEST_F(ISOTaskDataTaskTimerTest, EachFlushPeriodWritesTheCachedValues)
{
    EXPECT_TRUE(m_task->GetFlushTimer().IsRunning());
    EXPECT_EQ(m_task->GetFlushTimer().GetDuration(), ISOTaskDataTask::FLUSH_PERIOD_MS);
    TwoLoggedValues();
    auto& clock = testsupport::SteppedTimerClock();
    clock.Advance(ISOTaskDataTask::FLUSH_PERIOD_MS - 2);
    clock.Settle();
    EXPECT_EQ(MsgQGetCount(m_task->GetQueueId()), 0);
    for (std::int32_t period = 0; period < 2; ++period) {
        clock.Advance(period == 0 ? 2 : ISOTaskDataTask::FLUSH_PERIOD_MS);
        std::uint8_t buffer[256];
        const int n = MsgQReceive(m_task->GetQueueId(), buffer, sizeof buffer, 20000);
        ASSERT_GT(n, 0);
        ASSERT_EQ(IPCMessage(buffer, n).Type(), MT_TIMER_EXPIRED);
        m_task->ProcessMessage(IPCMessage(buffer, n));
        EXPECT_TRUE(GetTaskDataAccessorState().dataLogValues.empty());
        EXPECT_EQ(Values(), period == 0 ? "(500,)\n(600,)\n" : "(700,)\n(600,)\n");
        TaskDataDatabaseAccessor(TaskDataDatabase::GetInstance()).SetCachedDataLogValue(-1, 700);
    }
}

TEST_F(ISOTaskDataTaskTimerTest, StopFlushesClosesAndAnnouncesClosed)
{
    TwoLoggedValues();
    Announcements();
    m_task->Stop();
    EXPECT_EQ(Announcements(), (std::vector<std::string>{"open 0"}));
    EXPECT_FALSE(TaskDataDatabaseAccessor(TaskDataDatabase::GetInstance()).IsDatabaseOpen());
    EXPECT_EQ(Values(), "(500,)\n(600,)\n");
}

}  // namespace
