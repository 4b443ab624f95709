#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <mutex>
#include <random>
#include <regex>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "BuildPaths.hpp"
#include "BDC/BDCFlashWriterTask.hpp"
#include "BDC/BDCMain.hpp"
#include "BDC/BDC_AppsDataFiles.hpp"
#include "BDC/BDC_Client.hpp"
#include "BDC/BDC_Globals.hpp"
#include "BDC/BDC_Histories.hpp"
#include "BDC/BDC_ImplementType.hpp"
#include "BDC/BDC_MachineType.hpp"
#include "BDC/BDC_SetupFileWriter.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "BDC/BDC_UUID.hpp"
#include "BDC/BDC_XMLLoader.hpp"
#include "BDC/BDC_XMLLoaderUtility.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "IPC/AppsDataAvailability.hpp"
#include "IPC/IPCObjectNames.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "QBXMLUtilities/XMLEncoding.hpp"
#include "RootFixture.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/SystemManagerStandIn.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/WaitFor.hpp"

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::WaitFor;
using testsupport::WriteFileBytes;

namespace {

// Ends with a slash because one test appends the file name to it as plain text.
const std::string kShippedFolder = std::string(NRV_CONTENT_DIR) + "/NAND Flash/sys/V_VERSION/KX3Applications/";
// Has to be in the form the writer prints, since saved files are searched for this very text.
const char* kCardClient = "{0000c1e7-0000-1000-4000-e1e1e1000000}";

std::string Shipped(const char* name) { return ReadFileBytes(fs::path(kShippedFolder) / name); }

// The shipped default with one client more: a setup file that is recognisably
// the one read.
std::string WithClient(const char* name = "Card")
{
    // The client goes in just before the last closing tag, so the text stays well formed and
    // differs from the shipped default by one entry.
    std::string text = Shipped("setup.en.fds");
    const std::string client = std::string("<Participant><Client erid=\"") + kCardClient + "\" name=\"" + name +
                               "\" active=\"true\" /></Participant>";
    const auto end = text.rfind("</Setup>");
    EXPECT_NE(end, std::string::npos);
    return text.insert(end, client);
}

fs::path CardPath(const char* file) { return FSHostPath(BDC_AppsDataPath(file)); }

int Occurrences(const std::string& text, const std::string& what)
{
    int n = 0;
    // The search resumes one character after each hit, so overlapping hits count: "aa" occurs
    // twice in "aaa".
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// A task that keeps what it is sent: the setup task's consumers as seen from
// outside.
class Probe : public IPCTaskBase {
public:
    Probe(const char* queueName, CompMask_T bits, bool subscribe)
        : IPCTaskBase(bits, 250, 0, queueName, -1, 128), m_subscribe(subscribe)
    {
    }

    // Returns copies made under the lock, so a test can go on using them while the probe's thread
    // adds more messages.
    std::vector<std::string> Of(std::uint32_t type)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        std::vector<std::string> out;
        for (const auto& m : m_messages) {
            if (IPCMessage(m.data(), m.size()).Type() == type)
                out.push_back(m);
        }
        return out;
    }

protected:
    std::uint32_t InitializeTask() override
    {
        const std::uint32_t status = Initialize(1);
        // The probe for the map logging does not subscribe, so whatever it holds was sent to its
        // queue unasked.
        if (m_subscribe) {
            RegisterForSimpleData("AcBdcSetupQ", MT_BDC_DATA_SESSION_ID, 0);
            RegisterForCommonDataUpdates("AcBdcSetupQ", MT_BDC_SETUP_DATA, 0);
        }
        return status;
    }
    bool AcceptMessage(const IPCMessage* message) override
    {
        // The upper 16 bits select the message group: 0x02010001 shifted right by 16 gives 0x0201
        // and is taken. Everything else is left to the base class, so the start and quit commands
        // still work.
        return (message != nullptr && (message->Type() >> 16) == 0x0201) || IPCTaskBase::AcceptMessage(message);
    }
    void ProcessMessage(const IPCMessage& message) override
    {
        // The same test as in AcceptMessage, and the two have to agree: a type accepted there but
        // not matched here would go to the base class instead of being kept.
        if ((message.Type() >> 16) != 0x0201) {
            IPCTaskBase::ProcessMessage(message);
            return;
        }
        std::lock_guard<std::mutex> guard(m_lock);
        // The whole message is kept, header included. Offsets used by the tests therefore count
        // from the header, with the size at 4 and the content from 20 on.
        m_messages.emplace_back(reinterpret_cast<const char*>(message.Bytes()), message.Size());
    }

private:
    bool m_subscribe;
    // Guards m_messages, which the task's thread fills while the test's thread reads.
    std::mutex m_lock;
    std::vector<std::string> m_messages;
};

// Both setup tasks on their own threads, driven by a stand-in system manager,
// with the user interface and the map logging as probes, on a fresh data root
// filled from the shipped content.
class SetupTasks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The data root is set before the content is installed, because the installation fills
        // that root.
        FSSetDataRoot(m_dir.Str());
        ASSERT_TRUE(FSInstallContent(NRV_CONTENT_DIR));
        // The generator state, the language and the histories outlive a single test in this
        // process. Without the reset, a search in a history could hit a line from an earlier test.
        BDC_UUID::ForgetGeneratorState();
        XMLSetLanguage("en");
        BDC_SetupTaskHistory().Clear();
        BDC_FlashWriterHistory().Clear();
        // The driver has to be the first thread: TearDown and several tests take index 0 for the
        // driver and the rest for tasks that quit on command.
        m_threads.emplace_back([this] { m_driver.Run(); });
        ASSERT_TRUE(WaitFor([this] { return m_driver.GetState() >= IPC_TASK_INITIALIZED; }));
    }

    void TearDown() override
    {
        m_driver.SendSimpleMessage(MT_TASK_QUIT_COMMAND);
        // Starts at 1 to leave the driver running. A test that did not call Boot, or has already
        // joined its tasks, has nothing to join here.
        for (std::size_t i = 1; i < m_threads.size(); ++i)
            m_threads[i].join();
        // The driver goes last, after its consumers have signed off, so that they still have
        // someone to sign off with.
        WaitFor([this] { return m_driver.GetSimpleDataConsumerListSize() == 0; });
        m_driver.End();
        m_threads[0].join();
        XMLSetLanguage("");
    }

    void Boot()
    {
        m_threads.emplace_back([this] { m_ui.Run(); });
        m_threads.emplace_back([this] { m_mapLog.Run(); });
        m_threads.emplace_back([] { BDCFlashWriterTaskMain(nullptr); });
        m_threads.emplace_back([] { BDCSetupTaskMain(nullptr); });
        // Each task subscribes to the three commands, the two apps-data tasks
        // to the availability too.
        ASSERT_TRUE(WaitFor([this] { return m_driver.GetSimpleDataConsumerListSize() == 14; }));
        // Sent once all the subscriptions stand, four tasks with three commands each plus two for
        // the availability, 4 * 3 + 2 = 14. A task that subscribed later could miss the command.
        m_driver.SendSimpleMessage(MT_TASK_START_COMMAND);
        ASSERT_TRUE(WaitFor([] {
            return SyncComponent::GetSyncFlag(SYNC_FLAG_RUNNING) & COMP_BDC_SETUP_TASK &&
                   SyncComponent::GetSyncFlag(SYNC_FLAG_RUNNING) & COMP_BDC_FLASH_WRITER_TASK;
        }));
        // The setup task reports one status at the start, before any load. Load() counts on from
        // it, so it must have arrived first.
        ASSERT_TRUE(WaitFor([this] { return Statuses().size() == 1; }));
    }

    std::vector<std::string> Statuses() { return m_ui.Of(MT_BDC_SETUP_FILE_STATUS); }

    // The flash writer has handled every availability message up to state.
    static bool WriterIn(std::uint32_t state)
    {
        // The pointer is null while no flash writer exists, which counts as not being in the
        // state.
        BDCFlashWriterTask* writer = BDCFlashWriterTaskGet();
        return writer != nullptr && std::uint32_t(writer->GetAppsDataState()) == state;
    }

    // Loading, then loaded: the status report the load ends with. Histories
    // are read only once their task is idle: a dump drops what is logged
    // meanwhile.
    std::string Load()
    {
        // The probe keeps every status it got, so a new report is recognised by the count growing
        // by one.
        const std::size_t before = Statuses().size();
        m_driver.SendAppsDataAvailability(ADAS_LOADING);
        EXPECT_TRUE(WaitFor([&] { return Statuses().size() == before + 1; }))
            << testsupport::HistoryText(BDC_SetupTaskHistory()) << testsupport::HistoryText(BDC_FlashWriterHistory());
        // Sent after the status report has arrived, so the two notices cannot overtake the load
        // itself.
        m_driver.SendAppsDataAvailability(ADAS_DATA_LOADED);
        EXPECT_TRUE(WaitFor([] { return WriterIn(ADAS_DATA_LOADED); }));
        // Guards against a wait that ran out with no status at all; the caller then gets an empty
        // string.
        const auto all = Statuses();
        return all.empty() ? std::string() : all.back();
    }

    // A usable load: the setup task publishes the root to the flash writer
    // after the status report, so the writer may still be without it when
    // Load() returns.
    std::string LoadUsable()
    {
        std::string status = Load();
        EXPECT_TRUE(WaitFor([] {
            BDCFlashWriterTask* writer = BDCFlashWriterTaskGet();
            return writer != nullptr && writer->IsReady();
        })) << testsupport::HistoryText(BDC_FlashWriterHistory());
        return status;
    }

    // Unloading, then, as the system manager does, nothing loaded once both
    // tasks have given the apps data up; returns once the flash writer has
    // handled both.
    void Unload()
    {
        m_driver.SendAppsDataAvailability(ADAS_UNLOADING);
        ASSERT_TRUE(WaitFor([] {
            return (SyncComponent::GetSyncFlag(SYNC_FLAG_APPS_DATA_IN_USE) &
                    (COMP_BDC_SETUP_TASK | COMP_BDC_FLASH_WRITER_TASK)) == 0;
        }));
        m_driver.SendAppsDataAvailability(ADAS_NO_DATA_LOADED);
        ASSERT_TRUE(WaitFor([] { return WriterIn(ADAS_NO_DATA_LOADED); }));
    }

    // Copies the bytes because a string gives no promise of alignment. A field that does not fit
    // wholly reads as 0: offset 20 needs at least 24 bytes.
    static std::uint32_t Word(const std::string& message, std::size_t offset)
    {
        std::uint32_t w = 0;
        if (offset + 4 <= message.size())
            std::memcpy(&w, message.data() + offset, 4);
        return w;
    }

    bool HasCardClient()
    {
        BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull();
        if (root == nullptr)
            return false;
        BDC_UUID id;
        id.Parse(kCardClient);
        // The setup task works on the same root from its own thread. The lock is held until the
        // returned comparison has been worked out.
        BDC_SetupRootLock lock(root);
        return root->FindEntity(id.GetERID()) != nullptr;
    }

    // What the setup wizard looks up by value on a card without setup data.
    bool HasDefaultTypes()
    {
        BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull();
        if (root == nullptr)
            return false;
        BDC_SetupRootLock lock(root);
        BDC_MachineType* tractor = nullptr;
        BDC_ImplementType* general = nullptr;
        return root->FindMachineTypeByValue(MACHINE_TYPE_TRACTOR, tractor) == BDC_SUCCESS &&
               root->FindImplementTypeByValue(IMPLEMENT_TYPE_GENERAL, general) == BDC_SUCCESS;
    }

    // Declared first and so destroyed last, after the driver and the probes.
    testsupport::TempDir m_dir{"bdctask"};
    testsupport::SystemManagerStandIn m_driver;
    Probe m_ui{"UIKX3Task", COMP_APPCORE_KX_KX3, true};
    Probe m_mapLog{"AcBdcMapLogQ", COMP_BDC_MAP_LOGGING, false};
    // Index 0 is the driver, followed by what Boot adds. All of them must be joined before the
    // fixture goes, since destroying a joinable std::thread ends the program.
    std::vector<std::thread> m_threads;
};

TEST(SetupFileCrc, IsTheComplementOfTheUsualCrc32)
{
    testsupport::TempDir dir("bdccrc");
    const fs::path file = dir.Path() / "check";
    // The usual check value of CRC-32 for these nine digits is 0xCBF43926. Inverting each bit
    // gives 0x340BC6D9, the result expected here.
    WriteFileBytes(file, "123456789");
    // zlib.crc32(b"123456789") ^ 0xFFFFFFFF
    EXPECT_EQ(BDC_FileCRC(file.c_str()), 0x340BC6D9u);
    // A missing file gives 0xFFFFFFFF instead of an error, and this is also the CRC of a fresh
    // root.
    EXPECT_EQ(BDC_FileCRC((dir.Path() / "none").c_str()), 0xFFFFFFFFu);
}

// The equipment types the setup wizard and the reports look up by value, as
// each language's default setup holds them. Names are in the files' encoding
// (ISO-8859-1).
struct DefaultType {
    const char* erid;
    std::uint32_t value;
    const char* english;
    const char* german;
};
constexpr DefaultType kDefaultMachineType{"{9c6c93f4-9b91-4acf-a7f6-2c01335ed647}", MACHINE_TYPE_TRACTOR, "Tractor",
                                          "Traktor"};
// A hex escape runs on over any hex digits after it. Here each one is followed by n, m or t, so
// the literals need no splitting.
constexpr DefaultType kDefaultImplementTypes[] = {
    {"{d14b3f14-fe2d-4c8e-86ba-55bc2e061b3c}", IMPLEMENT_TYPE_PLANTER, "Planter", "S\xE4maschine"},
    {"{9a4be7d0-e29d-4b88-91f7-5a917ecafaae}", IMPLEMENT_TYPE_SPRAYER, "Sprayer", "Feldspritze"},
    {"{2b77b150-38ff-4910-a153-4248bb0e0a81}", IMPLEMENT_TYPE_FERTILIZER_APPLICATOR, "Fertilizer Applicator",
     "D\xFCngerstreuer"},
    {"{89e0c527-4294-45f9-98bb-4efd73dce46c}", IMPLEMENT_TYPE_TILLAGE, "Tillage", "Bodenbearbeitung"},
    {"{0630d7ee-f522-478b-9cc1-8767b3877f2c}", IMPLEMENT_TYPE_GENERAL, "General Implement", "Anbauger\xE4t"},
};

// The default types of one language, stamped as shipped: a fixed time and no
// source node.
void AddDefaultTypes(BDC_SetupRoot* root, bool german)
{
    DateTime shipped;
    ASSERT_TRUE(ParseTimeStamp("2026-12-01T00:00:00Z", shipped));
    const auto erid = [](const char* text) {
        BDC_UUID id;
        EXPECT_TRUE(id.Parse(text));
        return id.GetERID();
    };
    // The written file is compared byte for byte, so the time and the node must not depend on when
    // or where the test runs.
    const auto stamp = [&](BDC_EntityVersion& entity) {
        entity.SetLastModified(shipped);
        entity.SetSourceNode(BDC_ERID());
    };
    const DefaultType& m = kDefaultMachineType;
    auto* tractor = new BDC_MachineType(german ? m.german : m.english, erid(m.erid), nullptr);
    tractor->SetMachineTypeValue(m.value);
    // Stamped after the value is set, so that any time a setter may leave is overwritten.
    stamp(*tractor);
    root->AddMachineType(tractor);
    for (const DefaultType& i : kDefaultImplementTypes) {
        auto* type = new BDC_ImplementType(german ? i.german : i.english, erid(i.erid), nullptr);
        type->SetImplementTypeValue(i.value);
        stamp(*type);
        root->AddImplementType(type);
    }
}

// The shipped defaults are what this writer makes of a root holding only the
// default types, and they load.
TEST_F(SetupTasks, ShippedDefaultsAreTheWritersDefaultTypes)
{
    // No task is started in this test, so it makes the region and the root that it needs itself.
    SharedDataRegion region;
    region.SetName("AcBdcRegion");
    MemoryPartition* partition = region.AddPartition(1, sizeof(BDC_SetupRoot), "AcBdcPart1");
    ASSERT_EQ(region.Create(), SC_SUCCESS);
    BDC_SetupRoot* root = BDC_SetupRoot::CreateStatic(nullptr, partition);
    for (const char* language : {"en", "de"}) {
        SCOPED_TRACE(language);
        const std::string name = std::string("setup.") + language + ".fds";
        // Clears what the previous language left, or the German file would contain the English
        // types too.
        root->Initialize();
        AddDefaultTypes(root, std::string(language) == "de");
        const fs::path written = m_dir.Path() / name;
        ASSERT_EQ(BDC_WriteSetupDocument(written.c_str(), root, BDC_ERID(), BDC_ERID(), 1), 0);
        EXPECT_EQ(Shipped(name.c_str()), ReadFileBytes(written));
        std::FILE* file = std::fopen((kShippedFolder + name).c_str(), "rb");
        ASSERT_NE(file, nullptr);
        // Emptied again, so that the types found below can come from nowhere but the file.
        root->Initialize();
        // Marks the entities as being loaded, and has to be turned off again as soon as the loader
        // is done.
        SetupLoadInProgress = true;
        BDC_XMLLoader loader;
        loader.Initialize(file);
        SetupLoadInProgress = false;
        std::fclose(file);
        EXPECT_EQ(root->GetLoadStatus(), 32u);
        BDC_MachineType* tractor = nullptr;
        BDC_ImplementType* general = nullptr;
        EXPECT_EQ(root->FindMachineTypeByValue(MACHINE_TYPE_TRACTOR, tractor), 0u);
        EXPECT_EQ(root->FindImplementTypeByValue(IMPLEMENT_TYPE_GENERAL, general), 0u);
        EXPECT_EQ(root->ImplementTypes().size(), std::size(kDefaultImplementTypes));
    }
    // The root is emptied and destroyed while the region it was made from still exists.
    root->Initialize();
    BDC_SetupRoot::DestroyStatic();
}

// What a card holds before the apps data load, and what the load must make of it.
struct CardCase {
    const char* name;
    const char* language;
    std::string setup;       // setup.fds, none when empty
    std::string backup;      // setup.fds.bak, none when empty
    std::string globalVer;   // global.ver, none when empty
    // The first expected field of the status message, read at offset 20; the load status after it
    // is read at offset 24.
    std::uint32_t bits;
    std::uint32_t status;
    bool cardClient;         // the client of WithClient was read
    std::string setupAfter;  // setup.fds after the load
};

// Found by GoogleTest when it prints a parameter. Without it, a failure would show the raw bytes
// of the struct.
void PrintTo(const CardCase& c, std::ostream* os) { *os << c.name; }

std::string Version(std::uint8_t majorLow, std::uint8_t minorLow)
{
    // A file of 1024 bytes: major and minor take two bytes each, low byte first, and the other
    // 1020 stay 0xFF. Version(5, 1) starts with 05 00 01 00.
    std::string bytes(1024, '\xFF');
    bytes[0] = char(majorLow);
    bytes[1] = 0;
    bytes[2] = char(minorLow);
    bytes[3] = 0;
    return bytes;
}

// Evaluated when the suite is set up, before any fixture runs, so it reads the shipped folder and
// not the card.
std::vector<CardCase> CardCases()
{
    const std::string good = WithClient();
    // The first half lacks the closing tag, so the document cannot be read to its end.
    const std::string cut = good.substr(0, good.size() / 2);
    // The backup steps in when setup.fds is missing or cut short. The language's default is used
    // when neither file is there, with English for a language that is not a plain name. A cut file
    // without a backup gets no default: the load ends with 33 and the file stays. Version 5.1 is
    // above the 5.0 written here, so those data are refused with 35, while a global.ver of one
    // byte does not stop the load.
    return {
        {"BackupOnly", "en", "", good, "", BDC_SETUP_STATUS_BACKUP_SWAPPED, 32, true, good},
        {"NeitherFile", "en", "", "", "", BDC_SETUP_STATUS_DEFAULT_LOADED, 32, false, Shipped("setup.en.fds")},
        {"GermanDefault", "de", "", "", "", BDC_SETUP_STATUS_DEFAULT_LOADED, 32, false, Shipped("setup.de.fds")},
        {"LanguageNotAName", "../../x", "", "", "", BDC_SETUP_STATUS_DEFAULT_LOADED, 32, false,
         Shipped("setup.en.fds")},
        {"CutShortWithBackup", "en", cut, good, "", BDC_SETUP_STATUS_BACKUP_SWAPPED, 32, true, good},
        {"CutShortAlone", "en", cut, "", "", BDC_SETUP_STATUS_NOT_USABLE, 33, false, cut},
        {"NewerData", "en", good, "", Version(5, 1), BDC_SETUP_STATUS_NOT_USABLE, 35, false, good},
        {"SameVersion", "en", good, "", Version(5, 0), 0, 32, true, good},
        {"ShortGlobalVer", "en", good, "", "\x05", 0, 32, true, good},
    };
}

class CardTable : public SetupTasks, public ::testing::WithParamInterface<CardCase> {};

TEST_P(CardTable, LoadsWhatTheCardHolds)
{
    const CardCase& c = GetParam();
    // Set before Boot, because the language decides which default the load picks. TearDown sets it
    // back.
    XMLSetLanguage(c.language);
    // An empty text means that the card lacks this file, not that the file has no content.
    if (!c.setup.empty())
        WriteFileBytes(CardPath("setup.fds"), c.setup);
    if (!c.backup.empty())
        WriteFileBytes(CardPath("setup.fds.bak"), c.backup);
    if (!c.globalVer.empty())
        WriteFileBytes(CardPath("global.ver"), c.globalVer);
    Boot();
    // Not LoadUsable(): after a load that fails, the flash writer does not become ready and the
    // wait for it would fail the test.
    const std::string status = Load();
    // The message has its size at 4, the bits at 20, the load status at 24 and the archive name
    // from 28 on, which leaves 92 - 28 = 64 bytes for the name.
    ASSERT_EQ(status.size(), 92u);
    EXPECT_EQ(Word(status, 4), 92u);
    EXPECT_EQ(Word(status, 20), c.bits);
    EXPECT_EQ(Word(status, 24), c.status);
    EXPECT_EQ(HasCardClient(), c.cardClient);
    if ((c.bits & BDC_SETUP_STATUS_DEFAULT_LOADED) != 0) {
        EXPECT_TRUE(HasDefaultTypes());
    }
    EXPECT_EQ(ReadFileBytes(CardPath("setup.fds")), c.setupAfter);
    // Built from a char pointer, so the text ends at the first zero byte and the unused rest of
    // the field is dropped.
    const std::string archive(status.data() + 28);
    if ((c.bits & BDC_SETUP_STATUS_BACKUP_SWAPPED) != 0) {
        EXPECT_TRUE(std::regex_match(archive, std::regex("SETUP[0-9]{8}_[0-9]{4}"))) << archive;
        // The file that the backup replaced is kept whole under the archive name. With a backup
        // alone there was nothing to keep.
        if (!c.setup.empty()) {
            EXPECT_EQ(ReadFileBytes(CardPath(archive.c_str())), c.setup);
        }
    } else {
        EXPECT_EQ(archive, "");
    }
    // Holds for the one-byte file alone, which the load replaces with a full 5.0. A complete file
    // is left out of this check.
    if (c.globalVer.size() < 1024 && !c.globalVer.empty()) {
        EXPECT_EQ(ReadFileBytes(CardPath("global.ver")), Version(5, 0));
    }
    // Newer data are not read at all; every read brings the model offsets along.
    const std::string history = testsupport::HistoryText(BDC_SetupTaskHistory());
    // Status 35 is settled from global.ver before setup.fds is opened, so neither the offsets file
    // nor the result line may appear.
    const bool read = c.status != 35;
    EXPECT_EQ(fs::exists(FSHostPath(FSGetPath(0, 1, "KX3Applications", "CSDRModelOffsets.sdm"))), read);
    EXPECT_EQ(history.find("BDCSetupTask: AttemptToLoadSetupFile() result: " + std::to_string(c.status)) !=
                  std::string::npos,
              read)
        << history;

    // Data that did not load are never written over the card's file.
    Unload();
    // Left to the failed loads, since a usable root is saved on unload and the file may then
    // differ from what was put there.
    if (c.status != 32) {
        EXPECT_EQ(ReadFileBytes(CardPath("setup.fds")), c.setup);
        EXPECT_NE(testsupport::HistoryText(BDC_FlashWriterHistory()).find("Cannot write because not ready"),
                  std::string::npos);
    }
}

// The case names become part of the test names, where GoogleTest accepts letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cards, CardTable, ::testing::ValuesIn(CardCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// global.ver is stamped at every stop; stopped at any step of that write it
// holds what it held before or the new 5.0, whole, and never lies empty.
TEST(GlobalVersion, AWriteStoppedAtAnyStepLeavesTheOldOrTheNewFile)
{
    testsupport::TempDir dir;
    const fs::path path = dir.Path() / "global.ver";
    // A version other than the 5.0 being written, so that the old and the new content can be told
    // apart.
    const std::string newer = Version(5, 1);
    const struct {
        FSSafeWriteStep step;
        bool replaced;
    } steps[] = {{FSSafeWriteStep::TempCreated, false},
                 {FSSafeWriteStep::TempHalfWritten, false},
                 {FSSafeWriteStep::TempWritten, false},
                 {FSSafeWriteStep::TempSynced, false},
                 {FSSafeWriteStep::Replaced, true}};
    // Each step is tried over an existing file and over none; the empty string stands for none.
    for (const std::string& before : {newer, std::string()}) {
        for (const auto& c : steps) {
            SCOPED_TRACE(std::to_string(before.size()) + " bytes before, stopped at " + std::to_string(int(c.step)));
            fs::remove(path);
            if (!before.empty())
                WriteFileBytes(path, before);
            // The hook returns true at the chosen step, which stops the write there. The result is
            // false even at Replaced, when the new file is already in place.
            EXPECT_FALSE(BDC_WriteGlobalVersion(path.c_str(), [&c](FSSafeWriteStep at) { return at == c.step; }));
            EXPECT_EQ(fs::exists(path), c.replaced || !before.empty());
            // Where no file existed and none was put there, both sides are empty.
            EXPECT_EQ(ReadFileBytes(path), c.replaced ? Version(5, 0) : before);
            std::uint16_t major = 0, minor = 0;
            // Of the three outcomes, the kept 5.1 alone makes the read return true. The new 5.0
            // and the missing file both give false.
            EXPECT_EQ(BDC_ReadGlobalVersion(path.c_str(), major, minor), !c.replaced && !before.empty());
        }
    }
    // A write that is not stopped completes over whatever the earlier ones left, and its temporary
    // file is gone afterwards.
    EXPECT_TRUE(BDC_WriteGlobalVersion(path.c_str()));
    EXPECT_EQ(ReadFileBytes(path), Version(5, 0));
    EXPECT_FALSE(fs::exists(dir.Path() / "global.ver.tmp"));
}

// A save replaces setup.fds through one rename, records the file's CRC, and
// leaves neither the temporary file nor a rollback copy; the next load of the
// same card recognises the file by its card id and CRC.
TEST_F(SetupTasks, SavesOnUnloadAndRecognisesTheSameCard)
{
    const std::string good = WithClient();
    WriteFileBytes(CardPath("setup.fds"), good);
    // Neither leftover may disturb the save or survive it.
    WriteFileBytes(CardPath("setup.tmp"), "left over from a cut");
    WriteFileBytes(CardPath("setup.bak"), "left over from an older program");
    Boot();
    EXPECT_EQ(Word(LoadUsable(), 24), 32u);
    Unload();
    // The file that was on the card before the save becomes the backup, byte for byte.
    EXPECT_EQ(ReadFileBytes(CardPath("setup.fds.bak")), good);
    const std::string saved = ReadFileBytes(CardPath("setup.fds"));
    EXPECT_NE(saved.find(kCardClient), std::string::npos);
    EXPECT_FALSE(fs::exists(CardPath("setup.tmp"))) << testsupport::HistoryText(BDC_FlashWriterHistory());
    EXPECT_FALSE(fs::exists(CardPath("setup.bak")));
    EXPECT_EQ(ReadFileBytes(CardPath("global.ver")), Version(5, 0));
    {
        // The inner block gives the lock back before the next load, which needs the root. The CRC
        // kept here is what that load compares with the file.
        BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull();
        ASSERT_NE(root, nullptr);
        BDC_SetupRootLock lock(root);
        EXPECT_EQ(root->GetFileCRC(), BDC_FileCRC(CardPath("setup.fds").c_str()));
    }
    EXPECT_EQ(Word(Load(), 24), 32u);
    EXPECT_NE(testsupport::HistoryText(BDC_SetupTaskHistory()).find("BDCSetupTask: Same setup.fds found\n"),
              std::string::npos);
    EXPECT_TRUE(HasCardClient());
}

TEST_F(SetupTasks, SendsSessionsStatusAndEncodingGroupMessages)
{
    WriteFileBytes(CardPath("setup.fds"), WithClient());
    Boot();
    Load();
    const auto sessions = m_ui.Of(MT_BDC_DATA_SESSION_ID);
    // One from the start and one from the load.
    ASSERT_GE(sessions.size(), 2u);  // at the start and for the load
    for (const auto& m : sessions)
        EXPECT_EQ(m.size(), 36u);
    EXPECT_EQ(Word(sessions[0], 4), 36u);
    // The load gets a session id of its own, different from the one at the start and not all zero.
    EXPECT_NE(sessions[0].substr(20), sessions.back().substr(20));
    EXPECT_NE(sessions.back().substr(20), std::string(16, '\0'));
    // The user interface gets the root itself after the load.
    const auto roots = m_ui.Of(MT_BDC_SETUP_DATA);
    ASSERT_FALSE(roots.empty());
    void* pointer = nullptr;
    // The message carries the bare address of the root. That works because the tasks are threads
    // of one process and share its memory.
    std::memcpy(&pointer, roots.back().data() + 24, sizeof pointer);
    EXPECT_EQ(pointer, BDC_SetupRoot::StaticOrNull());

    // A language of another code-page group: the group goes out once.
    const std::uint32_t setupQueue = MsgQFindByName("AcBdcSetupQ");
    // Both languages belong to group 2. The first change leaves the group of "en" and is
    // announced; the second stays within group 2 and adds no message.
    for (const char* language : {"pl", "cs"}) {
        std::uint8_t change[28] = {};
        // The size counts the whole message: 20 bytes of header and 8 for the language.
        const IPCMessageHeader header{MT_BDC_LANGUAGE_CHANGE, sizeof change, 0, 0, 0};
        std::memcpy(change, &header, sizeof header);
        std::memcpy(change + 20, language, 2);
        ASSERT_EQ(MsgQSend(setupQueue, change, sizeof change, MSGQ_WAIT_FOREVER), 0);
    }
    // One status from Boot, one from the load and one for each of the two language changes make 4.
    ASSERT_TRUE(WaitFor([this] { return Statuses().size() == 4; }));
    // A wait of its own, because another probe on another thread receives the group.
    ASSERT_TRUE(WaitFor([this] { return !m_mapLog.Of(MT_BDC_ENCODING_GROUP).empty(); }));
    const auto groups = m_mapLog.Of(MT_BDC_ENCODING_GROUP);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].size(), 24u);
    EXPECT_EQ(Word(groups[0], 4), 24u);
    EXPECT_EQ(Word(groups[0], 20), 2u);
    EXPECT_EQ(Word(Statuses().back(), 20), BDC_SETUP_STATUS_ENCODING_DIFFERS);

    // The flash writer took the group too.
    Unload();
    // Position 0 means that the saved file begins with this declaration.
    EXPECT_EQ(ReadFileBytes(CardPath("setup.fds")).find("<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>"), 0u)
        << testsupport::HistoryText(BDC_FlashWriterHistory());
}

TEST_F(SetupTasks, MovesTheNodeIdFromTheOldSettingsFile)
{
    const char* node = "{12345678-9abc-4def-8123-456789abcdef}";
    {
        // The inner block closes the settings file before Boot, so that the setup task finds the
        // values written.
        ScopedSettingsFile global(SDCreateSharedData(1, 0, "KX3Applications", "GlobalSettings.sdm", 0));
        ASSERT_TRUE(global);
        SDSetValue(global.Get(), "QXAApps", "SourceUUID", SD_TYPE_STRING, node, std::uint32_t(std::strlen(node)));
        // A neighbouring value, to show that the move takes the node id and leaves the rest of the
        // section.
        SDSetValue(global.Get(), "QXAApps", "Other", SD_TYPE_STRING, "kept", 4);
    }
    Boot();
    char text[64] = {};
    {
        ScopedSettingsFile global(SDOpenSharedData(1, 0, "KX3Applications", "GlobalSettings.sdm", 0, 0));
        // The call returns the length of the value, so 0 means that it is gone.
        EXPECT_EQ(SDGetValue(global.Get(), "QXAApps", "SourceUUID", SD_TYPE_STRING, text, sizeof text), 0u);
        EXPECT_GT(SDGetValue(global.Get(), "QXAApps", "Other", SD_TYPE_STRING, text, sizeof text), 0u);
    }
    ScopedSettingsFile bdc(SDOpenSharedData(1, 1, "KX3Applications", "BDC.sdm", 0, 0));
    ASSERT_TRUE(bdc);
    ASSERT_GT(SDGetValue(bdc.Get(), "QXAApps", "SourceUUID", SD_TYPE_STRING, text, sizeof text), 0u);
    EXPECT_STREQ(text, node);
    // The id in use must be the moved one as well, not just the one in the file.
    EXPECT_EQ(BDC_UUID(LocalSourceNode).ToString(true), node);
}

TEST_F(SetupTasks, WritesANewNodeIdWhenThereIsNone)
{
    Boot();
    char text[64] = {};
    ScopedSettingsFile bdc(SDOpenSharedData(1, 1, "KX3Applications", "BDC.sdm", 0, 0));
    ASSERT_TRUE(bdc);
    ASSERT_GT(SDGetValue(bdc.Get(), "QXAApps", "SourceUUID", SD_TYPE_STRING, text, sizeof text), 0u);
    BDC_UUID stored;
    ASSERT_TRUE(stored.Parse(text));
    // The id in the file and the one in use have to be equal, or the node would have another
    // identity after the next start.
    EXPECT_EQ(stored.GetERID(), LocalSourceNode);
    EXPECT_FALSE(LocalSourceNode.IsUndefined());
}

// The setup task's null root and the unloading notice reach the flash writer
// in either order; the unload save sees the root in both.
TEST_F(SetupTasks, SavesOnceWhicheverComesFirstNullRootOrUnloading)
{
    for (bool nullFirst : {false, true}) {
        SCOPED_TRACE(nullFirst ? "null root first" : "unloading first");
        fs::remove(CardPath("setup.fds"));
        // Cleared in each round, since the saves are counted below.
        BDC_FlashWriterHistory().Clear();
        // One thread means that the tasks do not run yet, which holds for the first round. They
        // keep running for the second, which just puts a new file on the card.
        if (m_threads.size() == 1) {
            WriteFileBytes(CardPath("setup.fds"), WithClient());
            Boot();
        } else {
            WriteFileBytes(CardPath("setup.fds"), WithClient("Again"));
        }
        LoadUsable();
        ASSERT_TRUE(HasCardClient());
        fs::remove(CardPath("setup.fds"));  // the save does not need the old file
        // The messages go straight into the flash writer's queue instead of through the system
        // manager, so their order is exactly the one under test.
        const std::uint32_t writer = MsgQFindByName("BDC_FlashWriter");
        auto nullRoot = IPCMakeMessage<IPCDataObjectUpdateMessage>(MT_BDC_SETUP_DATA);
        auto unloading = IPCMakeMessage<IPCAppsDataAvailabilityMessage>(MT_SYS_MGR_APPSDATA_AVAILABILITY);
        unloading.State = ADAS_UNLOADING;
        auto notLoaded = unloading;
        notLoaded.State = ADAS_NO_DATA_LOADED;
        if (nullFirst)
            MsgQSend(writer, &nullRoot, sizeof nullRoot, MSGQ_WAIT_FOREVER);
        MsgQSend(writer, &unloading, sizeof unloading, MSGQ_WAIT_FOREVER);
        if (!nullFirst)
            MsgQSend(writer, &nullRoot, sizeof nullRoot, MSGQ_WAIT_FOREVER);
        MsgQSend(writer, &notLoaded, sizeof notLoaded, MSGQ_WAIT_FOREVER);
        // This notice is sent last in both orders, so once the state shows it, the two before it
        // have been handled.
        ASSERT_TRUE(WaitFor([] { return WriterIn(ADAS_NO_DATA_LOADED); }));
        // The null root applies after the save: nothing more is saved.
        EXPECT_EQ(BDCSaveSetupFileNow(), 0);
        const std::string text = testsupport::HistoryText(BDC_FlashWriterHistory());
        // Exactly one save in either order: the null root neither prevents it nor leads to a
        // second one.
        EXPECT_EQ(Occurrences(text, "OK MoveTemporaryFileToSetupFile"), 1) << text;
        // The old file was removed, so the client can have come back through the save alone.
        EXPECT_NE(ReadFileBytes(CardPath("setup.fds")).find(kCardClient), std::string::npos);
    }
}

// A save asked from another task may still run while the flash writer quits.
TEST_F(SetupTasks, ASaveOutlivesTheTaskThatQuits)
{
    WriteFileBytes(CardPath("setup.fds"), WithClient());
    Boot();
    LoadUsable();
    // Shows that a save asked from outside works while the task runs, so the 0 at the end is due
    // to the quit.
    ASSERT_EQ(BDCSaveSetupFileNow(), 1);
    std::atomic<bool> stop{false};
    std::thread saver([&] {
        while (!stop.load())
            BDCSaveSetupFileNow();
    });
    // The quit and the joins are done here instead of in TearDown, because the saver has to be
    // running meanwhile.
    m_driver.SendSimpleMessage(MT_TASK_QUIT_COMMAND);
    for (std::size_t i = 1; i < m_threads.size(); ++i)
        m_threads[i].join();
    // Drops the threads already joined. TearDown would otherwise join them a second time, which
    // throws.
    m_threads.resize(1);
    stop = true;
    saver.join();
    EXPECT_EQ(BDCSaveSetupFileNow(), 0);
    // The last save must have left a file that can be read, as a missing one would give
    // 0xFFFFFFFF.
    EXPECT_EQ(BDC_FileCRC(CardPath("setup.fds").c_str()) != 0xFFFFFFFFu, true);
}


// The setup file's swap on its own, with one client whose name tells the two
// documents apart.
class SafeSave : public RootFixture {
protected:
    void SetUp() override
    {
        // The base comes first because it provides m_root.
        RootFixture::SetUp();
        BDC_ERID erid;
        ASSERT_EQ(m_root->NewClient("A", erid), BDC_SUCCESS);
        m_client = dynamic_cast<BDC_Client*>(m_root->FindEntity(erid));
        ASSERT_NE(m_client, nullptr);
        ASSERT_EQ(Write("A", Path("a.fds").c_str()), 0);
        ASSERT_EQ(Write("B", Path("b.fds").c_str()), 0);
        m_a = ReadFileBytes(Path("a.fds"));
        m_b = ReadFileBytes(Path("b.fds"));
        // The checks compare whole files, so the two documents have to differ; otherwise an old
        // file would pass for a new one.
        ASSERT_NE(m_a, m_b);
        WriteFileBytes(Path("setup.fds"), m_a);
    }
    void TearDown() override
    {
        // The hook is set for the whole process and would stop saves in later tests if it stayed.
        BDC_SetSaveFaultHook({});
        RootFixture::TearDown();
    }

    std::string Path(const char* name) const { return (m_dir.Path() / name).string(); }

    // The name is set as a load sets it, so both documents keep one stamp.
    std::int32_t Write(const char* name, const char* path)
    {
        SetupLoadInProgress = true;
        m_client->SetName(name);
        SetupLoadInProgress = false;
        const BDC_ERID node = BDC_ERID::FromWords(1, 2, 3, 4);
        return BDC_WriteSetupDocument(path, m_root, node, node, 1);
    }

    bool Save(const char* name)
    {
        // The writer is handed in as a callback that fills the temporary file, which then takes
        // the place of setup.fds.
        return BDC_ReplaceFileSafely(Path("setup.fds"), Path("setup.tmp"),
                                     [this, name](const char* path) { return Write(name, path); });
    }

    std::uint32_t LoadStatusOf(const std::string& path)
    {
        m_root->Initialize();
        std::FILE* file = std::fopen(path.c_str(), "rb");
        EXPECT_NE(file, nullptr);
        if (file == nullptr)
            return 0;
        SetupLoadInProgress = true;
        BDC_XMLLoader loader;
        loader.Initialize(file);
        SetupLoadInProgress = false;
        std::fclose(file);
        // Initialize has emptied the root, so the client behind this pointer is gone. Write and
        // Save cannot be used after this call.
        m_client = nullptr;
        return m_root->GetLoadStatus();
    }

    BDC_Client* m_client = nullptr;
    std::string m_a;
    std::string m_b;
};

TEST_F(SafeSave, StoppedAtAnyStepLeavesTheOldOrTheNewFile)
{
    const struct {
        FSSafeWriteStep step;
        bool replaced;
    } cases[] = {{FSSafeWriteStep::TempCreated, false},
                 {FSSafeWriteStep::TempSynced, false},
                 {FSSafeWriteStep::Replaced, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.step));
        WriteFileBytes(Path("setup.fds"), m_a);
        // The hook refers to the loop's own c and is replaced by an empty one before c goes out of
        // scope.
        BDC_SetSaveFaultHook([&c](FSSafeWriteStep at) { return at == c.step; });
        // A stopped save reports failure even when the new file is already in place, so false does
        // not mean that the old content is still there.
        EXPECT_FALSE(Save("B"));
        EXPECT_EQ(ReadFileBytes(Path("setup.fds")), c.replaced ? m_b : m_a);
        // The next save finds what the cut left and completes.
        BDC_SetSaveFaultHook({});
        EXPECT_TRUE(Save("B"));
        EXPECT_EQ(ReadFileBytes(Path("setup.fds")), m_b);
        EXPECT_FALSE(fs::exists(Path("setup.tmp")));
    }
}

// A process saving the two documents in turn, killed at random moments: the
// file is always one of them whole.
TEST_F(SafeSave, AKillAtAnyMomentLeavesOneOfTheTwoDocuments)
{
    // A fixed seed repeats the same delays on each run, though the scheduler still shifts the
    // moment of the kill.
    std::mt19937 random(20261217);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // The child writes one byte into the pipe for each save it has finished, which lets the
        // parent count whole saves.
        int done[2];
        ASSERT_EQ(::pipe(done), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(done[0]);
            // Begins with B and alternates without end until it is killed. Later rounds start from
            // the setup.fds and any setup.tmp that the last kill left.
            for (unsigned i = 0;; ++i) {
                Save(i % 2 == 0 ? "B" : "A");
                if (::write(done[1], "s", 1) != 1)
                    ::_exit(1);
            }
        }
        ::close(done[1]);
        // A few whole saves, then a random moment inside the next one.
        const int saves = int(random() % 3);
        for (int i = 0; i < saves; ++i) {
            pollfd ready{done[0], POLLIN, 0};
            // Waits at most ten seconds, so a child that hangs fails the test instead of blocking
            // it.
            ASSERT_EQ(::poll(&ready, 1, 10000), 1);
            char c;
            ASSERT_EQ(::read(done[0], &c, 1), 1);
        }
        // Volatile keeps the compiler from removing a loop that has no other effect.
        volatile unsigned spin = 0;
        const unsigned spins = random() % 2000000;
        for (unsigned i = 0; i < spins; ++i)
            spin = spin + 1;
        ::kill(child, SIGKILL);
        // SIGKILL cannot be caught, so the child gets no chance to tidy up. It is waited for
        // before the file is read, so that no writer is left.
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(done[0]);
        const std::string now = ReadFileBytes(Path("setup.fds"));
        EXPECT_TRUE(now == m_a || now == m_b) << now.size();
    }
    // Equal bytes are not the whole proof: the surviving file and both documents must also load.
    // This comes last because loading empties the root that the saves write from.
    EXPECT_EQ(LoadStatusOf(Path("setup.fds")), 32u);
    EXPECT_EQ(LoadStatusOf(Path("a.fds")), 32u);
    EXPECT_EQ(LoadStatusOf(Path("b.fds")), 32u);
}

}  // namespace
