#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BuildPaths.hpp"
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "MessageLibrary/VTMessage.hpp"
#include "OBDTool/COBDToolApp.hpp"
#include "OBDTool/COBDToolVIObjects.hpp"
#include "OBDTool/OBDToolPool.hpp"
#include "TestSupport/SteppedTimerEnvironment.hpp"
#include "TimerService/TimerService.hpp"
#include "VIAPI/VI.hpp"
#include "VIAPI/VIObjectPool.hpp"
#include "VIAPIFixture.hpp"
#include "VIObjectsTestSupport.hpp"
#include "VTObjects/VTObject.hpp"
#include "VTObjects/VTObjectPool.hpp"

// The tool's screens against the client engine's fake terminal: the pool
// transfers are read by the terminal's own parser, the commands are checked
// as bytes.

namespace {

using namespace viapi_test;
using viobjects_test::SentSoFar;

// The message center's pool as far as the tool uses it: each transfer is
// kept, none goes out, so the test reads exactly what the tool sent.
class RecordingPool : public VIObjectPool {
public:
    std::uint32_t TransferPool() override
    {
        const std::uint32_t size = GetPoolDataSize();
        if (size > 0)
            transfers.emplace_back(GetPoolData() + 1, GetPoolData() + 1 + size);
        return size + 1;
    }
    std::vector<Bytes> transfers;
};

class Client : public VI {
public:
    Client()
    {
        pool.SetVI(this);
        SetObjectPool(&pool);
    }
    ~Client() override { pool.SetVI(nullptr); }
    RecordingPool pool;
};

std::uint16_t U16(const Bytes& b, std::size_t at) { return std::uint16_t(b[at] | b[at + 1] << 8); }
std::uint32_t U32(const Bytes& b, std::size_t at)
{
    return std::uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24);
}

// Change Attribute (0xAF) of that object and attribute, else nothing.
const Bytes* Attribute(const std::vector<Bytes>& sent, std::uint16_t id, std::uint8_t attribute)
{
    for (const Bytes& b : sent)
        if (b.size() >= 8 && b[0] == 0xAF && U16(b, 1) == id && b[3] == attribute)
            return &b;
    return nullptr;
}

std::size_t CountCode(const std::vector<Bytes>& sent, std::uint8_t code)
{
    std::size_t n = 0;
    for (const Bytes& b : sent)
        n += !b.empty() && b[0] == code;
    return n;
}

// The text of the first Change String Value (0xB3) of that object.
bool StringOf(const std::vector<Bytes>& sent, std::uint16_t id, std::string* text)
{
    for (const Bytes& b : sent)
        if (b.size() >= 5 && b[0] == 0xB3 && U16(b, 1) == id) {
            *text = std::string(b.begin() + 5, b.begin() + 5 + U16(b, 3));
            return true;
        }
    return false;
}

OBDTE_NodeInfo Info(const char* tla, std::uint8_t address)
{
    OBDTE_NodeInfo info;
    std::snprintf(info.tla, sizeof info.tla, "%s", tla);
    info.address = address;
    info.instance = 7;
    return info;
}

class OBDToolVIObjectsTest : public VIAPIFixture {
protected:
    // The fixture's stack runs without the program-wide timer service, on a
    // clock of its own.
    void SetUp() override
    {
        TimerServiceExit();
        VIAPIFixture::SetUp();
        client = std::make_unique<Client>();
        app = std::make_unique<COBDToolApp>();
        ASSERT_TRUE(FSInstallGeneratedContent(NRV_GENERATED_CONTENT_DIR));
        Found(client->GetContext());
        client->GetContext().runFlag = 1;
        ASSERT_TRUE(app->Events().Create(OBD_EVENT_QUEUE_DEPTH));
        app->Events().SetOpen(true);
        app->SetCurrentMask(OBD_MASK_ADDRESSES);
    }
    void TearDown() override
    {
        client->GetContext().runFlag = 0;
        app.reset();
        client.reset();
        VIAPIFixture::TearDown();
        TimerServiceSetClock(&testsupport::SteppedTimerClock());
        ASSERT_EQ(TimerServiceInit(), 0u);
    }

    int Initialize(char a = 'e', char b = 'n')
    {
        // Nothing waits: the recording pool sends no transfer.
        return objects().Initialize(client.get(), a, b);
    }
    COBDToolVIObjects& objects() { return app->VIObjects(); }
    std::vector<Bytes> Sent() { return SentSoFar(client->GetContext()); }
    void FromTerminal(const Bytes& bytes)
    {
        VTLargeMessage message;
        ASSERT_TRUE(message.SetData(bytes.data(), std::uint32_t(bytes.size()), VT_MSG_KIND_VT_TO_ECU));
        client->HandleMessage(&message);
    }
    void Button(std::uint16_t id, std::uint8_t code)
    {
        FromTerminal({0x01, code, std::uint8_t(id), std::uint8_t(id >> 8), 0x44, 0x0F, 3, 0xFF});
    }
    std::vector<OBDEvent_T> Events()
    {
        std::vector<OBDEvent_T> out;
        OBDEvent_T e;
        while (app->Events().Receive(e, false))
            out.push_back(e);
        return out;
    }

    std::unique_ptr<Client> client;
    std::unique_ptr<COBDToolApp> app;
};

// What reaches the terminal at the start: the pool with its run-time
// objects and the language pool, each read without an error by the
// terminal's parser; the working set 256 with its designators; its
// attribute 203 set to 1105; the soft key mask of the five data masks; the
// slots pointed at the run-time node selection and code list.
TEST_F(OBDToolVIObjectsTest, TheStartSendsPoolsTheTerminalReadsAndSetsTheWorkingSet)
{
    ASSERT_EQ(Initialize(), 0);
    ASSERT_EQ(client->pool.transfers.size(), 2u);
    VTObjectPool terminal(40);
    for (const Bytes& transfer : client->pool.transfers) {
        EXPECT_EQ(terminal.ParseObjects(transfer.data(), std::uint32_t(transfer.size())), 0u);
        EXPECT_EQ(terminal.GetErrorCount(), 0u) << terminal.FormatErrors();
    }
    const VTObject* workingSet = terminal.FindObject(256);
    ASSERT_NE(workingSet, nullptr);
    EXPECT_EQ(workingSet->GetType(), 0);
    for (std::uint16_t id : {4092, 4300, 4302, 4303, 4068, 4257, 4034, 4100})
        EXPECT_NE(terminal.FindObject(id), nullptr) << id;
    const VTObject* selection = terminal.FindObject(4092);
    EXPECT_EQ(selection->GetType(), 10);

    const std::vector<Bytes> sent = Sent();
    const Bytes* attribute = Attribute(sent, 256, 203);
    ASSERT_NE(attribute, nullptr);
    EXPECT_EQ(U16(*attribute, 4), 1105);
    std::vector<std::uint16_t> masks;
    for (const Bytes& b : sent)
        if (b[0] == 0xAE && b[1] == 1 && U16(b, 4) == 1004)
            masks.push_back(U16(b, 2));
    EXPECT_EQ(masks, (std::vector<std::uint16_t>{4068, 4257, 4155, 4156, 4157}));
    std::vector<std::pair<std::uint16_t, std::uint16_t>> pointed;
    for (const Bytes& b : sent)
        if (b[0] == 0xA8)
            pointed.emplace_back(U16(b, 1), U16(b, 4));
    EXPECT_EQ(pointed, (std::vector<std::pair<std::uint16_t, std::uint16_t>>{
                           {4101, 0xFFFF},
                           {4039, 0xFFFF},
                           {kx3::obdtool::AddressesNodeSelectionSlot.id, 4092},
                           {kx3::obdtool::CodeListSlot.id, 4303}}));
}

// The language pool by the terminal's letters: the letters loaded send
// nothing; letters that cannot name a language pool load nothing; a failed
// transfer keeps the old letters, so the same request tries again.
TEST_F(OBDToolVIObjectsTest, OnlyANewLanguageOfTwoLettersIsLoadedAndAFailedOneIsTriedAgain)
{
    ASSERT_EQ(Initialize(), 0);
    (void)Sent();
    client->pool.transfers.clear();
    struct Case {
        char a, b;
    };
    for (const Case c : {Case{'e', 'n'}, Case{'e', '1'}, Case{'.', '.'}, Case{'E', 'N'}, Case{'.', '/'}}) {
        objects().LoadLanguagePool(c.a, c.b);
        EXPECT_TRUE(client->pool.transfers.empty()) << c.a << c.b;
        EXPECT_TRUE(Sent().empty()) << c.a << c.b;
        EXPECT_TRUE(objects().Language().IsLoaded('e', 'n'));
    }
    client->GetContext().runFlag = 0;
    EXPECT_EQ(objects().LoadLanguagePool('d', 'e'), -2);
    EXPECT_TRUE(objects().Language().IsLoaded('e', 'n'));
    client->GetContext().runFlag = 1;
    EXPECT_EQ(objects().LoadLanguagePool('d', 'e'), 0);
    EXPECT_TRUE(objects().Language().IsLoaded('d', 'e'));
    ASSERT_EQ(client->pool.transfers.size(), 1u);
    VTObjectPool terminal(40);
    EXPECT_EQ(terminal.ParseObjects(client->pool.transfers[0].data(), std::uint32_t(client->pool.transfers[0].size())),
              0u);
    EXPECT_EQ(CountCode(Sent(), 0x12), 1u) << "the language pool ends the pool";
}

// The node selection rows: more than 254 nodes change nothing; otherwise
// each node's text and bus go into its row and its row into the list.
TEST_F(OBDToolVIObjectsTest, TheNodeSelectionTakesAtMost254Nodes)
{
    ASSERT_EQ(Initialize(), 0);
    (void)Sent();
    CNodeTable nodes;
    for (int i = 0; i < 255; ++i)
        nodes.Add(CNode(Info("ABC", std::uint8_t(i)), 1));
    EXPECT_EQ(objects().FillNodeSelectionRows(nodes), -1);
    EXPECT_TRUE(Sent().empty());

    nodes.Clear();
    nodes.Add(CNode(Info("KX3", 0x26), 1));
    nodes.Add(CNode(Info("NOD", 0x30), 1));
    EXPECT_EQ(objects().FillNodeSelectionRows(nodes), 0);
    const std::vector<Bytes> sent = Sent();
    std::vector<int> items;
    for (const Bytes& b : sent)
        if (b[0] == 0xB1 && U16(b, 1) == 4092)
            items.push_back(b[3]);
    EXPECT_EQ(items, (std::vector<int>{1, 2}));
    std::vector<std::string> texts;
    for (const Bytes& b : sent)
        if (b[0] == 0xB3)
            texts.emplace_back(b.begin() + 5, b.begin() + 5 + U16(b, 3));
    EXPECT_EQ(texts, (std::vector<std::string>{"KX3.007   ", "NOD.007   "}));
}

// The address header: a kind above 8 leaves the kind string as it was and
// has an empty name; a known kind refers to its text.
TEST_F(OBDToolVIObjectsTest, AKindAbove8LeavesTheKindStringAndHasNoName)
{
    ASSERT_EQ(Initialize(), 0);
    (void)Sent();
    CNode node(Info("NOD", 0x30), 1);
    CDiagAddress address(12);
    address.SetNode(&node);
    std::string name = "x";
    for (std::uint32_t kind : {9u, 200u}) {
        address.SetKind(kind);
        EXPECT_EQ(objects().GetKindText(address, &name), -1);
        EXPECT_EQ(name, "");
        objects().ShowAddressHeader(address);
        const std::vector<Bytes> sent = Sent();
        EXPECT_EQ(Attribute(sent, 4028, 6), nullptr);
        std::string header;
        ASSERT_TRUE(StringOf(sent, 4026, &header));
        EXPECT_EQ(header, "012" + std::string(29, ' '));
    }
    address.SetKind(DIAG_ADDRESS_INPUT);
    objects().ShowAddressHeader(address);
    const std::vector<Bytes> sent = Sent();
    const Bytes* kind = Attribute(sent, 4028, 6);
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(U16(*kind, 4), 4058);
}

// The value text: trimmed; above 14 characters the smaller font; never
// more than the 32 characters its string holds, blanks after a shorter one.
TEST_F(OBDToolVIObjectsTest, TheValueTextTakesItsFontByLengthAndIsCutToItsString)
{
    ASSERT_EQ(Initialize(), 0);
    (void)Sent();
    struct Case {
        std::string text;
        std::uint16_t font;
        std::string shown;
    };
    const Case cases[] = {
        {"  12345678901234  ", 4035, "12345678901234" + std::string(18, ' ')},
        {" 123456789012345", 4310, "123456789012345" + std::string(17, ' ')},
        {std::string(40, 'v'), 4310, std::string(32, 'v')},
    };
    for (const Case& c : cases) {
        objects().ShowValue(c.text.c_str());
        const std::vector<Bytes> sent = Sent();
        const Bytes* font = Attribute(sent, 4034, 4);
        ASSERT_NE(font, nullptr) << c.text;
        EXPECT_EQ(U16(*font, 4), c.font) << c.text;
        std::string shown;
        ASSERT_TRUE(StringOf(sent, 4034, &shown));
        EXPECT_EQ(shown, c.shown);
    }
}

// The number input of an Input address with 3 digits and 1 decimal: -9.9
// is raw -99, value 0 over the offset -99, scale 0.1, width 138 at x 171.
// Once the operator entered a value of their own, the program's next data
// leave the input alone until the flag is cleared.
TEST_F(OBDToolVIObjectsTest, TheNumberInputFollowsTheAddressUntilTheOperatorChangesIt)
{
    ASSERT_EQ(Initialize(), 0);
    (void)Sent();
    CDiagAddress address(5);
    address.SetKind(DIAG_ADDRESS_INPUT);
    address.SetNumberFormatKnown(1);
    address.SetDigits(3);
    address.SetDecimals(1);
    address.SetText("-9.9", 4);
    objects().ShowAddressData(address);
    std::vector<Bytes> sent = Sent();
    const auto attribute = [&](std::uint8_t id) {
        const Bytes* b = Attribute(sent, 4100, id);
        return b != nullptr ? U32(*b, 4) : 0xDEADBEEFu;
    };
    const std::uint32_t scaleBits = attribute(10);
    float scale;
    std::memcpy(&scale, &scaleBits, sizeof scale);
    EXPECT_EQ(attribute(7), 0u);        // minimum
    EXPECT_EQ(attribute(8), 1098u);     // maximum
    EXPECT_EQ(std::int32_t(attribute(9)), -99);  // offset
    EXPECT_NEAR(scale, 0.1f, 1e-7f);
    EXPECT_EQ(attribute(11), 1u);       // decimals
    EXPECT_EQ(attribute(5), 2u);        // options: leading zeros
    EXPECT_EQ(attribute(1), 138u);      // width
    bool value = false, position = false;
    for (const Bytes& b : sent) {
        if (b[0] == 0xA8 && U16(b, 1) == 4100) {
            value = true;
            EXPECT_EQ(U32(b, 4), 0u);
        }
        if (b[0] == 0xB4) {
            position = true;
            EXPECT_EQ(U16(b, 1), 4093);
            EXPECT_EQ(U16(b, 3), 4119);
            EXPECT_EQ(U16(b, 5), 171);
            EXPECT_EQ(U16(b, 7), 197);
        }
    }
    EXPECT_TRUE(value);
    EXPECT_TRUE(position);

    // The operator enters 42 (VT Change Numeric Value).
    FromTerminal({0x05, 0x04, 0x10, 0xFF, 42, 0, 0, 0});
    const std::vector<OBDEvent_T> events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, 4100u);
    EXPECT_EQ(events[0].param2, 1u);
    (void)Sent();
    address.SetText("-5.0", 4);
    objects().ShowAddressData(address);
    sent = Sent();
    for (const Bytes& b : sent)
        EXPECT_NE(U16(b, 1), 4100) << "the operator's value stays";
    objects().NumberInput()->State().ClearOperatorChanged();
    objects().ShowAddressData(address);
    sent = Sent();
    EXPECT_NE(Attribute(sent, 4100, 8), nullptr);
}

}  // namespace

namespace {

CDiagAddress Address(std::uint32_t number, std::uint32_t kind, const std::string& text)
{
    CDiagAddress address(number);
    address.SetKind(kind);
    if (!text.empty())
        address.SetText(text.data(), std::uint32_t(text.size()));
    return address;
}

// The texts sent to one object, in order.
std::vector<std::string> StringsOf(const std::vector<Bytes>& sent, std::uint16_t id)
{
    std::vector<std::string> texts;
    for (const Bytes& b : sent)
        if (b.size() >= 5 && b[0] == 0xB3 && U16(b, 1) == id)
            texts.emplace_back(b.begin() + 5, b.begin() + 5 + U16(b, 3));
    return texts;
}

// The addresses list: without the all flag Unused addresses are left out and
// the positions close up; a row writes only what changed, and its kind on
// its first showing even when the kind is the zero one.
TEST_F(OBDToolVIObjectsTest, TheAddressesListLeavesOutUnusedAddressesAndSendsOnlyChanges)
{
    ASSERT_EQ(Initialize(), 0);
    CDiagAddressTable table;
    for (const CDiagAddress& a : {Address(0, DIAG_ADDRESS_UNUSED, ""), Address(1, DIAG_ADDRESS_DATA, "123456789012"),
                                  Address(2, DIAG_ADDRESS_UNUSED, ""),
                                  Address(3, DIAG_ADDRESS_INPUT, "12345678901234567890"),
                                  Address(4, DIAG_ADDRESS_DATA, " (No Codes)")})
        table.Add(a);
    (void)Sent();
    objects().FillAddressList(table, false);
    EXPECT_EQ(objects().Addresses().NumberOfListItems(), 3);
    EXPECT_EQ(objects().GetListedAddress(0), table.At(1));
    EXPECT_EQ(objects().GetListedAddress(1), table.At(3));
    EXPECT_EQ(objects().GetListedAddress(2), table.At(4));
    EXPECT_EQ(objects().GetListedAddress(3), nullptr);
    const std::vector<Bytes> sent = Sent();
    const std::uint16_t first = objects().Addresses().GetDisplayEntry(0)->Value()->GetObjectId();
    const std::uint16_t second = objects().Addresses().GetDisplayEntry(1)->Value()->GetObjectId();
    EXPECT_EQ(StringsOf(sent, first), (std::vector<std::string>{"123456789012 "}));
    EXPECT_EQ(StringsOf(sent, second), (std::vector<std::string>{"1234567890..."}));
    EXPECT_EQ(StringsOf(sent, objects().Addresses().GetDisplayEntry(0)->Number()->GetObjectId()),
              (std::vector<std::string>{"001"}));

    objects().FillAddressList(table, true);
    EXPECT_EQ(objects().Addresses().NumberOfListItems(), 5);
    EXPECT_EQ(objects().GetListedAddress(0), table.At(0));
    (void)Sent();

    // Row 8 has shown nothing yet: an Unused address at 0 still gets its
    // kind (no text), once.
    COBDAddressesDispEntry* row = objects().Addresses().GetDisplayEntry(8);
    const CDiagAddress unused = Address(9, DIAG_ADDRESS_UNUSED, "");
    objects().UpdateAddressRow(8, unused);
    std::vector<Bytes> first8 = Sent();
    const Bytes* kind = Attribute(first8, row->Kind()->GetObjectId(), 6);
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(U16(*kind, 4), 0xFFFF);
    objects().UpdateAddressRow(8, unused);
    EXPECT_TRUE(Sent().empty()) << "an unchanged row sends nothing";
    objects().UpdateAddressRow(8, Address(9, DIAG_ADDRESS_UNUSED, "7"));
    const std::vector<Bytes> changed = Sent();
    EXPECT_EQ(Attribute(changed, row->Kind()->GetObjectId(), 6), nullptr);
    EXPECT_EQ(StringsOf(changed, row->Number()->GetObjectId()), std::vector<std::string>{});
    EXPECT_EQ(StringsOf(changed, row->Value()->GetObjectId()), (std::vector<std::string>{"7            "}));
}

// The trouble codes: the first 500 of a longer table; active first, FMI as
// text after a blank (12 before 5), equal keys in table order.
TEST_F(OBDToolVIObjectsTest, TheCodeListTakesTheFirst500InKeyOrder)
{
    ASSERT_EQ(Initialize(), 0);
    CNode node(Info("NOD", 0x30), 1);
    const auto code = [&](std::uint32_t spn, std::uint8_t fmi, bool active, std::uint8_t count) {
        CDTCData d;
        d.spn = spn;
        d.fmi = fmi;
        d.active = active ? 1 : 0;
        d.occurrences = count;
        return CDTC(d, &node);
    };
    CDTCTable codes;
    codes.Add(code(200, 5, false, 1));
    codes.Add(code(100, 5, true, 2));
    codes.Add(code(100, 12, true, 3));
    codes.Add(code(100, 5, true, 4));
    objects().FillCodeList(codes);
    std::vector<int> order;
    for (const auto& item : objects().Codes().Items())
        order.push_back(item->Code()->GetData().occurrences);
    EXPECT_EQ(order, (std::vector<int>{3, 2, 4, 1}));

    for (int i = 0; i < 516; ++i)
        codes.Add(code(300 + std::uint32_t(i), 1, false, 0));
    objects().FillCodeList(codes);
    EXPECT_EQ(objects().Codes().NumberOfListItems(), 500);
}

// The buttons: a pool button posts its release with its key number however
// long it was held; the addresses list's down button posts code 1 and
// scrolls; its up button held over 3000 ms posts code 4 first and still
// scrolls up; 3000 ms exactly is no long press.
TEST_F(OBDToolVIObjectsTest, ButtonsPostTheirReleaseAndTheLongUpPressComesFirst)
{
    ASSERT_EQ(Initialize(), 0);
    CDiagAddressTable table;
    for (std::uint32_t i = 0; i < 20; ++i)
        table.Add(Address(i, DIAG_ADDRESS_DATA, std::to_string(i)));
    objects().FillAddressList(table, true);
    (void)Events();

    Button(4094, 1);
    clock.Advance(5000);
    Button(4094, 0);
    std::vector<OBDEvent_T> events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].source, OBD_SOURCE_USER_INTERFACE);
    EXPECT_EQ(events[0].code, 4094u);
    EXPECT_EQ(events[0].param2, 3u);

    const std::uint16_t up = objects().Addresses().GetUpButton()->GetObjectId();
    const std::uint16_t down = objects().Addresses().GetDownButton()->GetObjectId();
    struct Case {
        std::uint32_t heldMs;
        std::vector<std::uint32_t> codes;
    };
    for (const Case& c : {Case{3000, {1}}, Case{3001, {4, 1}}}) {
        Button(down, 1);
        Button(down, 0);
        events = Events();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].code, 1u);
        EXPECT_EQ(objects().Addresses().TopIndex(), 9);
        Button(up, 1);
        clock.Advance(c.heldMs);
        Button(up, 0);
        std::vector<std::uint32_t> codes;
        for (const OBDEvent_T& e : Events())
            codes.push_back(e.code);
        EXPECT_EQ(codes, c.codes) << c.heldMs;
        EXPECT_EQ(objects().Addresses().TopIndex(), 0) << c.heldMs;
    }
}

// A row chosen in the node selection list is posted with its index, unless
// the tool is busy.
TEST_F(OBDToolVIObjectsTest, TheNodeSelectionPostsTheChosenRow)
{
    ASSERT_EQ(Initialize(), 0);
    FromTerminal({0x05, 0xFC, 0x0F, 0xFF, 2, 0, 0, 0});
    const std::vector<OBDEvent_T> events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, 4092u);
    EXPECT_EQ(events[0].param1, 2u);
}

}  // namespace
