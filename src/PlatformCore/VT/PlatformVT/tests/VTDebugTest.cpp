#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MessageLibrary/VTMessage.hpp"
#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTDebug.hpp"
#include "PlatformVT/VTHold.hpp"
#include "PlatformVT/VTResponseMaker.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/TempDir.hpp"
#include "VTPoolWriter/VTPoolWriter.hpp"
#include "VTCommon/VTMetrics.hpp"
#include "VTGAL/VTFps.hpp"
#include "VTPumpTap.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace pw = vtpoolwriter;

constexpr std::uint32_t kFailed = 81;

bool PlentyOfMemory(std::uint64_t* available)
{
    *available = 64u << 20;
    return true;
}

// A recording: each message behind its 32-bit little-endian length.
std::string Recording(const std::vector<Bytes>& messages)
{
    std::string out;
    for (const Bytes& m : messages) {
        const auto n = std::uint32_t(m.size());
        for (int i = 0; i < 4; ++i)
            out.push_back(char(n >> (8 * i)));
        out.append(m.begin(), m.end());
    }
    return out;
}

std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// The terminal's first stage tapped; files in a folder of the test's own.
class DebugFacilitiesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VTMetricsReset();
        VTResponseMakerSetMemoryProc(&PlentyOfMemory);
        VTSetObjectServices(&TheVT());
        ASSERT_TRUE(TheVT().GetHandConnection().Initialize("VTHandConTest", 64, 8));
        tap = std::make_unique<VTPumpTap>(TheVT().GetHandConnection());
    }
    void TearDown() override
    {
        tap.reset();
        VT& vt = TheVT();
        {
            VTHold resources(vt.ResourceLock());
            for (std::uint16_t id : {kVTFirstDebugPoolId, std::uint16_t(kVTFirstDebugPoolId + 1)})
                if (vt.GetObjectPool(id) != nullptr)
                    vt.OnDeleteObjectPool(id, true);
        }
        vt.GetHandConnection().Close();
        VTSetObjectServices(nullptr);
        VTResponseMakerSetMemoryProc(nullptr);
        VTMetricsSetVTMsgsMode(0);
    }

    std::string File(const std::string& name, const std::string& bytes)
    {
        const std::filesystem::path path = dir.Path() / name;
        testsupport::WriteFileBytes(path, bytes);
        return path.string();
    }

    testsupport::OutputCapture output;
    testsupport::TempDir dir{"vtdebug"};
    std::unique_ptr<VTPumpTap> tap;
};

TEST_F(DebugFacilitiesTest, PoolFilesGetPoolIdsFromTenThousandAndAreAccepted)
{
    const Bytes first = pw::Join({pw::WorkingSet(0).ActiveMask(1000), pw::DataMask(1000)});
    const Bytes second = pw::Join({pw::WorkingSet(0).ActiveMask(2000), pw::DataMask(2000)});
    EXPECT_EQ(VTLoadPoolFile(File("one.iop", Text(first)).c_str()), 0u);
    EXPECT_EQ(VTLoadPoolFile(File("two.iop", Text(second)).c_str()), 0u);
    VT& vt = TheVT();
    VTHold resources(vt.ResourceLock());
    for (auto [id, mask] : {std::pair{kVTFirstDebugPoolId, 1000}, std::pair{std::uint16_t(kVTFirstDebugPoolId + 1), 2000}}) {
        SCOPED_TRACE(id);
        VTObjectPool* pool = vt.GetObjectPool(id);
        ASSERT_NE(pool, nullptr);
        EXPECT_FALSE(pool->IsInTransfer());
        EXPECT_EQ(pool->GetEndOfPoolResult(), 0u);
        EXPECT_NE(pool->FindObject(std::uint16_t(mask)), nullptr);
    }
}

TEST_F(DebugFacilitiesTest, PoolFilesThatCannotBeReadWholeAreRefused)
{
    const std::string tooLarge = (dir.Path() / "large.iop").string();
    {
        std::ofstream out(tooLarge, std::ios::binary);
    }
    std::filesystem::resize_file(tooLarge, VT::kMaxTransferBytes + 1);
    EXPECT_EQ(VTLoadPoolFile((dir.Path() / "missing.iop").string().c_str()), kFailed);
    EXPECT_EQ(VTLoadPoolFile(File("empty.iop", "").c_str()), kFailed);
    EXPECT_EQ(VTLoadPoolFile(tooLarge.c_str()), kFailed);
    EXPECT_EQ(VTLoadPoolFile(dir.Str().c_str()), kFailed) << "a folder";
    EXPECT_EQ(TheVT().GetObjectPool(kVTFirstDebugPoolId), nullptr);
}

TEST_F(DebugFacilitiesTest, ARecordingIsReplayedFromTheActivePool)
{
    const Bytes message = {0xA8, 0xE8, 0x03, 0x05, 0x00, 0x00, 0x00, 0xFF};
    // A record of length 0 is skipped.
    EXPECT_EQ(VTReplayMessageFile(File("one.rec", Recording({{}, message})).c_str()), 0u);
    ASSERT_TRUE(tap->WaitForCount(1));
    std::unique_ptr<VTMessage> replayed = tap->Next();
    ASSERT_NE(replayed, nullptr);
    EXPECT_EQ(Bytes(replayed->GetBuffer(), replayed->GetBuffer() + replayed->GetMessageLength()), message);
    EXPECT_EQ(replayed->GetKind(), VT_MSG_KIND_ECU_TO_VT);
    EXPECT_EQ(replayed->GetSource(), TheVT().GetActivePoolId());
    EXPECT_TRUE(tap->NothingBefore());
}

TEST_F(DebugFacilitiesTest, ADamagedRecordingEndsAfterItsWholeRecords)
{
    const Bytes a = {0xA8, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0xFF};
    const Bytes b = {0xA8, 0x02, 0x00, 0x02, 0x00, 0x00, 0x00, 0xFF};
    const std::string whole = Recording({a, b});
    struct Case {
        const char* what;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"length field cut", whole + std::string("\x08\x00", 2), "Couldn't read message length field at offset 24"},
        {"data cut", whole + std::string("\x08\x00\x00\x00\xA8\x03", 6), "Couldn't read message data at offset 28"},
        // A length no message can have is not trusted, even with the bytes
        // there.
        {"length beyond any message", whole + std::string("\x00\x00\x10\x00", 4) + std::string(0x100000, '\xA8'),
         "Couldn't read message data at offset 28"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        output.Clear();
        EXPECT_EQ(VTReplayMessageFile(File("cut.rec", c.bytes).c_str()), kFailed);
        EXPECT_TRUE(output.Contains(c.error)) << output.Text();
        for (const Bytes& expected : {a, b}) {
            std::unique_ptr<VTMessage> m = tap->Next();
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(Bytes(m->GetBuffer(), m->GetBuffer() + m->GetMessageLength()), expected);
        }
        EXPECT_TRUE(tap->NothingBefore());
    }
    EXPECT_EQ(VTReplayMessageFile((dir.Path() / "missing.rec").string().c_str()), kFailed);
    EXPECT_EQ(VTReplayMessageFile(File("empty.rec", "").c_str()), kFailed);
}

TEST_F(DebugFacilitiesTest, TheTracePrintsWhatItsModeAsksFor)
{
    VTLargeMessage change;
    const Bytes bytes = {0xA8, 0xE8, 0x03, 0x05, 0x00, 0x00, 0x00, 0xFF, 0x44};
    change.SetData(bytes.data(), std::uint32_t(bytes.size()), VT_MSG_KIND_ECU_TO_VT);
    change.SetSource(7);
    VTSmallMessage end;
    const Bytes endBytes = {0x12, 0xFF, 0xFF};
    end.SetData(endBytes.data(), std::uint32_t(endBytes.size()), VT_MSG_KIND_ECU_TO_VT);
    end.SetSource(130);
    char changeName[kVTMessageNameSize] = {}, endName[kVTMessageNameSize] = {};
    GetMessageName(&change, changeName, sizeof changeName);
    GetMessageName(&end, endName, sizeof endName);
    const std::string changeLine = std::string(changeName) + " a8 e8 03 05 00 00 00 ff S:7";
    const std::string endLine = std::string(endName) + " 12 ff ff S:130";

    struct Case {
        std::uint32_t mode;
        bool fromMacro;
        std::string expected;
    } cases[] = {
        {0, false, ""},
        {VT_MSGS_ECU_FAILURES | VT_MSGS_RENDERED_IDS, false, ""},
        {VT_MSGS_ALL, false, changeLine + " \n" + endLine + " \n"},
        {VT_MSGS_ALL, true, changeLine + " (MACRO)\n" + endLine + " (MACRO)\n"},
        {VT_MSGS_POOL_LEVEL, false, endLine + " \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        VTSetMsgsMode(c.mode);
        output.Clear();
        if (c.fromMacro) {
            // What a macro sends reaches the trace through the object services.
            TheVT().TraceMessage(change);
            TheVT().TraceMessage(end);
        } else {
            VTTraceMessage(&change, false);
            VTTraceMessage(&end, false);
        }
        EXPECT_EQ(output.Text(), c.expected);
    }
    output.Clear();
    VTSetMsgsMode(VT_MSGS_ALL);
    VTTraceMessage(nullptr, false);
    EXPECT_EQ(output.Text(), "VT: Null Message!!!!\n");

    // The second stage traces every message it handles.
    output.Clear();
    TheVT().HandleMessage(change);
    EXPECT_TRUE(output.Contains(changeLine + " \n")) << output.Text();
}

}  // namespace

// The services the window, the debug commands and the system manager call:
// each reaches the state its own command or key reads back.
TEST(VTServices, TheWindowsAndDebugCommandsServicesSetTheTerminalsState)
{
    testsupport::OutputCapture output;
    VTShowFps(true);
    EXPECT_TRUE(VTIsFpsDisplayShown());
    VTShowFps(false);
    EXPECT_FALSE(VTIsFpsDisplayShown());
    EXPECT_EQ(output.Text(), "VT: SHOW frames per second\nVT: HIDE frames per second\n");

    VTSetMessageTrace(VT_MSGS_ALL | VT_MSGS_RENDERED_IDS);
    EXPECT_EQ(VTMetricsGetVTMsgsMode(), std::uint32_t(VT_MSGS_ALL | VT_MSGS_RENDERED_IDS));
    VTSetMessageTrace(0);
    EXPECT_EQ(VTMetricsGetVTMsgsMode(), 0u);

    const std::uint8_t off = 0;
    VTSetRendering(&off);
    EXPECT_FALSE(VTIsRendering());
    VTSetRendering(nullptr);
    EXPECT_FALSE(VTIsRendering()) << "no flag changes nothing";

    // The menu key held: a minute of alarm suppression; a count of 0 ends a
    // running one at its next second and starts none.
    struct Case {
        std::int16_t before, count, after;
    } cases[] = {{-1, 60, 60}, {5, 60, 60}, {5, 0, 1}, {1, 0, 1}, {-1, 0, 0}, {0, 0, 0}};
    VT& vt = TheVT();
    for (const Case& c : cases) {
        vt.SetAlarmSuppression(c.before);
        VTMenuKeyHeld(c.count);
        EXPECT_EQ(vt.GetAlarmSuppression(), c.after) << c.before << " then " << c.count;
    }
    vt.SetAlarmSuppression(-1);
}
