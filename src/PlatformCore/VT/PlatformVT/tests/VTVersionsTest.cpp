#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "IPC/SyncComponent.hpp"
#include "PlatformVT/VTHistories.hpp"
#include "SystemManager/SysMgrPlatform.hpp"
#include "TestSupport/HistoryText.hpp"
#include "VTPoolWriter/VTPoolWriter.hpp"
#include "VTObjects/VTPoolStorage.hpp"
#include "VTServerFixture.hpp"

namespace {

using namespace vtserver_test;
namespace fs = std::filesystem;
namespace pw = vtpoolwriter;

const Bytes kEndOfPool = {0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
const Bytes kAccepted = {0x12, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF};

Bytes Pool()
{
    // In ascending id order, as a stored pool holds its records.
    return pw::Join({pw::WorkingSet(0).ActiveMask(1000).Children({{999, 0, 0}}), pw::ObjectPointer(999, 0xFFFF),
                     pw::DataMask(1000).Background(3), pw::DataMask(1001).Background(5)});
}

// A version command: the function code and the label's bytes.
Bytes Command(std::uint8_t code, const std::string& label)
{
    Bytes bytes = {code};
    bytes.insert(bytes.end(), label.begin(), label.end());
    return bytes;
}

// ISO 11783-6 answers of Store (0xD0), Load (0xD1) and Delete (0xD2)
// Version: the error code in byte 5.
Bytes VersionAnswer(std::uint8_t code, std::uint8_t error)
{
    return {code, 0xFF, 0xFF, 0xFF, 0xFF, error, 0xFF, 0xFF};
}

class CardSlot : public SysMgrPlatform {
public:
    bool IsCardPresent() override { return present.load(); }
    std::atomic<bool> present{true};
};

bool EightMiB(std::uint64_t* available)
{
    *available = 8u << 20;
    return true;
}

// A bus working set's pool, accepted and shown; versions on the card, which
// is in and used.
class VersionsTest : public VTServerFixture {
protected:
    void SetUp() override
    {
        VTServerFixture::SetUp();
        SysMgrSetPlatform(&card);
        ASSERT_NE(GetSyncComponent(), nullptr);
        fs::create_directories(root.Path() / "Hard Disk");
        VTMetricsSetStoreVersionOnCFForTest(1);
        // As the tick does once the card is in.
        Locked([](VT& vt) {
            vt.FollowVersionsCard();
            return 0;
        });
        // The terminal outlives each test: status messages on, whatever an
        // earlier test of the program left.
        TheVT().ResumeStatusMessage();
        Upload(Pool());
        ASSERT_EQ(Ask(kEndOfPool), kAccepted);
        ChooseWorkingSet(handle);
    }
    void TearDown() override
    {
        VTSetStoreFaultHook(nullptr);
        Locked([](VT& vt) {
            vt.ReleaseVersionsCard();
            return 0;
        });
        SysMgrSetPlatform(nullptr);
        VTServerFixture::TearDown();
    }

    // "<bus>_<NAME>": the working set's NAME as it claimed it, byte 0 first.
    fs::path Folder()
    {
        ISO_NAME name{};
        EXPECT_EQ(ws->Stack().GetNodeNAME(ws->Node(), &name), 0u);
        std::string hex;
        for (std::uint8_t byte : name.bytes) {
            char digits[3];
            std::snprintf(digits, sizeof digits, "%02X", byte);
            hex += digits;
        }
        return root.Path() / "Hard Disk" / "NRV" / "Versions" / ("1_" + hex);
    }
    void WriteVersionFile(const std::string& name, const std::string& bytes)
    {
        testsupport::WriteFileBytes(Folder() / name, bytes);
    }
    // Get Versions (0xDF), answered with 0xE0.
    Bytes GetVersions()
    {
        EXPECT_EQ(ws->Send({0xDF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 0u);
        Passes();
        Bytes answer;
        EXPECT_TRUE(ws->WaitForResponse(0xE0, &answer));
        return answer;
    }
    VTObject* Shown(std::uint16_t id)
    {
        return Locked([&](VT& vt) { return vt.GetActivePoolId() == handle ? vt.GetObject(handle, id) : nullptr; });
    }

    CardSlot card;
};

TEST_F(VersionsTest, AStoredVersionIsListedAndLoadedInsteadOfATransfer)
{
    // The terminal is busy storing (status byte 6 bit 1) while it writes.
    std::atomic<int> busyWhileWriting{-1};
    VTSetStoreFaultHook([&](VTStoreStep step) {
        if (step == VTStoreStep::WriteIop) {
            busyWhileWriting = TheVT().GetBusyFlags();
            TheVT().SendStatusMessage(true);
        }
        return false;
    });
    EXPECT_EQ(Ask(Command(0xD0, "VER-abc")), VersionAnswer(0xD0, 0x00));
    Passes();
    EXPECT_EQ(busyWhileWriting.load(), 0x02);
    ASSERT_EQ(ws->LastStatus().size(), 8u);
    EXPECT_EQ(ws->LastStatus()[6], 0x02);
    EXPECT_EQ(TheVT().GetBusyFlags(), 0u);
    EXPECT_EQ(testsupport::ReadFileBytes(Folder() / "5645522d616263.iop"), [] {
        const Bytes pool = Pool();
        return std::string(pool.begin(), pool.end());
    }());

    EXPECT_EQ(GetVersions(),
              (Bytes{0xE0, 0x01, 0x56, 0x45, 0x52, 0x2D, 0x61, 0x62, 0x63}));

    // The working set comes back without its pool and loads the newest
    // version instead of transferring it.
    EXPECT_EQ(Ask({0xB2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
              (Bytes{0xB2, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    ASSERT_EQ(Shown(1001), nullptr);
    ASSERT_EQ(ws->SendWorkingSetMaster(), 0u);
    Passes();
    // The announcement as the terminal's receive path hands it on.
    const std::uint8_t announce[8] = {0x32, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    TheVT().GetHandConnection().Post(handle, announce, sizeof announce, VT_MSG_KIND_PROPRIETARY);
    ASSERT_TRUE(testsupport::WaitFor([&] { return Locked([&](VT& vt) { return vt.GetObjectPool(handle) != nullptr; }); }));
    EXPECT_EQ(Ask(Command(0xD1, "       ")), VersionAnswer(0xD1, 0x00));
    ChooseWorkingSet(handle);
    ASSERT_NE(Shown(1001), nullptr);
    EXPECT_EQ(static_cast<VTDisplayable*>(Shown(1001))->GetBackgroundColour(), 5);
    // The history names the files loaded when it is read, long after the
    // load itself has returned.
    const std::string history = testsupport::HistoryText(VTDebugLog());
    for (const char* line : {"(1/2)VT::OnLoadVersion() pHexedFilename= 5645522d",
                             "(2/2)VT::OnLoadVersion() pHexedFilename= 616263.iop\n",
                             "(1/2)VT::OnLoadVersion() pHexedVTPFilename= 5645522d",
                             "(2/2)VT::OnLoadVersion() pHexedVTPFilename= 616263.vtp\n"})
        EXPECT_NE(history.find(line), std::string::npos) << line;

    // Deleted, it is gone from the list; the blank label then finds none.
    EXPECT_EQ(Ask(Command(0xD2, "VER-abc")), VersionAnswer(0xD2, 0x00));
    EXPECT_FALSE(fs::exists(Folder() / "5645522d616263.iop"));
    EXPECT_FALSE(fs::exists(Folder() / "5645522d616263.vtp"));
    EXPECT_EQ(GetVersions(), (Bytes{0xE0, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Ask(Command(0xD2, "       ")), VersionAnswer(0xD2, 0x02));
    EXPECT_EQ(Ask(Command(0xD1, "       ")), VersionAnswer(0xD1, 0x02));
    EXPECT_NE(Shown(1001), nullptr) << "a failed load leaves the pool";
}

TEST_F(VersionsTest, LabelsOfAnotherSizeOrWithAPathCharacterAreRefused)
{
    struct Case {
        std::string label;
        const char* logged;
    };
    const Case cases[] = {
        {"VER-ab", "VT::IsVersionLabelValid() : ERROR: Version label not correct size (size=6)"},
        {"VER-abcd", "VT::IsVersionLabelValid() : ERROR: Version label not correct size (size=8)"},
        {"VER/abc", "VT::IsVersionLabelValid() : ERROR: Found invalid char (/) @ 3"},
        {"..\\..ab", "VT::IsVersionLabelValid() : ERROR: Found invalid char (\\) @ 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        quiet.Clear();
        EXPECT_EQ(Ask(Command(0xD0, c.label)), VersionAnswer(0xD0, 0x02));
        EXPECT_TRUE(quiet.Contains(c.logged)) << quiet.Text();
    }
    EXPECT_FALSE(fs::exists(Folder()));
}

TEST_F(VersionsTest, GetVersionsListsAtMostTwentyNonEmptyVersionFilesInNameOrder)
{
    const std::string pool = "\x01\x00\x00";
    WriteVersionFile("00000000000000.iop", "");                  // empty
    WriteVersionFile("5645522D616263.iop", pool);                // upper case
    WriteVersionFile("5645522d61626.iop", pool);                 // 13 digits
    WriteVersionFile("5645522d616263.iop.tmp", pool);            // a store cut short
    WriteVersionFile("Name.de.iop", pool);
    fs::create_directories(Folder() / "41414141414141.iop");     // a folder
    Bytes expected = {0xE0, 20};
    for (int i = 0; i < 25; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "7665722d2d%04x.iop", i);
        WriteVersionFile(name, pool);
        if (i < 20)
            expected.insert(expected.end(), {'v', 'e', 'r', '-', '-', 0, std::uint8_t(i)});
    }
    EXPECT_EQ(GetVersions(), expected);
}

// A working set whose pool is gone has nothing to store or delete a version
// of: "any other error", not a complaint about the label.
TEST_F(VersionsTest, WithoutAPoolStoreAndDeleteAnswerAnyOtherError)
{
    EXPECT_EQ(Ask({0xB2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), (Bytes{0xB2, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    ASSERT_EQ(Locked([&](VT& vt) { return vt.GetObjectPool(handle); }), nullptr);
    EXPECT_EQ(Ask(Command(0xD0, "VER-abc")), VersionAnswer(0xD0, 0x08));
    EXPECT_EQ(Ask(Command(0xD2, "VER-abc")), VersionAnswer(0xD2, 0x08));
    EXPECT_FALSE(fs::exists(Folder()));
}

TEST_F(VersionsTest, WithoutTheCardEveryVersionCommandFails)
{
    EXPECT_EQ(Ask(Command(0xD0, "VER-abc")), VersionAnswer(0xD0, 0x00));
    struct Case {
        const char* what;
        bool present;
        bool used;
        // Only a card that is in is asked for; without one there is no
        // access to complain about.
        bool complaint;
    };
    for (const Case& c : {Case{"no card", false, true, false}, Case{"a card no one uses", true, false, true}}) {
        SCOPED_TRACE(c.what);
        card.present = c.present;
        if (!c.used)
            Locked([](VT& vt) {
                vt.ReleaseVersionsCard();
                return 0;
            });
        quiet.Clear();
        EXPECT_EQ(Ask(Command(0xD0, "VER-abc")), VersionAnswer(0xD0, 0x02));
        EXPECT_EQ(Ask(Command(0xD1, "VER-abc")), VersionAnswer(0xD1, 0x02));
        EXPECT_EQ(Ask(Command(0xD2, "VER-abc")), VersionAnswer(0xD2, 0x02));
        EXPECT_EQ(GetVersions(), (Bytes{0xE0, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
        EXPECT_EQ(quiet.Contains("VT: ERROR - VTCardAccessAllowed FALSE\n"), c.complaint);
        EXPECT_TRUE(fs::exists(Folder() / "5645522d616263.iop"));
    }
    // Kept on the internal flash, versions do not ask for the card.
    VTMetricsSetStoreVersionOnCFForTest(0);
    EXPECT_EQ(Ask(Command(0xD0, "VER-abc")), VersionAnswer(0xD0, 0x00));
    EXPECT_TRUE(fs::exists(root.Path() / "NAND Flash" / "sys" / "DATA" / "Versions" / Folder().filename() /
                           "5645522d616263.iop"));
}

// The terminal is one of the card's users while its versions are kept there
// and the card is in: it holds its bit of the external-media flag, and lets
// it go when the card goes or the versions move to the internal flash.
TEST_F(VersionsTest, TheTerminalUsesTheCardWhileItIsInAndKeepsTheVersions)
{
    struct Case {
        const char* what;
        std::uint8_t onCard;
        bool present;
        bool held;
    };
    const Case cases[] = {
        {"card in", 1, true, true},
        {"card out", 1, false, false},
        {"card back", 1, true, true},
        {"versions on the internal flash", 0, true, false},
        {"back on the card", 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VTMetricsSetStoreVersionOnCFForTest(c.onCard);
        card.present = c.present;
        Locked([](VT& vt) {
            vt.FollowVersionsCard();
            return 0;
        });
        EXPECT_EQ((SyncComponent::GetSyncFlag(SYNC_FLAG_EXT_MEDIA_IN_USE) & COMP_VT) != 0, c.held);
    }
    EXPECT_EQ(Ask(Command(0xD0, "VER-abc")), VersionAnswer(0xD0, 0x00));
    EXPECT_TRUE(fs::exists(Folder() / "5645522d616263.iop"));
}

// A card that takes no more (a write that does not complete) answers Store
// Version with "insufficient memory" (bit 2) and keeps no part of the files.
TEST_F(VersionsTest, AStoreTheCardCannotHoldAnswersInsufficientMemory)
{
    VTSetStoreFaultHook([](VTStoreStep step) { return step == VTStoreStep::WriteIop; });
    EXPECT_EQ(Ask(Command(0xD0, "VER-abc")), VersionAnswer(0xD0, 0x04));
    VTSetStoreFaultHook(nullptr);
    EXPECT_FALSE(fs::exists(Folder() / "5645522d616263.iop"));
    const Bytes listed = GetVersions();
    ASSERT_GE(listed.size(), 2u);
    EXPECT_EQ(listed[1], 0x00) << "no version listed";
}

TEST_F(VersionsTest, ALoadThatCannotFitLeavesTheShownPoolAsItWas)
{
    EXPECT_EQ(Ask(Command(0xD0, "VER-abc")), VersionAnswer(0xD0, 0x00));
    VTObject* shown = Shown(1001);
    ASSERT_NE(shown, nullptr);

    VTResponseMakerSetMemoryProc(&EightMiB);
    EXPECT_EQ(Ask(Command(0xD1, "VER-abc")), VersionAnswer(0xD1, 0x06));
    EXPECT_EQ(Shown(1001), shown);
    VTResponseMakerSetMemoryProc(&PlentyOfMemory);

    // A file beyond what any transfer may hold is not read at all.
    fs::resize_file(Folder() / "5645522d616263.iop", (16u << 20) + 1);
    EXPECT_EQ(Ask(Command(0xD1, "VER-abc")), VersionAnswer(0xD1, 0x02));
    EXPECT_EQ(Shown(1001), shown);
}

} // namespace
