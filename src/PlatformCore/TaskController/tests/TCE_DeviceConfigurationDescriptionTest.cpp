// Device descriptor object pools: transfers, parsing, the checks and the
// dump, with pools written by an independent writer in the record layouts of
// ISO 11783-10 and, where the layout itself is the question, by hand.
#include "TaskController/TCE_DeviceConfigurationDescription.hpp"
#include "TaskController/TCE_DebugHistory.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "TestSupport/DdopWriter.hpp"
#include "TestSupport/HistoryText.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// Pools are described with designated initializers that leave the other
// fields at their defaults, which GCC 12 warns about for every one of them.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using testsupport::DdopWriter;
using Bytes = DdopWriter::Bytes;

// The longest text the checks accept, and one character more.
const std::string k32(32, 'x');
const std::string k33(33, 'x');

// Transfers the bytes as a working set would, in pieces of `step`, then parses.
int Load(TCE_DeviceConfigurationDescription& pool, const Bytes& bytes, std::size_t step = 0)
{
    // Announces exactly the total, so each piece below has to be accepted. Only the result of the
    // parse is left for the caller to judge.
    EXPECT_EQ(pool.AllocateTransferBuffer(static_cast<std::uint32_t>(bytes.size())), 0);
    // 0 stands for a single piece; left at 0 the loop would not advance.
    if (step == 0)
        step = bytes.size();
    for (std::size_t at = 0; at < bytes.size(); at += step) {
        // The last piece may be shorter: 88 bytes in steps of 7 make twelve full pieces and one of
        // 4.
        const std::size_t n = std::min(step, bytes.size() - at);
        EXPECT_EQ(pool.AppendTransferData(static_cast<std::uint32_t>(n), bytes.data() + at), 0);
    }
    return pool.Parse();
}

std::string Describe(const TCE_CheckErrorList& errors)
{
    std::ostringstream out;
    for (const TCE_CheckError& e : errors)
        out << "(code " << e.code << ", parent " << e.parentId << ", object " << e.objectId << ") ";
    return out.str();
}

DdopWriter::Device Dvc(std::uint16_t id = 0)
{
    // The NAME arguments run from the highest bits down: self-configurable 1, industry group 2,
    // class instance 0, class 6, function 130, function instance 0, ECU instance 0, manufacturer
    // 5, identity 1.
    return DdopWriter::Device{.id = id, .name = DdopWriter::MakeName(1, 2, 0, 6, 130, 0, 0, 5, 1)};
}

DdopWriter::Element DeviceDet(std::vector<std::uint16_t> children = {2})
{
    // Parent 0 is the id Dvc uses by default and child 2 the one Dpd uses, so the three together
    // make a valid pool which a test then spoils in one place.
    return DdopWriter::Element{.id = 1, .type = 1, .designator = "Device", .number = 0, .parent = 0,
                               .children = std::move(children)};
}

DdopWriter::ProcessData Dpd(std::uint16_t id = 2, std::uint16_t presentation = 0xFFFF, std::string designator = "Work")
{
    // Properties 1 makes it a member of the default set, triggers 0x08 is on change, and
    // presentation 0xFFFF means none.
    return DdopWriter::ProcessData{.id = id, .ddi = 0x0074, .properties = 1, .triggers = 0x08,
                                   .designator = std::move(designator), .presentation = presentation};
}

TEST(TCE_NameFields, DecodesTheNameBitsAndText)
{
    // The NAME is stored lowest byte first. The identity takes 21 bits, up to the low 5 bits of
    // byte 2; the manufacturer starts in that byte's top 3 bits, 0xA0 >> 5 = 5. Byte 5 is the
    // function, 0x82 = 130. Byte 6 holds the class above its lowest bit, 0x0C >> 1 = 6. In byte 7,
    // 0xA0 is self-configurable 1, industry group 2 and class instance 0.
    const std::uint8_t name[8] = {0x01, 0x00, 0xA0, 0x00, 0x00, 0x82, 0x0C, 0xA0};
    const TCE_NameFields f = TCE_DecodeNameFields(name);
    EXPECT_EQ(f.identityNumber, 1u);
    EXPECT_EQ(f.manufacturerCode, 5);
    EXPECT_EQ(f.ecuInstance, 0);
    EXPECT_EQ(f.functionInstance, 0);
    EXPECT_EQ(f.function, 130);
    EXPECT_EQ(f.deviceClass, 6);
    EXPECT_EQ(f.deviceClassInstance, 0);
    EXPECT_EQ(f.industryGroup, 2);
    EXPECT_EQ(f.selfConfigurable, 1);
    // The text puts the highest byte first, so it reads the array from its end.
    EXPECT_EQ(TCE_NameText(name), "A00C820000A00001");

    std::uint8_t back[8];
    // Encoding must restore every bit, so a field that lost a bit in decoding shows here.
    TCE_EncodeNameFields(f, back);
    EXPECT_EQ(0, std::memcmp(back, name, 8));
    EXPECT_EQ(DdopWriter::MakeName(1, 2, 0, 6, 130, 0, 0, 5, 1),
              (DdopWriter::Name{0x01, 0x00, 0xA0, 0x00, 0x00, 0x82, 0x0C, 0xA0}));
}

// The three records written out by hand from the standard's field tables.
const Bytes kThreeRecords = {
    'D', 'V', 'C', 0x00, 0x00,                                   // object id 0
    7, 'S', 'p', 'r', 'a', 'y', 'e', 'r',                        // designator
    3, '1', '.', '0',                                            // software version
    0x01, 0x00, 0xA0, 0x00, 0x00, 0x82, 0x0C, 0xA0,              // working set master NAME
    5, '1', '2', '3', '4', '5',                                  // serial number
    'S', 'T', 'R', 'U', 'C', 'T', '1',                           // structure label
    'e', 'n', 0x50, 0x00, 0x55, 0x55, 0xFF,                      // localization label
    'D', 'E', 'T', 0x01, 0x00, 0x01,                             // id 1, type device
    6, 'D', 'e', 'v', 'i', 'c', 'e',                             // designator
    0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00,              // number 0, parent 0, one child: 2
    'D', 'P', 'D', 0x02, 0x00, 0x74, 0x00, 0x01, 0x08,           // id 2, DDI 116, default set, on change
    10, 'W', 'o', 'r', 'k', ' ', 's', 't', 'a', 't', 'e', 0xFF, 0xFF,  // designator, no presentation
};

TEST(TCE_DeviceConfigurationDescription, ThreeRecordPoolPassesTheChecks)
{
    // Most pools in these tests come from the writer, so its layout is first held against the
    // bytes written by hand.
    EXPECT_EQ(DdopWriter::Minimal().GetBytes(), kThreeRecords) << "the writer speaks the same layout";

    TCE_DeviceConfigurationDescription pool;
    // Pieces of 7 cut through the records: the first ends after the S of "Sprayer", so the parser
    // has to join them.
    ASSERT_EQ(Load(pool, kThreeRecords, 7), 0);
    ASSERT_EQ(pool.GetObjects().size(), 3u);
    TCE_DVCObject* dvc = pool.GetDeviceObject();
    ASSERT_NE(dvc, nullptr);
    EXPECT_EQ(dvc->GetDesignator(), "Sprayer");
    EXPECT_EQ(dvc->GetSoftwareVersion(), "1.0");
    EXPECT_EQ(dvc->GetSerialNumber(), "12345");
    EXPECT_EQ(dvc->GetNameText(), "A00C820000A00001");
    EXPECT_EQ(0, std::memcmp(dvc->GetStructureLabel(), "STRUCT1", 7));
    EXPECT_EQ(dvc->GetLocalizationLabel()[2], 0x50);
    TCE_DPDObject* dpd = pool.GetProcessDataObject(2);
    ASSERT_NE(dpd, nullptr);
    EXPECT_EQ(dpd->GetDDI(), 0x0074);
    // The properties byte is 0x01, which has the default-set bit and not the settable bit. The
    // triggers byte is 0x08, on change alone, so the other four triggers add up to 0.
    EXPECT_EQ(dpd->IsDefaultSetMember(), 1);
    EXPECT_EQ(dpd->IsSettable(), 0);
    EXPECT_EQ(dpd->HasOnChangeTrigger(), 1);
    EXPECT_EQ(dpd->HasTimeIntervalTrigger() + dpd->HasDistanceIntervalTrigger() + dpd->HasThresholdTrigger() +
                  dpd->HasTotalTrigger(),
              0);
    EXPECT_EQ(dpd->GetPresentation(), nullptr);

    TCE_CheckErrorList errors;
    // Validate also turns ids into pointers, so parents, children and the element list are looked
    // at only after it.
    EXPECT_TRUE(pool.Validate(errors));
    EXPECT_TRUE(errors.empty()) << Describe(errors);
    TCE_DETObject* det = pool.GetElementObject(1);
    ASSERT_NE(det, nullptr);
    EXPECT_EQ(dvc->GetDeviceElement(), det);
    EXPECT_EQ(pool.GetElementList(), std::vector<TCE_DETObject*>{det});
    EXPECT_EQ(pool.FindElementByNumber(0), det);
    EXPECT_EQ(det->GetParentObject(), dvc);
    EXPECT_EQ(det->GetChildObjects(), std::vector<TCE_DeviceDescriptionObjectBase*>{dpd});
    EXPECT_EQ(det->GetChildObjectIds(), std::vector<std::uint16_t>{2}) << "the ids stay for the next check";
    EXPECT_EQ(pool.GetDeviceClass(), 6);
    EXPECT_EQ(pool.GetDeviceFunction(), 130);
    EXPECT_EQ(pool.GetManufacturerCode(), 5);
}

TEST(TCE_DeviceConfigurationDescription, MissingParentIsTheOnlyError)
{
    DdopWriter w;
    // Object 5 does not exist. The rest of the pool is valid, so no other fault can add an entry.
    w.Add(Dvc()).Add(DdopWriter::Element{.id = 1, .type = 1, .designator = "Device", .parent = 5, .children = {2}})
        .Add(Dpd());
    TCE_DeviceConfigurationDescription pool;
    ASSERT_EQ(Load(pool, w.GetBytes()), 0);
    TCE_CheckErrorList errors;
    EXPECT_FALSE(pool.Validate(errors));
    // An entry is code, parent id, object id: code 2 for the missing parent 5, found at object 1.
    EXPECT_EQ(errors, (TCE_CheckErrorList{{2, 5, 1}})) << Describe(errors);
}

// Each pool differs from the three-record one by one fault; the first error
// entry names the fault, its object and the parent id of the check table.
TEST(TCE_DeviceConfigurationDescription, EachFaultGivesItsCheckCode)
{
    using W = DdopWriter;
    // In first, 0xFFFF in the middle stands for no known parent.
    struct Case {
        const char* what;
        std::function<void(W&)> write;
        TCE_CheckError first;
    };
    // The object reported is the one that holds the bad reference, not the missing one: element 1
    // names child 9 and gives {1, 0, 1}. A missing parent is reported by its own id, as 7 in {2,
    // 7, 1}. Process data with a missing presentation has 0xFFFF as its parent, although a long
    // designator in the same place is reported under parent 1.
    const std::vector<Case> cases = {
        {"child id missing", [](W& w) { w.Add(Dvc()).Add(DeviceDet({2, 9})).Add(Dpd()); }, {1, 0, 1}},
        {"presentation missing", [](W& w) { w.Add(Dvc()).Add(DeviceDet()).Add(Dpd(2, 9)); }, {1, 0xFFFF, 2}},
        {"parent missing",
         [](W& w) {
             // Parent 7 is named by the only element; its child 2 exists, so the parent is the one
             // unresolved id.
             w.Add(Dvc()).Add(W::Element{.id = 1, .type = 1, .parent = 7, .children = {2}}).Add(Dpd());
         },
         {2, 7, 1}},
        {"device with id 5",
         [](W& w) { w.Add(Dvc(5)).Add(W::Element{.id = 1, .type = 1, .parent = 5, .children = {2}}).Add(Dpd()); },
         {3, 0xFFFF, 5}},
        {"process data with id 0xFFFF",
         [](W& w) { w.Add(Dvc()).Add(DeviceDet({0xFFFF})).Add(Dpd(0xFFFF)); },
         {3, 1, 0xFFFF}},
        {"designator of 33", [](W& w) { w.Add(Dvc()).Add(DeviceDet()).Add(Dpd(2, 0xFFFF, k33)); }, {4, 1, 2}},
        {"software version of 33",
         [](W& w) {
             // A valid device with a single text one character too long. A device object has no
             // parent, hence 0xFFFF in the entry.
             W::Device d = Dvc();
             d.softwareVersion = k33;
             w.Add(d).Add(DeviceDet()).Add(Dpd());
         },
         {5, 0xFFFF, 0}},
        {"serial number of 33",
         [](W& w) {
             // Each text has a length code of its own: 4 for a designator, 5 for the software
             // version, 6 for the serial number.
             W::Device d = Dvc();
             d.serialNumber = k33;
             w.Add(d).Add(DeviceDet()).Add(Dpd());
         },
         {6, 0xFFFF, 0}},
        {"element type 8",
         [](W& w) { w.Add(Dvc()).Add(W::Element{.id = 1, .type = 8, .children = {2}}).Add(Dpd()); },
         {9, 0, 1}},
        {"element number 4096",
         [](W& w) { w.Add(Dvc()).Add(W::Element{.id = 1, .type = 1, .number = 4096, .children = {2}}).Add(Dpd()); },
         {10, 0, 1}},
        {"function element under the device object",
         [](W& w) {
             // Number 1 is free and object 0 exists, so only the kind of parent is wrong: type 2
             // may not hang directly under the device object.
             w.Add(Dvc()).Add(DeviceDet()).Add(Dpd()).Add(W::Element{.id = 3, .type = 2, .number = 1, .parent = 0});
         },
         {11, 0, 3}},
        {"presentation as an element's child",
         [](W& w) { w.Add(Dvc()).Add(DeviceDet({2, 3})).Add(Dpd()).Add(W::Presentation{.id = 3}); },
         {12, 0, 1}},
        {"presentation id naming an element",
         [](W& w) { w.Add(Dvc()).Add(DeviceDet()).Add(Dpd(2, 1)); },
         {12, 0xFFFF, 2}},
        {"two elements naming each other as parent",
         [](W& w) {
             // Both parent ids exist, so the references resolve. Only following the chain from 3
             // to 4 and back shows that it does not reach the device object. Object 3 is met first
             // and reported with its parent 4.
             w.Add(Dvc()).Add(DeviceDet()).Add(Dpd());
             w.Add(W::Element{.id = 3, .type = 2, .number = 1, .parent = 4});
             w.Add(W::Element{.id = 4, .type = 2, .number = 2, .parent = 3});
         },
         {13, 4, 3}},
        {"eight decimals",
         [](W& w) { w.Add(Dvc()).Add(DeviceDet()).Add(Dpd(2, 3)).Add(W::Presentation{.id = 3, .decimals = 8}); },
         {14, 2, 3}},
        {"second device object", [](W& w) { w.Add(Dvc()).Add(DeviceDet()).Add(Dpd()).Add(Dvc(9)); }, {15, 0xFFFF, 9}},
        {"second device element",
         [](W& w) {
             // Its number is free and its parent is the right kind for type 1; being the second of
             // that type is the fault.
             w.Add(Dvc()).Add(DeviceDet()).Add(Dpd()).Add(W::Element{.id = 3, .type = 1, .number = 1, .parent = 0});
         },
         {16, 0xFFFF, 3}},
        {"element number used twice",
         [](W& w) {
             // Number 0 already belongs to the device element, while parent 1 is a valid place for
             // a function element.
             w.Add(Dvc()).Add(DeviceDet()).Add(Dpd()).Add(W::Element{.id = 3, .type = 2, .number = 0, .parent = 1});
         },
         {17, 1, 3}},
        {"no device element", [](W& w) { w.Add(Dvc()).Add(Dpd()); }, {18, 0xFFFF, 0xFFFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        W w;
        c.write(w);
        TCE_DeviceConfigurationDescription pool;
        // Each faulty pool still parses: the parser reads the layout only, and the faults are left
        // to Validate.
        ASSERT_EQ(Load(pool, w.GetBytes()), 0);
        TCE_CheckErrorList errors;
        EXPECT_FALSE(pool.Validate(errors));
        ASSERT_FALSE(errors.empty());
        // Only the first entry is compared, because one fault can bring others after it, as a
        // wrong kind of parent also breaks the chain to the device.
        EXPECT_EQ(errors.front(), c.first) << Describe(errors);
    }
}

TEST(TCE_DeviceConfigurationDescription, CheckEdgeCases)
{
    using W = DdopWriter;
    struct Case {
        const char* what;
        std::function<void(W&)> write;
        TCE_CheckErrorList errors;  // all of them, in order
    };
    // The first two cases hold the limits from the valid side: 32 characters and seven decimals
    // pass where 33 and eight fail.
    const std::vector<Case> cases = {
        {"designator of exactly 32", [](W& w) { w.Add(Dvc()).Add(DeviceDet()).Add(Dpd(2, 0xFFFF, k32)); }, {}},
        {"seven decimals",
         [](W& w) { w.Add(Dvc()).Add(DeviceDet()).Add(Dpd(2, 3)).Add(W::Presentation{.id = 3, .decimals = 7}); },
         {}},
        {"element whose parent is process data",
         [](W& w) {
             w.Add(Dvc()).Add(DeviceDet()).Add(Dpd());
             // Object 2 exists, so the reference resolves. It then fails twice: process data
             // cannot be a parent, code 11, and the chain ends there without reaching the device,
             // code 13.
             w.Add(W::Element{.id = 3, .type = 2, .number = 1, .parent = 2});
         },
         {{11, 2, 3}, {13, 2, 3}}},
        {"long designator fails although the presentation passes",
         [](W& w) { w.Add(Dvc()).Add(DeviceDet()).Add(Dpd(2, 3, k33)).Add(W::Presentation{.id = 3}); },
         {{4, 1, 2}}},
        {"an element of type 0 is dropped; its children are checked last, without a parent",
         [](W& w) {
             w.Add(Dvc()).Add(DeviceDet()).Add(Dpd());
             // Type 0 gives no code 9, unlike type 8 in the test above. With the element gone,
             // object 7 has no parent left and its long designator is reported under 0xFFFF.
             w.Add(W::Element{.id = 3, .type = 0, .number = 1, .parent = 1, .children = {7}});
             w.Add(Dpd(7, 0xFFFF, k33));
         },
         {{4, 0xFFFF, 7}}},
        {"a second device object stops the checks after it, and the last test still runs",
         [](W& w) {
             // There is no element here, so the last test adds code 18.
             w.Add(Dvc()).Add(Dpd(2)).Add(Dvc(9));
             // This designator would give code 4 for object 10; its absence from the list shows
             // that the checks stopped at object 9.
             w.Add(Dpd(10, 0xFFFF, k33));
         },
         {{15, 0xFFFF, 9}, {18, 0xFFFF, 0xFFFF}}},
        {"an unresolvable first reference stops every check",
         [](W& w) {
             W::Device d = Dvc();
             // Two long texts are faults too, but neither is reported: references are resolved
             // before any content is checked.
             d.softwareVersion = k33;
             w.Add(d).Add(W::Element{.id = 1, .type = 1, .parent = 5, .children = {2}}).Add(Dpd(2, 0xFFFF, k33));
         },
         {{2, 5, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        W w;
        c.write(w);
        TCE_DeviceConfigurationDescription pool;
        ASSERT_EQ(Load(pool, w.GetBytes()), 0);
        TCE_CheckErrorList errors;
        // The return value has to agree with the list: true exactly when nothing was reported.
        EXPECT_EQ(pool.Validate(errors), c.errors.empty());
        EXPECT_EQ(errors, c.errors) << Describe(errors);
    }
}

TEST(TCE_DeviceConfigurationDescription, UnresolvedPoolChecksNothing)
{
    DdopWriter w;
    w.Add(Dvc()).Add(DdopWriter::Element{.id = 1, .type = 1, .parent = 5, .children = {2}}).Add(Dpd());
    TCE_DeviceConfigurationDescription pool;
    ASSERT_EQ(Load(pool, w.GetBytes()), 0);
    TCE_CheckErrorList errors;
    EXPECT_FALSE(pool.Validate(errors));
    // The device object and the process data have no fault of their own, yet they must not count
    // as validated either.
    for (const auto& [id, object] : pool.GetObjects())
        EXPECT_FALSE(object->IsValidated()) << id;
}

TEST(TCE_DeviceConfigurationDescription, ParsingSkipsStrayBytesAndKeepsTheLaterOfTwoIds)
{
    TCE_DeviceConfigurationDescription pool;
    DdopWriter w;
    // The stray D stands right before the first label and makes "DDVC", so after a false start the
    // search has to go on with the next byte and not skip ahead. The two objects with id 7 differ
    // only in their designators.
    w.Raw({0x00, 'D'}).Add(Dvc()).Add(DeviceDet()).Add(Dpd(7, 0xFFFF, "first")).Add(Dpd(7, 0xFFFF, "second"));
    // A label at the very end with no fields behind it; the parse still has to return 0.
    w.Raw({'D', 'V', 'C'});
    ASSERT_EQ(Load(pool, w.GetBytes()), 0);
    // Device object 0, element 1 and a single object 7.
    EXPECT_EQ(pool.GetObjects().size(), 3u) << "the closing label makes no object";
    ASSERT_NE(pool.GetDeviceObject(), nullptr);
    EXPECT_EQ(pool.GetDeviceObject()->GetDesignator(), "Sprayer");
    ASSERT_NE(pool.GetProcessDataObject(7), nullptr);
    EXPECT_EQ(pool.GetProcessDataObject(7)->GetDesignator(), "second");
}

// One transfer describes one device: a second device object in it is
// refused even under the same id, which would hide the first. A later
// transfer may replace the device object of an earlier one.
TEST(TCE_DeviceConfigurationDescription, OneTransferHoldsOneDeviceObject)
{
    DdopWriter two;
    // Both device objects have id 0 and share one entry in the pool, so counting the objects
    // afterwards would not find the second. The parse itself has to note it for Validate.
    two.Add(Dvc()).Add(DeviceDet()).Add(Dpd()).Add(Dvc());
    TCE_DeviceConfigurationDescription pool;
    ASSERT_EQ(Load(pool, two.GetBytes()), 0);
    TCE_CheckErrorList errors;
    EXPECT_FALSE(pool.Validate(errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front(), (TCE_CheckError{TCE_CHECK_SECOND_DEVICE, 0xFFFF, 0})) << Describe(errors);
    // Clear must forget the noted second device object too, or the valid pool below would fail its
    // check.
    pool.Clear();

    DdopWriter first;
    first.Add(Dvc()).Add(DeviceDet()).Add(Dpd());
    DdopWriter again;
    again.Add(DdopWriter::Device{.designator = "Renamed", .name = Dvc().name});
    ASSERT_EQ(Load(pool, first.GetBytes()), 0);
    // There is no Clear between these two loads, so the second goes on top of the first. Each
    // parse counts device objects from the start again, so this one replaces object 0 without an
    // error.
    ASSERT_EQ(Load(pool, again.GetBytes()), 0);
    errors.clear();
    EXPECT_TRUE(pool.Validate(errors)) << Describe(errors);
    EXPECT_EQ(pool.GetDeviceObject()->GetDesignator(), "Renamed");
}

TEST(TCE_DeviceConfigurationDescription, RecordCutShortStopsTheParse)
{
    DdopWriter w;
    w.Add(Dvc()).Add(DeviceDet()).Add(Dpd());
    Bytes bytes = w.GetBytes();
    // The element promises three children but the data ends after its first.
    DdopWriter cut;
    cut.Add(Dvc()).Add(DdopWriter::Element{.id = 1, .type = 1, .children = {2, 3, 4}});
    Bytes cutBytes = cut.GetBytes();
    // The three child ids are the last 6 bytes. Taking 4 away leaves the id 2 whole and nothing of
    // 3 and 4.
    cutBytes.resize(cutBytes.size() - 4);
    TCE_DeviceConfigurationDescription pool;
    // A record that ends early returns 1, yet the objects read before it and the element's first
    // child are kept.
    EXPECT_EQ(Load(pool, cutBytes), 1);
    ASSERT_NE(pool.GetElementObject(1), nullptr) << "what was read stays";
    EXPECT_EQ(pool.GetElementObject(1)->GetChildObjectIds(), std::vector<std::uint16_t>{2});
    EXPECT_NE(pool.GetDeviceObject(), nullptr);

    // Every cut of a whole pool parses without reading past the data.
    for (std::size_t keep = 0; keep < bytes.size(); ++keep) {
        TCE_DeviceConfigurationDescription p;
        // A copy of exactly this length, so that a memory checker can notice a read beyond its
        // end.
        const Bytes part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(keep));
        if (part.empty())
            continue;
        // The result is not compared, since a cut between two records leaves a whole pool of fewer
        // objects and one inside a record does not. What counts is that parse and check come to an
        // end.
        Load(p, part);
        TCE_CheckErrorList errors;
        p.Validate(errors);
    }
}

TEST(TCE_DeviceConfigurationDescription, LookUpsByKind)
{
    TCE_DeviceConfigurationDescription pool;
    ASSERT_EQ(Load(pool, DdopWriter::Sprayer().GetBytes()), 0);
    TCE_CheckErrorList errors;
    ASSERT_TRUE(pool.Validate(errors)) << Describe(errors);
    ASSERT_NE(pool.GetPropertyObject(20), nullptr);
    EXPECT_EQ(pool.GetPropertyObject(20)->GetValue(), 18000);
    // Object 11 exists but is process data. Look-ups for another kind must answer null, not a
    // pointer of the wrong type.
    EXPECT_EQ(pool.GetPropertyObject(11), nullptr);
    EXPECT_EQ(pool.GetValuePresentationObject(11), nullptr);
    EXPECT_NE(pool.FindObjectOfType(11, TCE_OBJECT_DPD), nullptr);
    EXPECT_EQ(pool.FindObjectOfType(11, TCE_OBJECT_DVP), nullptr);
    // Id 0 exists as well, but it is the device object and not an element.
    EXPECT_EQ(pool.GetElementObject(0), nullptr);
    ASSERT_NE(pool.GetProcessDataObject(11)->GetPresentation(), nullptr);
    EXPECT_FLOAT_EQ(pool.GetProcessDataObject(11)->GetPresentation()->GetScale(), 0.0001f);
    EXPECT_EQ(pool.GetElementList().size(), 5u);
    // This look-up goes by element number, not by object id. Number 4 is the last one in use, so 5
    // finds nothing.
    ASSERT_NE(pool.FindElementByNumber(4), nullptr);
    EXPECT_EQ(pool.FindElementByNumber(4)->GetDesignator(), "Section 3");
    EXPECT_EQ(pool.FindElementByNumber(5), nullptr);
    EXPECT_EQ(pool.GetElementObject(2)->GetChildElements().size(), 3u);
    EXPECT_EQ(pool.GetDeviceObject()->GetDeviceElement(), pool.GetElementObject(1));

    TCE_DeviceConfigurationDescription empty;
    EXPECT_TRUE(empty.IsEmpty());
    // Without a device object there is no NAME to read, so these getters return fixed fallback
    // values.
    EXPECT_EQ(empty.GetDeviceClass(), 26);
    EXPECT_EQ(empty.GetDeviceFunction(), 0);
    EXPECT_EQ(empty.GetManufacturerCode(), 0xFFFF);
    EXPECT_EQ(pool.Clear(), 0);
    EXPECT_TRUE(pool.IsEmpty());
    // The element list and the look-up by number hold pointers to the objects, so Clear has to
    // empty them together with the objects.
    EXPECT_TRUE(pool.GetElementList().empty());
    EXPECT_EQ(pool.FindElementByNumber(0), nullptr);
}

TEST(TCE_DeviceConfigurationDescription, TransfersFitTheirAnnouncement)
{
    const std::uint8_t bytes[16] = {};
    TCE_DeviceConfigurationDescription pool;
    EXPECT_EQ(pool.AppendTransferData(4, bytes), 1) << "nothing announced";
    ASSERT_EQ(pool.AllocateTransferBuffer(10), 0);
    EXPECT_EQ(pool.AppendTransferData(6, bytes), 0);
    // 6 of the 10 announced bytes are used, and 5 more would make 11. The refused piece takes up
    // no room, so the 4 bytes further down still fit.
    EXPECT_EQ(pool.AppendTransferData(5, bytes), 1);
    // A null pointer has its own result, 2, though the length would fit.
    EXPECT_EQ(pool.AppendTransferData(4, nullptr), 2);
    EXPECT_EQ(pool.AppendTransferData(4, bytes), 0);
    // Ten zero bytes contain no label: the parse finds no object and still succeeds.
    EXPECT_EQ(pool.Parse(), 0);
    EXPECT_EQ(pool.AppendTransferData(1, bytes), 1) << "parsing frees the buffers";
}

TEST(TCE_DeviceConfigurationDescription, AnnouncementsAreBounded)
{
    const std::uint8_t bytes[4] = {};
    TCE_DeviceConfigurationDescription pool;
    // The smallest size that is refused; 0xFFFFF, one less, is accepted at the end of this test.
    EXPECT_EQ(pool.AllocateTransferBuffer(0x100000), 1);
    EXPECT_EQ(pool.AppendTransferData(1, bytes), 1) << "no buffer was made";
    EXPECT_EQ(pool.AllocateTransferBuffer(0xFFFFFFFF), 1);
    ASSERT_EQ(pool.AllocateTransferBuffer(0x80000), 0);
    EXPECT_EQ(pool.AppendTransferData(4, bytes), 0);
    // 0x80000 + 0x80000 is 0x100000, one byte over the limit. With 0x7FFFF the sum is 0xFFFFF and
    // just fits.
    EXPECT_EQ(pool.AllocateTransferBuffer(0x80000), 1) << "the announced bytes add up";
    EXPECT_EQ(pool.AppendTransferData(4, bytes), 0) << "the refused announcement left the current buffer";
    EXPECT_EQ(pool.AllocateTransferBuffer(0x7FFFF), 0);
    EXPECT_EQ(pool.Parse(), 0);
    EXPECT_EQ(pool.AllocateTransferBuffer(0xFFFFF), 0) << "parsed bytes no longer count";
}

TEST(TCE_DeviceConfigurationDescription, ReplacingCheckedObjectsLeavesNoStalePointer)
{
    TCE_DeviceConfigurationDescription pool;
    ASSERT_EQ(Load(pool, DdopWriter::Sprayer().GetBytes()), 0);
    TCE_CheckErrorList errors;
    ASSERT_TRUE(pool.Validate(errors)) << Describe(errors);

    // The working set sends its boom, a section and a presentation again, and
    // a new element; every other object pointed at the replaced ones.
    DdopWriter again;
    again.Add(DdopWriter::Element{.id = 2, .type = 2, .designator = "Boom B", .number = 1, .parent = 1,
                                  .children = {12, 20}});
    again.Add(DdopWriter::Element{.id = 3, .type = 4, .designator = "Section 1B", .number = 2, .parent = 2,
                                  .children = {13}});
    again.Add(DdopWriter::Presentation{.id = 30, .scale = 0.0002f, .decimals = 2, .designator = "ha"});
    again.Add(DdopWriter::Element{.id = 6, .type = 4, .designator = "Section 4", .number = 5, .parent = 2});
    // Without a Clear the transfer is merged by id: objects 2, 3 and 30 are replaced, 6 is new and
    // the others stay.
    ASSERT_EQ(Load(pool, again.GetBytes()), 0);
    // Dumped between the load and the next check on purpose: links to the replaced objects must
    // already be gone, since following one would read freed memory.
    pool.Dump();
    errors.clear();
    ASSERT_TRUE(pool.Validate(errors)) << Describe(errors);
    pool.Dump();

    TCE_DETObject* boom = pool.GetElementObject(2);
    ASSERT_NE(boom, nullptr);
    EXPECT_EQ(boom->GetDesignator(), "Boom B");
    // The three sections of the first pool, one of them sent again, and the new element 6. The
    // boom's own child ids, 12 and 20, name no section: elements are linked through their parent
    // id.
    EXPECT_EQ(boom->GetChildElements().size(), 4u);
    for (TCE_DETObject* section : boom->GetChildElements())
        EXPECT_EQ(section->GetParentObject(), boom);
    // Section 4 was not sent again, so its parent pointer had to move from the old boom to the new
    // one.
    EXPECT_EQ(pool.GetElementObject(4)->GetParentObject(), boom);
    EXPECT_EQ(pool.GetElementObject(1)->GetChildElements(), std::vector<TCE_DETObject*>{boom});
    EXPECT_EQ(pool.FindElementByNumber(2)->GetDesignator(), "Section 1B");
    // Object 11 was not sent again either, but it must lead to the new presentation and its scale.
    EXPECT_EQ(pool.GetProcessDataObject(11)->GetPresentation(), pool.GetValuePresentationObject(30));
    EXPECT_FLOAT_EQ(pool.GetProcessDataObject(11)->GetPresentation()->GetScale(), 0.0002f);
    // Five elements before and one added; the two that were replaced do not count twice.
    EXPECT_EQ(pool.GetElementList().size(), 6u);
}

TEST(TCE_DeviceConfigurationDescription, CopyResolvesAmongItsOwnObjects)
{
    TCE_DeviceConfigurationDescription pool;
    ASSERT_EQ(Load(pool, DdopWriter::Sprayer().GetBytes()), 0);
    TCE_CheckErrorList errors;
    ASSERT_TRUE(pool.Validate(errors));
    auto copy = pool.CopyObjects();
    // The copy gets its links from its own check, which looks the ids up among its own objects.
    ASSERT_TRUE(copy->Validate(errors)) << Describe(errors);
    // Clearing the source before looking at the copy makes a link that still leads into the source
    // show up below.
    pool.Clear();
    ASSERT_NE(copy->GetDeviceObject(), nullptr);
    EXPECT_EQ(copy->GetDeviceObject()->GetDeviceElement(), copy->GetElementObject(1));
    EXPECT_EQ(copy->GetProcessDataObject(12)->GetPresentation(), copy->GetValuePresentationObject(31));
    EXPECT_EQ(copy->GetElementObject(2)->GetChildElements().size(), 3u);
    EXPECT_EQ(copy->GetDeviceObject()->GetNameText(), "A00C82000DE01267");
}

std::vector<std::string> DumpLines(const std::function<void()>& dump)
{
    DebugHistory& history = TCE_DebugHistory();
    // The format can only be stepped, not set. The loop ends only as long as 2 is one of the
    // formats.
    while (history.GetDumpFormat() != 2)
        history.CycleDumpFormat();  // no time of day in the lines
    // The history is shared by the whole program; whatever earlier tests wrote must not be among
    // the lines.
    history.Clear();
    dump();
    std::vector<std::string> lines;
    std::istringstream in(testsupport::HistoryText(history));
    // Only the two characters of the prefix are removed, so a line's own indent stays: ":
    // Type=DVC" becomes " Type=DVC".
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.rfind(": ", 0) == 0 ? line.substr(2) : line);
    return lines;
}

const std::string kDumpHead = "----------- ISO Task Controller Device Description ----------------";
const std::string kDumpTail(65, '-');

TEST(TCE_DeviceConfigurationDescription, ParseDumpsThePool)
{
    TCE_DeviceConfigurationDescription pool;
    // Parse writes the dump itself, so Load is all that has to run here.
    const auto lines = DumpLines([&] { ASSERT_EQ(Load(pool, kThreeRecords), 0); });
    // Nothing has been checked yet: the child is listed by its id under RefIDs, and there are no
    // ChildDETId or RefDVPID lines. DDI 0x0074 is printed as 116.
    const std::vector<std::string> expected = {
        kDumpHead,
        " Type=DVC, ID=0, Designator=Sprayer",
        " -Type=DET, ID=1, Element#=0, ParentID=0, Designator=Device",
        " --RefIDs:",
        "     2,",
        " --Type=DPD, ID=2, DDI=116, Designator=Work state",
        kDumpTail,
    };
    EXPECT_EQ(lines, expected);
}

TEST(TCE_DeviceConfigurationDescription, DumpOfACheckedPoolShowsItsLinks)
{
    DdopWriter w;
    // The designator has 33 characters and is expected in the dump cut to 32.
    w.Add(Dvc()).Add(DdopWriter::Element{.id = 1, .type = 1, .designator = k33, .children = {2, 4}});
    // Element 5 is not in the child list of element 1; it reaches the dump's ChildDETId lines
    // through its parent id.
    w.Add(Dpd(2, 3)).Add(DdopWriter::Element{.id = 5, .type = 2, .designator = "Boom", .number = 1, .parent = 1});
    w.Add(DdopWriter::Property{.id = 4, .ddi = 0x0043, .value = -150, .designator = "Width", .presentation = 6});
    w.Add(DdopWriter::Presentation{.id = 3, .offset = -4, .scale = 0.0001f, .decimals = 2, .designator = "ha"});
    w.Add(DdopWriter::Presentation{.id = 6, .offset = 7, .scale = -0.5f, .decimals = 1, .designator = "m"});
    TCE_DeviceConfigurationDescription pool;
    ASSERT_EQ(Load(pool, w.GetBytes()), 0);
    TCE_CheckErrorList errors;
    // The result is not looked at: the long designator fails its check, but the references
    // resolve, and the dump needs just the links.
    pool.Validate(errors);
    const auto lines = DumpLines([&] { pool.Dump(); });
    // The objects come in the order of their ids, not as they were added: 5 was written before 4
    // and 3. Child elements stand under ChildDETId, the ids from the element's own list under
    // RefIDs.
    const std::vector<std::string> expected = {
        kDumpHead,
        " Type=DVC, ID=0, Designator=Sprayer",
        " -Type=DET, ID=1, Element#=0, ParentID=0, Designator=" + k32,
        " --ChildDETId:",
        "     5,",
        " --RefIDs:",
        "     2,",
        "     4,",
        " --Type=DPD, ID=2, DDI=116, Designator=Work",
        "   RefDVPID=3",
        " ----Type=DVP, ID=3, Scale=0.0001000, Offset=-4, Decimals=2, Designator=ha",
        " --Type=DPT, ID=4, DDI=67, Value=-150, Designator=Width",
        "   RefDVPID=6",
        " -Type=DET, ID=5, Element#=1, ParentID=1, Designator=Boom",
        " ----Type=DVP, ID=6, Scale=-0.5000000, Offset=7, Decimals=1, Designator=m",
        kDumpTail,
    };
    EXPECT_EQ(lines, expected);
}

// The designator texts come from a ring of buffers that later texts reuse and
// the history formats its entries only when it is read: a dump read after
// many more designators (another pool's dump, the pool gone) still shows the
// pool's own.
TEST(TCE_DeviceConfigurationDescription, DumpReadLaterStillShowsTheDesignators)
{
    const auto lines = DumpLines([] {
        DdopWriter w;
        w.Add(Dvc()).Add(DeviceDet()).Add(Dpd(2, 0xFFFF, "Work state"));
        w.Add(DdopWriter::Presentation{.id = 3, .offset = 0, .scale = 1.0f, .decimals = 0, .designator = "ha"});
        auto pool = std::make_unique<TCE_DeviceConfigurationDescription>();
        ASSERT_EQ(Load(*pool, w.GetBytes()), 0);  // the parse dumps the pool
        DdopWriter other;
        DdopWriter::Device device = Dvc();
        device.designator = "Other";
        other.Add(device);
        TCE_DeviceConfigurationDescription later;
        ASSERT_EQ(Load(later, other.GetBytes()), 0);
        // Many more texts than the buffers have to keep. An entry that held only a pointer into
        // them would now read "Other".
        for (int i = 0; i < 300; ++i)
            later.GetDeviceObject()->GetDesignatorText();
        // DumpLines reads the history after this function has returned, when the second pool is
        // gone as well.
        pool.reset();
    });
    // Both dumps are expected, one after the other; the second pool holds a device object only.
    const std::vector<std::string> expected = {
        kDumpHead,
        " Type=DVC, ID=0, Designator=Sprayer",
        " -Type=DET, ID=1, Element#=0, ParentID=0, Designator=Device",
        " --RefIDs:",
        "     2,",
        " --Type=DPD, ID=2, DDI=116, Designator=Work state",
        " ----Type=DVP, ID=3, Scale=1.0000000, Offset=0, Decimals=0, Designator=ha",
        kDumpTail,
        kDumpHead,
        " Type=DVC, ID=0, Designator=Other",
        kDumpTail,
    };
    EXPECT_EQ(lines, expected);
}

TEST(TCE_DeviceDescriptionObjects, DesignatorTextsStayReadableForAWhile)
{
    TCE_DeviceConfigurationDescription pool;
    DdopWriter w;
    w.Add(Dvc()).Add(Dpd(2, 0xFFFF, k33));
    ASSERT_EQ(Load(pool, w.GetBytes()), 0);
    // The text is cut to 32 characters, while the object itself keeps all 33 for the check.
    const char* first = pool.FindObject(2)->GetDesignatorText();
    EXPECT_STREQ(first, k32.c_str());
    // 254 further texts make 255 with the first, so the ring has to hold at least that many before
    // it uses the first buffer again.
    for (int i = 0; i < 254; ++i)
        pool.GetDeviceObject()->GetDesignatorText();
    pool.Clear();
    EXPECT_STREQ(first, k32.c_str()) << "the text outlives its object";
}

} // namespace
