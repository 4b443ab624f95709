/*
 * Checks how an object pool gathers its data from memory and files, sends it, and passes the
 * terminal's messages on to objects, to the VI or to default answers. The fixture gives the VI its
 * path to the fake terminal and ties the pool to that VI. Incoming messages are handed straight to
 * the pool on the calling thread, while what the pool sends is read back from the bypass inbox.
 * Fake objects and overridden hooks record what reached them and return set numbers, which show up
 * in the pool's own result. The last two tests work on one pool from two threads at once.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "FileSystem/FSPaths.hpp"
#include "MessageLibrary/VTMessage.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "VIAPI/VI.hpp"
#include "VIAPI/VIObject.hpp"
#include "VIAPI/VIObjectPool.hpp"
#include "VIAPIFixture.hpp"

namespace {

using namespace viapi_test;

// Registered during static initialisation, before the tests run; googletest takes ownership of the
// environment, so nothing here deletes it.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);

// Keeps the command of each message it gets and returns a fixed answer, so that a test sees both
// that the object was reached and whether the pool passed its result on.
class FakeObject : public VIObject {
public:
    // Without a pool the test hands the object to AddObject itself; with one, the base constructor
    // enters it there.
    FakeObject(std::uint16_t id, std::uint8_t type, std::uint32_t answer = 5, VIObjectPool* pool = nullptr)
        : VIObject(pool, id), m_type(type), m_answer(answer)
    {
    }
    std::uint8_t GetType() const override { return m_type; }
    std::uint32_t HandleMessage(VTMessage* message) override
    {
        handled.push_back(message->GetCommand());
        return m_answer;
    }
    std::vector<std::uint8_t> handled;

private:
    std::uint8_t m_type;
    std::uint32_t m_answer;
};

// Replaces two hooks without calling the base, so these messages are only recorded.
class RecordingPool : public VIObjectPool {
public:
    std::uint32_t OnVTChangeStringValue(std::uint16_t id, const std::uint8_t* text, std::uint8_t length) override
    {
        stringId = id;
        // The text is taken by its length, not up to a terminator, so the string shows exactly how
        // many bytes the pool passed on.
        text_.assign(reinterpret_cast<const char*>(text), length);
        return 0;
    }
    std::uint32_t OnGetVersionsResponse(std::uint8_t count, const std::uint8_t*) override
    {
        versions = count;
        return 0;
    }
    std::uint16_t stringId = 0;
    std::string text_;
    // -1 tells a hook that was not called from one called with a count of zero.
    int versions = -1;
};

// Its answer 9 differs from the fake objects' default 5 and from 0, so it can be recognised when
// the pool returns it.
class PowerVI : public VI {
public:
    std::uint32_t OnPowerChange(std::uint8_t state) override
    {
        power = state;
        return 9;
    }
    int power = -1;
};

class VIObjectPoolTest : public VIAPIFixture {
protected:
    void SetUp() override
    {
        // The base comes first: Found copies the terminal's node number, which is assigned there.
        VIAPIFixture::SetUp();
        Found(vi.GetContext());
        pool.SetVI(&vi);
    }
    // A file of the versioned content folder "Pools"; its device path.
    std::string Write(const char* name, const Bytes& bytes)
    {
        const std::string device = FSGetPath(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "Pools", name);
        // The pool is given device paths, but the standard library needs the host's path to the
        // same file.
        const std::string host = FSHostPath(device);
        std::filesystem::create_directories(std::filesystem::path(host).parent_path());
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a test loads it.
        std::ofstream(host, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return device;
    }
    std::uint32_t Handle(const Bytes& bytes)
    {
        VTLargeMessage message;
        message.SetData(bytes.data(), std::uint32_t(bytes.size()), VT_MSG_KIND_VT_TO_ECU);
        return pool.HandleMessage(&message);
    }
    // One VT Plus record: a four-byte length, low byte first, that does not count itself, then the
    // code and the bytes 1, 2, 3 and so on. Record(8, 0xA8) is 08 00 00 00 A8 01 to 07, 12 bytes
    // in all.
    static Bytes Record(std::uint32_t length, std::uint8_t code)
    {
        Bytes record = {std::uint8_t(length), std::uint8_t(length >> 8), std::uint8_t(length >> 16),
                        std::uint8_t(length >> 24)};
        for (std::uint32_t i = 0; i < length; ++i)
            record.push_back(i == 0 ? code : std::uint8_t(i));
        return record;
    }

    // Declared before the pool and so destroyed after it: the pool's pointer to the VI stays valid
    // for the pool's whole life.
    PowerVI vi;
    RecordingPool pool;
};

TEST_F(VIObjectPoolTest, PoolDataBeginsWithTheTransferCode)
{
    VIObjectPool fresh;
    EXPECT_EQ(fresh.GetPoolDataSize(), 0u);
    const std::uint8_t bytes[10] = {};
    // The result counts the transfer code in front, the data size does not: ten bytes give 11 here
    // and 10 below.
    EXPECT_EQ(fresh.AppendPoolData(bytes, sizeof bytes), 11u);
    EXPECT_EQ(fresh.GetPoolDataSize(), 10u);
    EXPECT_EQ(fresh.GetPoolData()[0], 0x11);
    EXPECT_EQ(fresh.ClearPoolData(), 0u);
    EXPECT_EQ(fresh.GetPoolDataSize(), 0u);
    EXPECT_EQ(fresh.AppendPoolData(bytes, 2), 3u);
    // Without a VI nothing is transferred.
    EXPECT_EQ(fresh.TransferPool(), 0u);
}

TEST_F(VIObjectPoolTest, LanguagePartFallsBackToEnglishOnce)
{
    Write("Pool.iop", {1, 2, 3});
    Write("Pool.en.iop", {4, 5});
    ASSERT_EQ(pool.LoadFromFileSys(FS_PATH_VERSIONED, "Pools", "Pool.iop"), 1u);
    EXPECT_EQ(std::string(pool.GetFilePath()), FSGetPath(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "Pools", "Pool.iop"));
    EXPECT_EQ(pool.GetPoolDataSize(), 3u);

    char code[3] = "DE";
    // The code is put in lower case first. There is no Pool.de.iop yet, so the two English bytes
    // are appended: 1 for the transfer code + 3 + 2 = 6. The caller's buffer then names the
    // language really loaded.
    EXPECT_EQ(pool.LoadLanguageFile(code), 6u);
    EXPECT_STREQ(code, "en");
    Write("Pool.de.iop", {6});
    char german[3] = "DE";
    EXPECT_EQ(pool.LoadLanguageFile(german), 7u);
    EXPECT_STREQ(german, "de");
    // Index 0 is the transfer code and 1 to 5 hold the earlier bytes, so the German part was added
    // behind the English one and did not replace it.
    EXPECT_EQ(pool.GetPoolData()[6], 6);

    // Only two letters make a file name.
    for (const char* bad : {"d", "d1", "..", "deu", "/e"}) {
        // The call may write to its argument, so it gets a writable copy; the fourth byte keeps
        // even "deu" terminated.
        char text[4] = {};
        std::strncpy(text, bad, 3);
        EXPECT_EQ(pool.LoadLanguageFile(text), 0u) << bad;
        EXPECT_STREQ(text, bad);
    }
    EXPECT_EQ(pool.LoadLanguageFile(nullptr), 0u);

    EXPECT_EQ(pool.LoadFromFileSys(FS_PATH_VERSIONED, "Pools", "Missing.iop"), 0u);
}

TEST_F(VIObjectPoolTest, NoEnglishFileLoadsNothing)
{
    Write("Solo.iop", {1});
    ASSERT_EQ(pool.LoadFromFileSys(FS_PATH_VERSIONED, "Pools", "Solo.iop"), 1u);
    char code[3] = "fr";
    EXPECT_EQ(pool.LoadLanguageFile(code), 0u);
    // The buffer is changed to the fallback language even when that file is missing too.
    EXPECT_STREQ(code, "en");
    char english[3] = "en";
    EXPECT_EQ(pool.LoadLanguageFile(english), 0u);
}

TEST_F(VIObjectPoolTest, PoolFilesAboveTheTransferBoundAreRefused)
{
    const std::string device = Write("Huge.iop", {});
    // Grows the file to one byte above the bound without writing its contents.
    std::filesystem::resize_file(FSHostPath(device), VIObjectPool::kMaxPoolFileSize + 1);
    EXPECT_EQ(pool.LoadPoolFile(device.c_str(), true), 0u);
    EXPECT_EQ(pool.GetPoolDataSize(), 0u);
}

TEST_F(VIObjectPoolTest, VTPlusRecordsAreSentAsFramesOrLongMessages)
{
    Write("Pool.iop", {1});
    Bytes vtp = Record(8, 0xA8);
    const Bytes longRecord = Record(12, 0xB3);
    vtp.insert(vtp.end(), longRecord.begin(), longRecord.end());
    const Bytes last = Record(8, 0xA0);
    vtp.insert(vtp.end(), last.begin(), last.end());
    Write("Pool.vtp", vtp);
    ASSERT_EQ(pool.LoadFromFileSys(FS_PATH_VERSIONED, "Pools", "Pool.iop"), 1u);
    // The name comes from the loaded pool file, with .vtp for .iop. The result counts the length
    // fields as well: 12 + 16 + 12 = 40. The records themselves lie at 4 to 12, 16 to 28 and 32 to
    // 40, and only those bytes are sent.
    EXPECT_EQ(pool.LoadVTPlusFile(), 40u);
    const std::vector<Bytes> sent = Sent(3);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], Bytes(vtp.begin() + 4, vtp.begin() + 12));
    EXPECT_EQ(sent[1], Bytes(vtp.begin() + 16, vtp.begin() + 28));
    EXPECT_EQ(sent[2], Bytes(vtp.begin() + 32, vtp.end()));

    // The extension test is case-sensitive.
    Write("Upper.IOP", {1});
    ASSERT_EQ(pool.LoadFromFileSys(FS_PATH_VERSIONED, "Pools", "Upper.IOP"), 1u);
    EXPECT_EQ(pool.LoadVTPlusFile(), 0u);
}

// A record length beyond what the file still holds ends the reading; the
// records before it go out.
TEST_F(VIObjectPoolTest, VTPlusReadingStopsAtALengthPastTheFile)
{
    Bytes vtp = Record(8, 0xA8);
    // The largest length also catches a check that adds in 32 bits: after this length field the
    // position is 16, and 16 + 0xFFFFFFFF wraps to 15, which would seem to lie inside the 24-byte
    // file.
    const Bytes lying = {0xFF, 0xFF, 0xFF, 0xFF, 0xA0, 1, 2, 3, 4, 5, 6, 7};
    vtp.insert(vtp.end(), lying.begin(), lying.end());
    const std::string path = Write("Lying.vtp", vtp);
    EXPECT_EQ(pool.LoadVTPlusFromFile(path.c_str()), 12u);
    EXPECT_EQ(Sent(1), (std::vector<Bytes>{Bytes(vtp.begin() + 4, vtp.begin() + 12)}));
    EXPECT_EQ(pool.LoadVTPlusFromFile("\\NAND Flash\\sys\\nothing.vtp"), 0u);
}

TEST_F(VIObjectPoolTest, ObjectMapOwnsAndFindsByType)
{
    EXPECT_EQ(pool.AddObject(new FakeObject(7, 3)), 1u);
    // A null object is ignored; the result is still the number of objects held.
    EXPECT_EQ(pool.AddObject(nullptr), 1u);
    // 34 matches an object of whatever type, here one of type 3, while another type number must be
    // equal.
    EXPECT_NE(pool.FindObject(7, 34), nullptr);
    EXPECT_EQ(pool.FindObject(7, 11), nullptr);
    EXPECT_NE(pool.FindObject(7, 3), nullptr);
    // An object with an id already in use takes the old one's place, so the count stays at 1.
    EXPECT_EQ(pool.AddObject(new FakeObject(7, 11)), 1u);
    EXPECT_NE(pool.FindObject(7, 11), nullptr);
    EXPECT_EQ(pool.AddObject(new FakeObject(8, 11)), 2u);
    EXPECT_EQ(pool.RemoveObject(7), 1u);
    EXPECT_EQ(pool.RemoveObject(99), 1u);
    EXPECT_EQ(pool.FindObject(7, 34), nullptr);
}

TEST_F(VIObjectPoolTest, DynamicIdsRunOutAt0x8001)
{
    EXPECT_EQ(pool.NewDynamicObjectId(), 0xFFFE);
    std::uint16_t last = 0;
    for (int i = 1; i < 32766; ++i)
        last = pool.NewDynamicObjectId();
    // Ids count down from 0xFFFE, and this is the 32766th: 0xFFFE - 32765 = 0x8001.
    EXPECT_EQ(last, 0x8001);
    EXPECT_EQ(pool.NewDynamicObjectId(), 0xFFFF);
    EXPECT_EQ(pool.NewDynamicObjectId(), 0xFFFF);
    // The counter stays at 0x8000 however often an id is asked for afterwards, so it cannot run
    // down into the ids below.
    EXPECT_EQ(pool.GetLastDynamicObjectId(), 0x8000);
}

// Each function code to its object or hook; the default hooks answer the
// terminal with the ISO 11783-6 response.
TEST_F(VIObjectPoolTest, MessagesGoToTheirObjectOrTheDefaultAnswer)
{
    // The pool owns these once added; the plain pointers stay good for reading as long as the
    // objects are not removed or replaced.
    auto* key = new FakeObject(0x10, 5);
    auto* alarm = new FakeObject(0x20, 2);
    auto* button = new FakeObject(0x30, 6);
    auto* field = new FakeObject(0x40, 8);
    pool.AddObject(key);
    pool.AddObject(alarm);
    pool.AddObject(button);
    pool.AddObject(field);

    EXPECT_EQ(Handle({0x00, 1, 0x10, 0x00, 0x20, 0x00, 3, 0xFF}), 5u);
    // Differs from the message before only in the key number, 0 instead of 3. Between them the key
    // and the alarm get one message each, so that number decides which of the two ids is looked
    // up.
    EXPECT_EQ(Handle({0x00, 1, 0x10, 0x00, 0x20, 0x00, 0, 0xFF}), 5u);
    EXPECT_EQ(key->handled, Bytes{0x00});
    EXPECT_EQ(alarm->handled, Bytes{0x00});
    // The button handles this, yet the result is 0 and not its 5: for codes 0x01 and 0x05 the
    // object's answer is not passed on, for 0x00 and 0xA8 it is.
    EXPECT_EQ(Handle({0x01, 1, 0x30, 0x00, 0x20, 0x00, 0, 0xFF}), 0u);
    EXPECT_EQ(button->handled, Bytes{0x01});
    EXPECT_EQ(Handle({0x05, 0x40, 0x00, 0xFF, 1, 0, 0, 0}), 0u);
    EXPECT_EQ(Handle({0xA8, 0x40, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}), 5u);
    EXPECT_EQ(field->handled, (Bytes{0x05, 0xA8}));
    EXPECT_TRUE(testsupport::BypassInbox::Instance().Peek().empty());

    struct Case {
        Bytes in;
        Bytes answer;
    };
    // None of these ids has an object, so the default hooks answer. The answers repeat the message
    // except for 0x04, where byte 3 goes back as 0xFF instead of 0x00.
    const Case answered[] = {
        {{0x00, 1, 0x11, 0x00, 0x21, 0x00, 3, 0xFF}, {0x00, 1, 0x11, 0x00, 0x21, 0x00, 3, 0xFF}},
        {{0x01, 0, 0x31, 0x00, 0x21, 0x00, 0, 0xFF}, {0x01, 0, 0x31, 0x00, 0x21, 0x00, 0, 0xFF}},
        {{0x02, 0x20, 0x03, 0xE0, 0x01, 0xFF, 0xFF, 0xFF}, {0x02, 0x20, 0x03, 0xE0, 0x01, 0xFF, 0xFF, 0xFF}},
        {{0x03, 0x41, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}, {0x03, 0x41, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}},
        {{0x04, 0x41, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}, {0x04, 0x41, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {{0x05, 0x41, 0x00, 0xFF, 0x78, 0x56, 0x34, 0x12}, {0x05, 0x41, 0x00, 0xFF, 0x78, 0x56, 0x34, 0x12}},
        {{0x24, 0x80, 0x03, 0x50, 0x00, 0xFF, 0xFF, 0xFF}, {0x24, 0x80, 0x03, 0x50, 0x00, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : answered) {
        EXPECT_EQ(Handle(c.in), 0u);
        EXPECT_EQ(Sent(1), std::vector<Bytes>{c.answer}) << std::hex << int(c.in[0]);
    }
    EXPECT_EQ(Handle({0x92, 0x99, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}), 0u);
    EXPECT_EQ(Handle({0xC0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 0u);
    EXPECT_EQ(pool.HandleMessage(nullptr), 0u);
    EXPECT_TRUE(testsupport::BypassInbox::Instance().Peek().empty());
}

TEST_F(VIObjectPoolTest, PowerNoticeGoesToTheVI)
{
    EXPECT_EQ(Handle({0xAF, 0x00, 0x00, 202, 0x02, 0xFF, 0xFF, 0xFF}), 9u);
    EXPECT_EQ(vi.power, 2);
    // With 7 instead of 202 in byte 3 the message is no power notice, and the result is 0 rather
    // than the VI's 9.
    EXPECT_EQ(Handle({0xAF, 0x00, 0x00, 7, 0x00, 0xFF, 0xFF, 0xFF}), 0u);
}

// Lengths and counts are taken only as far as the message holds bytes.
TEST_F(VIObjectPoolTest, TextAndVersionListsStopAtTheMessagesEnd)
{
    // The text claims 10 bytes, but only 7 - 4 = 3 follow the header.
    EXPECT_EQ(Handle({0x08, 0x41, 0x00, 10, 'a', 'b', 'c'}), 0u);
    EXPECT_EQ(pool.stringId, 0x41);
    EXPECT_EQ(pool.text_, "abc");
    EXPECT_EQ(Handle({0x08, 0x41, 0x00, 2, 'x', 'y', 'z', 0xFF}), 0u);
    EXPECT_EQ(pool.text_, "xy");

    Bytes versions = {0xE0, 3};
    for (char ch : std::string("label01"))
        versions.push_back(std::uint8_t(ch));
    EXPECT_EQ(Handle(versions), 0u);
    // Three labels are announced, but the seven bytes present make up one.
    EXPECT_EQ(pool.versions, 1);
}

TEST_F(VIObjectPoolTest, EndOfPoolResponseReleasesThePoolData)
{
    const std::uint8_t bytes[4] = {1, 2, 3, 4};
    pool.AppendPoolData(bytes, sizeof bytes);
    EXPECT_EQ(pool.TransferPool(), 5u);
    EXPECT_EQ(Sent(1), (std::vector<Bytes>{{0x11, 1, 2, 3, 4}}));
    // Error code 0 means the terminal accepted the pool, so its data is no longer needed.
    EXPECT_EQ(Handle({0x12, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 0u);
    EXPECT_EQ(pool.GetPoolData(), nullptr);
    EXPECT_EQ(pool.TransferPool(), 0u);
}

// The terminal's answer to End of Object Pool comes on the client's message
// thread while the application may still be clearing and loading the next
// part of its pool on its own thread: the release must never free the pool
// data under the other thread's hands.
TEST_F(VIObjectPoolTest, EndOfPoolResponseOnTheMessageThreadWhileTheApplicationBuildsItsPool)
{
    constexpr int kRounds = 20000;
    const std::uint8_t bytes[64] = {};
    std::atomic<bool> building{true};
    std::atomic<int> answers{0};
    std::thread messages([&] {
        while (building.load()) {
            Handle({0x12, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
            answers.fetch_add(1);
        }
    });
    std::uint32_t wrongLengths = 0;
    // Goes on until both sides have done their share, so a slow start of the other thread cannot
    // leave the two without overlap.
    for (int round = 0; round < kRounds || answers.load() < kRounds; ++round) {
        pool.ClearPoolData();
        const std::uint32_t length = pool.AppendPoolData(bytes, sizeof bytes);
        // Released or not between the two calls, the data starts again with
        // the transfer code and holds whole appends only.
        if (length == 0 || (length - 1) % sizeof bytes != 0)
            ++wrongLengths;
        // A release may have come since the append, so 0 is as valid as 64; a remainder would mean
        // a half-made change was seen.
        const std::uint32_t size = pool.GetPoolDataSize();
        if (size % sizeof bytes != 0)
            ++wrongLengths;
    }
    building = false;
    messages.join();
    EXPECT_EQ(wrongLengths, 0u);
}

// An application makes its run-time objects once connected, when the
// message thread already looks up the objects its messages name (here ESC
// responses for objects not made yet, which no object then handles).
TEST_F(VIObjectPoolTest, ObjectsMadeWhileTheMessageThreadLooksUpTheOnesItsMessagesName)
{
    constexpr std::uint16_t kFirst = 0x100;
    constexpr int kObjects = 200;
    constexpr int kRounds = 50;
    std::atomic<bool> making{true};
    std::atomic<int> looked{0};
    std::thread messages([&] {
        for (int i = 0; making.load(); i = (i + 1) % kObjects) {
            // The ids looked up, 0x1C8 to 0x28F, lie above those made, 0x100 to 0x1C7. The threads
            // thus share the pool's map but no object, and none is deleted while it handles a
            // message.
            const auto id = std::uint16_t(kFirst + kObjects + i);
            Handle({0x92, std::uint8_t(id), std::uint8_t(id >> 8), 0x00, 0xFF, 0xFF, 0xFF, 0xFF});
            looked.fetch_add(1);
        }
    });
    for (int round = 0; round < kRounds || looked.load() < kRounds * kObjects; ++round) {
        // The pointer can be dropped because the constructor enters the object in the pool, which
        // then owns it.
        for (int i = 0; i < kObjects; ++i)
            new FakeObject(std::uint16_t(kFirst + i), 11, 5, &pool);
        EXPECT_EQ(pool.RemoveObject(kFirst), std::uint32_t(kObjects - 1));
        // Empties the pool so that the next round can use the same ids and count from zero again.
        pool.RemoveAllObjects();
    }
    // Must come before the join, since the other thread runs until it sees this.
    making = false;
    messages.join();
}

} // namespace
