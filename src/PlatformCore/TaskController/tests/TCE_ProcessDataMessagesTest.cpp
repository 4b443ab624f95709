// ISO 11783-10 process data messages, parsed and built, against byte strings
// written out from the standard's message layouts.
#include "TaskController/TCE_ProcessDataMessages.hpp"
#include "TaskController/TCE_SystemInterface.hpp"
#include "TaskController/TCE_WorkingSet.hpp"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::array<std::uint8_t, 8>;

// Returns the eight bytes that Build writes. The check is an EXPECT because gtest's ASSERT macros
// need a function that returns void.
Bytes Built(TCE_ProcessDataMessageBase& message)
{
    Bytes out;
    // A byte that Build leaves unwritten stays 0xAA, so it shows up as a mismatch instead of
    // passing as a lucky 0x00 or 0xFF.
    out.fill(0xAA);
    EXPECT_EQ(message.Build(out.data()), 0);
    return out;
}

// What a message sends, for every class built as the engine fills it.
struct BuildCase {
    const char* what;
    // A factory rather than a message: the initializer list of a vector copies its elements, and a
    // unique_ptr can't be copied.
    std::function<std::unique_ptr<TCE_ProcessDataMessageBase>()> make;
    Bytes expected;
};

// T is named by the caller and F deduced. The fill runs while the object is still known as T, so
// setters that only the derived class has can be called before the pointer becomes one to the
// base.
template <typename T, typename F>
std::function<std::unique_ptr<TCE_ProcessDataMessageBase>()> Make(F fill)
{
    return [fill] {
        auto m = std::make_unique<T>();
        fill(*m);
        // From here on callers hold the message only through the base class, so Build, Parse and
        // GetDataLength are reached through that interface.
        return std::unique_ptr<TCE_ProcessDataMessageBase>(std::move(m));
    };
}

template <typename T>
std::function<std::unique_ptr<TCE_ProcessDataMessageBase>()> Fresh()
{
    // An empty fill, so the bytes a case expects are the defaults of a newly constructed message.
    return Make<T>([](T&) {});
}

TEST(TCE_ProcessDataMessages, BuildWritesTheStandardsLayouts)
{
    // Seven bytes, since the command byte takes the first of the eight. The structure label case
    // captures this array by reference, so it has to live as long as the cases do.
    const std::uint8_t label[7] = {1, 2, 3, 4, 5, 6, 7};
    const std::vector<BuildCase> cases = {
        {"value 10000 of element 0x015, DDI 0x0074", Make<TCE_PDM_DDIValue>([](auto& m) {
             // The low four bits of the element share byte 0 with the command: 0x015 gives 5 in
             // the high nibble beside command 3, so 0x53, and the remaining 0x01 goes in byte 1.
             // DDI and value follow low byte first: 10000 is 0x2710, sent as 10 27 00 00.
             m.SetElementNumber(0x015);
             m.SetDDI(0x0074);
             m.SetValue(10000);
         }),
         {0x53, 0x01, 0x74, 0x00, 0x10, 0x27, 0x00, 0x00}},
        {"negative value", Make<TCE_PDM_DDIValue>([](auto& m) {
             // 0xFFF is the largest element number that fits the twelve bits. The value goes out
             // in two's complement, so -2 is 0xFFFFFFFE.
             m.SetElementNumber(0xFFF);
             m.SetDDI(0xDFFE);
             m.SetValue(-2);
         }),
         {0xF3, 0xFF, 0xFE, 0xDF, 0xFE, 0xFF, 0xFF, 0xFF}},
        {"value request hides its value", Make<TCE_PDM_DDIValueRequest>([](auto& m) {
             m.SetElementNumber(0x015);
             m.SetDDI(0x0074);
             m.SetTimeInterval(1000);
             // Called after an interval was set, this must win: the command nibble becomes 2 and
             // the 1000 is replaced by four 0xFF bytes.
             m.SetRequestValue();
         }),
         {0x52, 0x01, 0x74, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"time interval 1000 ms", Make<TCE_PDM_DDIValueRequest>([](auto& m) {
             // An element with three different digits shows the split: 3 joins command 4 as 0x34,
             // and 0x12 fills byte 1.
             m.SetElementNumber(0x123);
             m.SetDDI(0x0074);
             m.SetTimeInterval(1000);
         }),
         {0x34, 0x12, 0x74, 0x00, 0xE8, 0x03, 0x00, 0x00}},
        {"distance interval", Make<TCE_PDM_DDIValueRequest>([](auto& m) {
             m.SetElementNumber(2);
             m.SetDDI(0x0001);
             m.SetDistanceInterval(5000);
         }),
         {0x25, 0x00, 0x01, 0x00, 0x88, 0x13, 0x00, 0x00}},
        {"minimum threshold", Make<TCE_PDM_DDIValueRequest>([](auto& m) {
             m.SetElementNumber(2);
             m.SetDDI(0x0001);
             // The second argument picks the command, not a data byte: zero gives 6 for the
             // minimum, anything else 7 for the maximum.
             m.SetThreshold(7, 0);
         }),
         {0x26, 0x00, 0x01, 0x00, 0x07, 0x00, 0x00, 0x00}},
        {"maximum threshold, any non-zero flag", Make<TCE_PDM_DDIValueRequest>([](auto& m) {
             m.SetElementNumber(2);
             m.SetDDI(0x0001);
             m.SetThreshold(7, 0x40);
         }),
         {0x27, 0x00, 0x01, 0x00, 0x07, 0x00, 0x00, 0x00}},
        {"change threshold", Make<TCE_PDM_DDIValueRequest>([](auto& m) {
             m.SetElementNumber(2);
             m.SetDDI(0x0001);
             m.SetChangeThreshold(1);
         }),
         {0x28, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00}},
        {"negative acknowledge without element", Make<TCE_PDM_PDNACK>([](auto& m) {
             // Only twelve of these sixteen bits fit, giving 0xF beside command 0xD and then 0xFF.
             m.SetElementNumber(0xFFFF);
             m.SetDDI(0xFFFF);
             m.SetErrorCodes(1);
         }),
         {0xFD, 0xFF, 0xFF, 0xFF, 0x01, 0xFF, 0xFF, 0xFF}},
        {"version", Fresh<TCE_PDM_Version>(), {0x10, 0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"structure label as set", Make<TCE_PDM_StructureLabel>([&](auto& m) { m.SetLabel(label); }),
         {0x11, 1, 2, 3, 4, 5, 6, 7}},
        {"localization label initially", Fresh<TCE_PDM_LocalizationLabel>(),
         {0x31, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"transfer request allowed", Make<TCE_PDM_ObjectPoolTransferRequest>([](auto& m) { m.SetResponse(0); }),
         {0x51, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"transfer request refused", Fresh<TCE_PDM_ObjectPoolTransferRequest>(),
         {0x51, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"transfer without data", Fresh<TCE_PDM_ObjectPoolTransfer>(),
         {0x71, 0x02, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF}},
        {"delete", Make<TCE_PDM_ObjectPoolDelete>([](auto& m) { m.SetResponse(0); }),
         {0xB1, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"change designator not parsed", Fresh<TCE_PDM_ChangeDesignator>(),
         {0xD1, 0xFF, 0xFF, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"activation succeeded", Make<TCE_PDM_ObjectPoolActivation>([](auto& m) {
             // The object ids and the pool error byte are left at their initial values, which go
             // out as 0xFFFF, 0xFFFF and 0x00.
             m.SetActivationErrorCodes(0);
         }),
         {0x91, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF}},
        {"activation refused for a missing parent", Make<TCE_PDM_ObjectPoolActivation>([](auto& m) {
             m.SetActivationErrorCodes(1);
             m.SetParentObjectId(5);
             m.SetFaultingObjectId(0x1234);
             m.SetObjectPoolErrorCodes(2);
         }),
         {0x91, 0x01, 0x05, 0x00, 0x34, 0x12, 0x02, 0xFF}},
        {"status at start", Fresh<TCE_PDM_TaskControllerStatus>(), {0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}},
        {"status task active and out of memory", Make<TCE_PDM_TaskControllerStatus>([](auto& m) {
             // Any non-zero state has to end up as bit 0 alone; 5 written as it stands would also
             // set bit 2. With out of memory in bit 7 the byte is 0x81.
             m.SetTaskActive(5);
             m.SetOutOfMemory(1);
         }),
         {0xFE, 0xFF, 0xFF, 0xFF, 0x81, 0x00, 0x00, 0x00}},
        {"status busy with a command of a client", Make<TCE_PDM_TaskControllerStatus>([](auto& m) {
             // The three busy flags fill bits 1 to 3, together 0x0E, while bit 0 stays clear
             // because no task is active. The client's address and the command follow in bytes 5
             // and 6.
             m.SetBusySaving(1);
             m.SetBusyReading(1);
             m.SetExecutingCommand(1, 0x85, 0x61);
         }),
         {0xFE, 0xFF, 0xFF, 0xFF, 0x0E, 0x85, 0x61, 0x00}},
    };
    for (const BuildCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto message = c.make();
        EXPECT_EQ(message->GetDataLength(), 8);
        EXPECT_EQ(Built(*message), c.expected);
        // Build answers a null buffer with 2, the code most classes also give when parsing a null
        // pointer.
        EXPECT_EQ(message->Build(nullptr), 2);
    }
}

TEST(TCE_ProcessDataMessages, ValueParsesAndBuildsBackTheSameBytes)
{
    const Bytes wire = {0x53, 0x01, 0x74, 0x00, 0x10, 0x27, 0x00, 0x00};
    TCE_PDM_DDIValue value;
    ASSERT_EQ(value.Parse(8, wire.data()), 0);
    EXPECT_EQ(value.GetElementNumber(), 0x015);
    EXPECT_EQ(value.GetDDI(), 0x0074);
    EXPECT_EQ(value.GetValue(), 10000);
    EXPECT_EQ(Built(value), wire);

    // Parsed into the same object, so each field must replace the one from the first message. The
    // DDI and the value both have their top bit set: 0x8001 must stay positive, and 0x80000000
    // must become INT32_MIN.
    const Bytes negative = {0xF3, 0xFF, 0x01, 0x80, 0x00, 0x00, 0x00, 0x80};
    ASSERT_EQ(value.Parse(8, negative.data()), 0);
    EXPECT_EQ(value.GetElementNumber(), 0xFFF);
    EXPECT_EQ(value.GetDDI(), 0x8001);
    EXPECT_EQ(value.GetValue(), INT32_MIN);
}

TEST(TCE_ProcessDataMessages, ParsedFields)
{
    // The element is put together from the high nibble of 0x4D and the whole next byte: 4 | (0x12
    // << 4) is 0x124.
    const Bytes nack = {0x4D, 0x12, 0x74, 0x00, 0x01, 0xFF, 0xFF, 0xFF};
    TCE_PDM_PDNACK n;
    ASSERT_EQ(n.Parse(8, nack.data()), 0);
    EXPECT_EQ(n.GetElementNumber(), 0x124);
    EXPECT_EQ(n.GetDDI(), 0x0074);
    EXPECT_EQ(n.GetErrorCodes(), 1u);

    // Bits 0 and 1 are both set in byte 4, yet the task state reads as 1, so only bit 0 counts.
    const Bytes task = {0xFF, 0xFF, 0xFF, 0xFF, 0x03, 0xFF, 0xFF, 0xFF};
    TCE_PDM_TaskControllerStatus s;
    ASSERT_EQ(s.Parse(8, task.data()), 0);
    EXPECT_EQ(s.GetTaskActive(), 1u);

    const Bytes request = {0x41, 0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF};
    TCE_PDM_ObjectPoolTransferRequest r;
    ASSERT_EQ(r.Parse(8, request.data()), 0);
    EXPECT_EQ(r.GetRequestedSize(), 0x12345678u);

    // The label is stored under command 0x01 and comes back under 0x11, with the same seven bytes
    // behind it.
    const Bytes structure = {0x01, 'A', 'B', 'C', 'D', 'E', 'F', 'G'};
    TCE_PDM_StructureLabel label;
    ASSERT_EQ(label.Parse(8, structure.data()), 0);
    EXPECT_EQ(Built(label), (Bytes{0x11, 'A', 'B', 'C', 'D', 'E', 'F', 'G'}));
    EXPECT_EQ(label.Parse(8, nullptr), 0) << "a label request without data keeps the label";
    EXPECT_EQ(label.GetLabel()[0], 'A');
}

TEST(TCE_ProcessDataMessages, ObjectPoolTransferPointsAtThePoolBytes)
{
    const std::uint8_t transfer[8] = {0x61, 'D', 'V', 'C', 0x00, 0x00, 0x03, 'S'};
    TCE_PDM_ObjectPoolTransfer t;
    ASSERT_EQ(t.Parse(8, transfer), 0);
    // Equal pointers mean the pool bytes are not copied: the message refers to the caller's
    // buffer, which must outlive any use of GetPoolData. The length is the eight bytes less the
    // command byte.
    EXPECT_EQ(t.GetPoolData(), transfer + 1);
    EXPECT_EQ(t.GetPoolDataLength(), 7u);
    t.SetResponse(0);
    // The reply reports the number of pool bytes received, 7, as four bytes low byte first.
    EXPECT_EQ(Built(t), (Bytes{0x71, 0x00, 0x07, 0x00, 0x00, 0x00, 0xFF, 0xFF}));

    // A transfer of only its command byte carries no pool bytes.
    TCE_PDM_ObjectPoolTransfer empty;
    // The same full buffer is passed with a length of 1, so the result must follow from the
    // length, not from what lies behind it.
    ASSERT_EQ(empty.Parse(1, transfer), 0);
    EXPECT_EQ(empty.GetPoolDataLength(), 0u);
}

TEST(TCE_ProcessDataMessages, ChangeDesignatorNeedsAllItsCharacters)
{
    // Command, object id low byte first, character count, then the characters: 4 + 4 bytes here.
    const std::uint8_t request[8] = {0xC1, 0x34, 0x12, 0x04, 'B', 'o', 'o', 'm'};
    TCE_PDM_ChangeDesignator cut;
    // Six bytes hold the whole header but only two of the four announced characters. The id is
    // complete, yet it must not be stored, so a failed parse leaves the message as constructed.
    EXPECT_EQ(cut.Parse(6, request), 1);
    EXPECT_EQ(cut.GetObjectId(), 0xFFFF);
    EXPECT_EQ(cut.GetDesignatorLength(), 0);

    TCE_PDM_ChangeDesignator whole;
    ASSERT_EQ(whole.Parse(8, request), 0);
    EXPECT_EQ(whole.GetObjectId(), 0x1234);
    EXPECT_EQ(whole.GetDesignator(), "Boom");
    EXPECT_EQ(whole.GetDesignatorLength(), 4);
    whole.SetErrorCodes(0);
    // The reply carries the object id and the error code, but not the text.
    EXPECT_EQ(Built(whole), (Bytes{0xD1, 0x34, 0x12, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));

    // A designator longer than one frame arrives by transport protocol.
    std::vector<std::uint8_t> longer = {0xC1, 0x02, 0x00, 10};
    for (char ch : std::string("Left boom!"))
        longer.push_back(static_cast<std::uint8_t>(ch));
    TCE_PDM_ChangeDesignator tp;
    // The length check has to follow the count byte rather than a fixed frame size: 4 + 10
    // characters make 14 bytes.
    ASSERT_EQ(tp.Parse(static_cast<std::uint32_t>(longer.size()), longer.data()), 0);
    EXPECT_EQ(tp.GetDesignator(), "Left boom!");
}

// Each class that reads bytes, given one byte fewer than it reads, answers 1
// and reads nothing: the buffers are exactly that short, so ASan sees any
// read past the end.
TEST(TCE_ProcessDataMessages, ShortMessagesFailWithoutReadingPastTheirEnd)
{
    struct Case {
        const char* what;
        std::function<std::unique_ptr<TCE_ProcessDataMessageBase>()> make;
        // Smallest length that isn't refused outright. For the change designator this is just the
        // header, as its characters are counted separately.
        std::uint32_t reads;
        // Zero only for the structure label, where missing data is a valid request and not an
        // error.
        int withoutData;  // Parse of a null pointer
    };
    const std::vector<Case> cases = {
        {"status", Fresh<TCE_PDM_TaskControllerStatus>(), 5, 2},
        {"value", Fresh<TCE_PDM_DDIValue>(), 8, 2},
        {"negative acknowledge", Fresh<TCE_PDM_PDNACK>(), 5, 2},
        {"structure label", Fresh<TCE_PDM_StructureLabel>(), 8, 0},
        {"transfer request", Fresh<TCE_PDM_ObjectPoolTransferRequest>(), 5, 2},
        {"transfer", Fresh<TCE_PDM_ObjectPoolTransfer>(), 1, 2},
        {"change designator", Fresh<TCE_PDM_ChangeDesignator>(), 4, 2},
    };
    for (const Case& c : cases) {
        for (std::uint32_t length = 0; length < c.reads; ++length) {
            SCOPED_TRACE(std::string(c.what) + " of " + std::to_string(length) + " bytes");
            auto bytes = std::make_unique<std::uint8_t[]>(length == 0 ? 1 : length);
            std::fill_n(bytes.get(), length == 0 ? 1 : length, 0x00);
            auto message = c.make();
            // The built bytes stand for the stored state, taken before and after the failed parse.
            // Each length gets a new message, so one failure can't hide another.
            const Bytes before = Built(*message);
            EXPECT_EQ(message->Parse(length, bytes.get()), 1);
            EXPECT_EQ(Built(*message), before) << "nothing is stored from a short message";
        }
        SCOPED_TRACE(c.what);
        // The length of 8 is enough for every class listed, so the answer can only come from the
        // null pointer.
        EXPECT_EQ(c.make()->Parse(8, nullptr), c.withoutData);
    }
    // Those that read nothing parse anything.
    for (auto make : {Fresh<TCE_PDM_Version>(), Fresh<TCE_PDM_LocalizationLabel>(), Fresh<TCE_PDM_ObjectPoolDelete>(),
                      Fresh<TCE_PDM_DDIValueRequest>(), Fresh<TCE_PDM_ObjectPoolActivation>()})
        EXPECT_EQ(make()->Parse(0, nullptr), 0);
}

TEST(TCE_ProcessDataMessages, StatusChangesOnlyWhenAValueDiffers)
{
    TCE_PDM_TaskControllerStatus status;
    EXPECT_FALSE(status.IsChanged());
    status.SetTaskActive(1);
    status.SetOutOfMemory(1);
    EXPECT_TRUE(status.IsChanged());
    EXPECT_EQ(Built(status)[4], 0x81);
    // The Build inside the line above cleared the flag, although nothing was set back.
    EXPECT_FALSE(status.IsChanged()) << "building sends the change";

    struct Step {
        const char* what;
        std::function<void(TCE_PDM_TaskControllerStatus&)> set;
        bool changes;
    };
    // The steps build on each other and on the setters above, so their order matters: "same task
    // state" is no change only because the task is already active, and "another client" differs
    // from the step before it in the address alone.
    const std::vector<Step> steps = {
        {"same task state", [](auto& s) { s.SetTaskActive(1); }, false},
        {"same out of memory", [](auto& s) { s.SetOutOfMemory(1); }, false},
        {"busy saving", [](auto& s) { s.SetBusySaving(1); }, true},
        {"busy saving again", [](auto& s) { s.SetBusySaving(1); }, false},
        {"busy reading", [](auto& s) { s.SetBusyReading(1); }, true},
        {"command", [](auto& s) { s.SetExecutingCommand(1, 0x80, 0x41); }, true},
        {"same command", [](auto& s) { s.SetExecutingCommand(1, 0x80, 0x41); }, false},
        {"another client", [](auto& s) { s.SetExecutingCommand(1, 0x81, 0x41); }, true},
        {"task ends", [](auto& s) { s.SetTaskActive(0); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.set(status);
        EXPECT_EQ(status.IsChanged(), step.changes);
        // Called only to clear the changed flag. Without it "busy saving again" would still see
        // the change left by "busy saving".
        Built(status);
    }
}

// Overrides these three functions with answers that find no node, send nothing and start no timer.
// GetNameFields and GetAddress are left to the base class, which the last test relies on.
class NoSystem : public TCE_SystemInterface {
public:
    std::uint8_t FindNodeByName(const TCE_NameFields&, std::uint8_t) override { return 254; }
    void SendMessage(TCE_ProcessDataMessageBase*) override {}
    bool ControlTimer(bool, std::uint8_t, std::uint16_t, bool) override { return false; }
};

TEST(TCE_ProcessDataMessages, DestinationIsTheWorkingSetsMasterElseTheOneSet)
{
    TCE_PDM_Version version;
    // 254 is the null address of ISO 11783, 255 the global one.
    EXPECT_EQ(version.GetDestination(), 254) << "nothing is sent without a destination";
    EXPECT_EQ(version.GetParameterGroup(), 0xCB00u);
    EXPECT_EQ(version.GetPriority(), 3);
    version.SetDestination(255);
    EXPECT_EQ(version.GetDestination(), 255);

    NoSystem system;
    TCE_WorkingSet workingSet(7, 1, &system);
    // The working set is attached after 255 was set explicitly, and its address 7 must still win.
    version.SetWorkingSet(&workingSet);
    EXPECT_EQ(version.GetWorkingSet(), &workingSet);
    EXPECT_EQ(version.GetDestination(), 7);
}

TEST(TCE_SystemInterface, BaseDefaultsAndDebugCodeTexts)
{
    NoSystem system;
    TCE_NameFields name;
    // A non-zero start value, so that the 0 checked below proves that the base class resets the
    // fields.
    name.identityNumber = 99;
    system.GetNameFields(3, &name);
    EXPECT_EQ(name.identityNumber, 0u);
    EXPECT_EQ(system.GetAddress(3), 254);

    struct Case {
        int code;
        const char* text;
    };
    // 1 and 13 are the ends of the range that has texts; 0 and 14 lie just outside it.
    // EXPECT_STREQ tells a null pointer from "", so unknown codes must give an empty string that
    // can be printed as it is.
    for (const Case& c : std::vector<Case>{{0, ""},
                                           {1, "System is out of memory"},
                                           {4, "Parsing Error in incoming ISO Process Data Message"},
                                           {13, "Unknown error occurred"},
                                           {14, ""}})
        EXPECT_STREQ(TCE_DebugCodeDescription(c.code), c.text) << c.code;
}

} // namespace
