/*
 * Tests the setup data object alone, through its reader and writer, and as five copies that an
 * IPCDataObjectManager rotates in a shared memory partition. Data enters the working copy through
 * a CSDRDataObjectWriter, goes out with Publish(), and is read back from the published copy or
 * through its update message. The next working copy is then seeded by ResetAndCopyFrom(), which
 * keeps part of the content and drops the change flags.
 */
#include "CSDR/CSDRDataObject.hpp"
#include "CSDR/CSDRDataObjectFactory.hpp"
#include "CSDR/CSDRDataObjectKey.hpp"
#include "CSDR/CSDRDataObjectReader.hpp"
#include "CSDR/CSDRDataObjectWriter.hpp"
#include "CSDRTestSupport.hpp"
#include "RepresentationSystem/Representation.hpp"
#include "IPC/IPCDataObjectManager.hpp"
#include "OSWrapper/SharedDataRegion.hpp"
#include "OSWrapper/StatusCodes.hpp"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace csdrtest;

namespace {

BDC_ERID Erid(std::uint32_t n) { return BDC_ERID::FromWords(n, 0, 0, n); }

// Every ERID of the object: five resources, three of the machine, three of
// each implement.
std::vector<BDC_ERID> AllErids(const CSDRDataObjectReader& r)
{
    // Erid(99) marks a slot whose getter wrote nothing: it is neither undefined nor one of the ids
    // 1 to 17 that SetAllErids() writes.
    std::vector<BDC_ERID> ids(17, Erid(99));
    r.GetClientERID(ids[0]);
    r.GetFarmERID(ids[1]);
    r.GetFieldERID(ids[2]);
    r.GetTaskERID(ids[3]);
    r.GetOperatorERID(ids[4]);
    r.GetMachineTypeERID(ids[5]);
    r.GetMachineModelERID(ids[6]);
    r.GetMachineNameERID(ids[7]);
    for (std::uint32_t n = 1; n <= 3; ++n) {
        // Implement n fills the three slots from 5 + 3n: 8 to 10 for the first, 14 to 16 for the
        // third.
        r.GetImplementTypeERID(ids[5 + 3 * n], n);
        r.GetImplementModelERID(ids[6 + 3 * n], n);
        r.GetImplementNameERID(ids[7 + 3 * n], n);
    }
    return ids;
}

// Numbers the ids in the order AllErids() reads them, so slot i must hold Erid(i + 1). For
// implement 3 the type id is Erid(15), found in slot 14. The two functions have to be changed
// together.
void SetAllErids(CSDRDataObjectWriter& w)
{
    w.SetClientERID(Erid(1));
    w.SetFarmERID(Erid(2));
    w.SetFieldERID(Erid(3));
    w.SetTaskERID(Erid(4));
    w.SetOperatorERID(Erid(5));
    w.SetMachineTypeERID(Erid(6));
    w.SetMachineModelERID(Erid(7));
    w.SetMachineNameERID(Erid(8));
    for (std::uint32_t n = 1; n <= 3; ++n) {
        w.SetImplementTypeERID(Erid(6 + 3 * n), n);
        w.SetImplementModelERID(Erid(7 + 3 * n), n);
        w.SetImplementNameERID(Erid(8 + 3 * n), n);
    }
}

// The members start at 9 so that a getter which fails leaves a value that none of the checks
// accept; zeros would look like cleared flags.
struct Flags {
    std::uint8_t resources = 9;
    std::uint8_t conditions = 9;
    std::uint8_t equipment = 9;
    std::int32_t reason = 9;
};

Flags FlagsOf(const CSDRDataObjectReader& r)
{
    Flags f;
    r.HasResourcesChanged(f.resources);
    r.HasConditionsChanged(f.conditions);
    r.HasEquipmentChanged(f.equipment);
    r.GetReasonForPublish(f.reason);
    return f;
}

// What the task does with each publish request: flags accumulate, a reason
// other than 0 replaces the stored one.
void MergeChangeFlags(CSDRDataObject* object, int resources, int conditions, int equipment, std::int32_t reason)
{
    // A writer can also be read from, so the stored flags are fetched through it before they are
    // combined with the new ones.
    CSDRDataObjectWriter w(object);
    const Flags f = FlagsOf(w);
    w.SetResourcesChanged(f.resources | resources);
    w.SetConditionsChanged(f.conditions | conditions);
    w.SetEquipmentChanged(f.equipment | equipment);
    // Reason 0 means that the request brings none. After a request with reason 7, one with reason
    // 0 leaves the 7 in place.
    if (reason != 0)
        w.SetReasonForPublish(reason);
}

// A test data object of another kind, for the message constructor.
class OtherObject : public IPCCommonDataObject {
public:
    // Called from this constructor and not from the base class one, because only here do virtual
    // calls reach the overrides below.
    OtherObject() { PrepareUpdateMessage(); }
    std::uint32_t GetMessageType() const override { return 0x02010099; }
    std::uint32_t GetObjectSize() const override { return sizeof(OtherObject); }
    // The same size as the update message of CSDRDataObject, so the two messages cannot be told
    // apart by their length.
    std::uint32_t GetUpdateSize() const override { return 64; }
};

// The setup order matters: the partition is added before the region is created, and the factory
// gets the partition before the manager is built, since the manager already has its five copies
// after construction. A failed assertion in SetUp() keeps the test body from running.
class CSDRPublicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        region.SetName("CSDRTestRegion");
        partition = region.AddPartition(5, sizeof(CSDRDataObject), "CSDRTestPart");
        ASSERT_NE(partition, nullptr);
        ASSERT_EQ(region.Create(), SC_SUCCESS);
        factory.SetPartition(partition);
        manager = std::make_unique<IPCDataObjectManager>(CSDRDataObjectKey(), 5, &factory, false);
        ASSERT_EQ(manager->GetCopyCount(), 5);
    }

    // Ask again after each publish: the current object changes then, and a pointer kept from
    // before refers to the published copy.
    CSDRDataObject* Working() { return dynamic_cast<CSDRDataObject*>(manager->GetCurrentObject()); }

    // The publish step: the working copy goes out, the next one starts as
    // its copy without flags.
    CSDRDataObject* Publish()
    {
        // Taken before the call, because afterwards the manager's current object is already the
        // next copy.
        CSDRDataObject* out = Working();
        EXPECT_EQ(out->Publish(-1, 0, nullptr), SC_SUCCESS);
        CSDRDataObject* next = Working();
        // The next copy may hold data from an earlier round, so it is reset as well as filled from
        // the one just published.
        next->ResetAndCopyFrom(out);
        return out;
    }

    // Members are destroyed in reverse order, so the manager goes first, while the factory and the
    // region that holds its copies still exist. Keep it declared last.
    SharedDataRegion region;
    MemoryPartition* partition = nullptr;
    CSDRDataObjectFactory factory;
    std::unique_ptr<IPCDataObjectManager> manager;
};

} // namespace

TEST(CSDRDataObject, AResetLeavesEveryIdUndefinedAndNoFlags)
{
    CSDRDataObject object;
    {
        CSDRDataObjectReader r(&object);
        for (const BDC_ERID& id : AllErids(r))
            EXPECT_TRUE(id.IsUndefined());
        const Flags f = FlagsOf(r);
        EXPECT_EQ(f.resources + f.conditions + f.equipment + f.reason, 0);
    }
    {
        CSDRDataObjectWriter w(&object);
        SetAllErids(w);
        w.SetEquipmentChanged(1);
        w.SetReasonForPublish(7);
        w.SetLicense("L-1");
    }
    // This empties the object besides preparing the message: the ids, flags and licence written
    // above are gone afterwards. It must not be called between filling an object and publishing
    // it.
    object.PrepareUpdateMessage();
    CSDRDataObjectReader r(&object);
    const std::vector<BDC_ERID> ids = AllErids(r);
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_TRUE(ids[i].IsUndefined()) << i;
    const Flags f = FlagsOf(r);
    EXPECT_EQ(f.resources + f.conditions + f.equipment + f.reason, 0);
    char license[20];
    // Filled with 'x' so that the empty string below can only come from the getter.
    std::memset(license, 'x', sizeof license);
    ASSERT_TRUE(r.GetLicense(license));
    EXPECT_STREQ(license, "");

    // The update message: 64 bytes, this copy at byte 24.
    const std::uint8_t* message = object.UpdateMessageBytes();
    std::uint32_t length = 0;
    std::memcpy(&length, message + 4, 4);
    EXPECT_EQ(length, 64u);
    const void* self = nullptr;
    // The message carries the address of the object and not its content, so the object has to stay
    // alive while the message is in use.
    std::memcpy(&self, message + 24, sizeof self);
    EXPECT_EQ(self, &object);
}

TEST(CSDRDataObject, ImplementGettersTakeOnlyImplementsOneToThree)
{
    CSDRDataObject object;
    CSDRDataObjectReader r(&object);
    VariableNumber width;
    ASSERT_TRUE(r.GetImplementWidth(width, 1));
    EXPECT_EQ(width.GetRepresentation()->GetDomainTag(), 20u);
    EXPECT_DOUBLE_EQ(In(width, "ft"), 30.0);

    // 0 and 4 are the nearest numbers outside the range, as implements count from 1. A refused
    // call returns false and leaves the caller's variable as it was.
    for (std::uint32_t n : {0u, 4u}) {
        VariableNumber untouched = Number(20, "m", 1.0);
        EXPECT_FALSE(r.GetImplementWidth(untouched, n));
        EXPECT_DOUBLE_EQ(In(untouched, "m"), 1.0);
        std::uint32_t type = 77;
        EXPECT_FALSE(r.GetImplementTypeRefID(type, n));
        EXPECT_EQ(type, 77u);
    }
    CSDRDataObjectWriter w(&object);
    EXPECT_FALSE(w.SetImplementTypeRefID(5, 4));
    EXPECT_TRUE(w.SetImplementTypeRefID(5, 3));

    // Defaults of the published machine offsets: no side, no direction.
    DefinedTypeValue side;
    ASSERT_TRUE(r.GetLateralReceiverOffsetType(side));
    EXPECT_EQ(MemberOf(side), CSDR_LATERAL_ZERO);
    DefinedTypeValue connection;
    ASSERT_TRUE(r.GetConnectionType(connection));
    EXPECT_EQ(connection.GetRepresentation()->GetDomainTag(), 1009u);
    EXPECT_EQ(MemberOf(connection), 0u);
}

TEST(CSDRDataObject, ReaderWithoutAnObjectAnswersNothing)
{
    // The cast selects the constructor that takes an object; a bare nullptr would also match the
    // one that takes message bytes.
    CSDRDataObjectReader r(static_cast<CSDRDataObject*>(nullptr));
    BDC_ERID id = Erid(3);
    EXPECT_FALSE(r.GetFieldERID(id));
    EXPECT_EQ(id, Erid(3));
    std::uint8_t flag = 5;
    EXPECT_FALSE(r.HasEquipmentChanged(flag));
    EXPECT_EQ(flag, 5);
    CSDRDataObjectWriter w(static_cast<CSDRDataObject*>(nullptr));
    EXPECT_FALSE(w.SetFieldERID(Erid(1)));
}

TEST(CSDRDataObject, TextsAreCutToTheirFields)
{
    CSDRDataObject object;
    CSDRDataObjectWriter w(&object);
    // The setters return true even when they cut the text, so success does not mean that all of it
    // was stored. One byte of each field goes to the terminator: 25 letters in a field of 20 leave
    // 19, A to S.
    ASSERT_TRUE(w.SetLicense("ABCDEFGHIJKLMNOPQRSTUVWXY"));
    ASSERT_TRUE(w.SetTaskNotes(std::string(300, 'n')));
    ASSERT_TRUE(w.SetCropGrowth("V12 - twelfth leaf collar"));
    char license[20];
    char notes[255];
    char growth[21];
    ASSERT_TRUE(w.GetLicense(license));
    ASSERT_TRUE(w.GetTaskNotes(notes));
    ASSERT_TRUE(w.GetCropGrowth(growth));
    EXPECT_STREQ(license, "ABCDEFGHIJKLMNOPQRS");
    EXPECT_EQ(std::string(notes), std::string(254, 'n'));
    EXPECT_STREQ(growth, "V12 - twelfth leaf c");
}

TEST(CSDRDataObject, BuiltFromAnUpdateMessageOnlyOfItsOwnKind)
{
    CSDRDataObject source;
    {
        CSDRDataObjectWriter w(&source);
        w.SetFieldERID(Erid(3));
    }
    CSDRDataObject copy(source.UpdateMessageBytes());
    CSDRDataObjectReader fromCopy(&copy);
    BDC_ERID field;
    ASSERT_TRUE(fromCopy.GetFieldERID(field));
    EXPECT_EQ(field, Erid(3));

    OtherObject other;
    // A message of another kind still gives a usable object, only with nothing copied: the getter
    // succeeds and the id is undefined. A reader built on the same message has no object to read,
    // so its getter returns false.
    CSDRDataObject notCopied(other.UpdateMessageBytes());
    CSDRDataObjectReader fromOther(&notCopied);
    ASSERT_TRUE(fromOther.GetFieldERID(field));
    EXPECT_TRUE(field.IsUndefined());
    CSDRDataObjectReader wrongKind(other.UpdateMessageBytes());
    EXPECT_FALSE(wrongKind.GetFieldERID(field));
}

TEST_F(CSDRPublicationTest, FlagsMergeUntilThePublishAndTheNextCopyStartsWithout)
{
    MergeChangeFlags(Working(), 0, 0, 1, 7);  // equipment, not published yet
    MergeChangeFlags(Working(), 0, 1, 0, 0);  // conditions with no reason of its own
    // Both requests go out together: the flags are the union of the two, and reason 7 survives the
    // second request because that one had reason 0.
    CSDRDataObject* published = Publish();

    CSDRDataObjectReader reader(published->UpdateMessageBytes());
    EXPECT_TRUE(reader.IsValidCopy());
    const Flags out = FlagsOf(reader);
    EXPECT_EQ(out.resources, 0);
    EXPECT_EQ(out.conditions, 1);
    EXPECT_EQ(out.equipment, 1);
    EXPECT_EQ(out.reason, 7);
    std::uint32_t type = 0;
    std::memcpy(&type, published->UpdateMessageBytes(), 4);
    EXPECT_EQ(type, MT_COMMON_SETUP_DATA_OBJECT);

    CSDRDataObjectReader next(Working());
    const Flags fresh = FlagsOf(next);
    EXPECT_EQ(fresh.resources + fresh.conditions + fresh.equipment + fresh.reason, 0);
}

TEST_F(CSDRPublicationTest, APublishWithoutEquipmentKeepsTheFirstImplement)
{
    {
        CSDRDataObjectWriter w(Working());
        SetAllErids(w);
        w.SetMachineTypeRefID(10);
        w.SetImplementTypeRefID(4, 1);
        w.SetImplementTypeRefID(5, 2);
        w.SetImplementTypeString("Sprayer", 1);
        ImplementWidthSettings widths;
        // The settings are read first and only two of them changed, so the others are written back
        // with the values they had.
        ASSERT_TRUE(w.GetImplementWidthSettings(widths, 1));
        widths.implementWidth = Number(20, "ft", 90.0);
        widths.useRows = true;
        w.SetImplementWidthSettings(widths, 1);
        w.SetTotalLateralOffset(Number(24, "in", 6.0), 1);
        w.SetEquipmentChanged(1);
    }
    Publish();
    // This request reports resources only. The implement data checked below can therefore come
    // only from the copy made after the first publish.
    MergeChangeFlags(Working(), 1, 0, 0, 4);
    CSDRDataObject* second = Publish();

    CSDRDataObjectReader r(second);
    // The equipment data is present although its flag is 0: the flag tells what changed since the
    // last publish, not what the object contains.
    EXPECT_EQ(FlagsOf(r).equipment, 0);
    const std::vector<BDC_ERID> ids = AllErids(r);
    for (std::uint32_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(ids[i], Erid(i + 1)) << i;
    VariableNumber width;
    ASSERT_TRUE(r.GetImplementWidth(width, 1));
    EXPECT_DOUBLE_EQ(In(width, "ft"), 90.0);
    std::uint8_t useRows = 0;
    ASSERT_TRUE(r.GetImplementRowWidthUsed(useRows, 1));
    EXPECT_EQ(useRows, 1);
    VariableNumber total;
    ASSERT_TRUE(r.GetTotalLateralOffset(total, 1));
    EXPECT_DOUBLE_EQ(In(total, "in"), 6.0);
    std::uint32_t value = 0;
    ASSERT_TRUE(r.GetMachineTypeRefID(value));
    EXPECT_EQ(value, 10u);
    ASSERT_TRUE(r.GetImplementTypeRefID(value, 1));
    EXPECT_EQ(value, 4u);
    // Not carried from one publish to the next.
    ASSERT_TRUE(r.GetImplementTypeRefID(value, 2));
    // The ids of all three implements are carried over, but the type reference 5 of the second is
    // not. A field that has to survive a publish needs its own check here.
    EXPECT_EQ(value, 0u);
    std::string name = "x";
    ASSERT_TRUE(r.GetImplementTypeString(name, 1));
    EXPECT_EQ(name, "");
}

TEST_F(CSDRPublicationTest, FiveCopiesRotateAndThePartitionIsWholeAfterwards)
{
    std::vector<CSDRDataObject*> seen;
    // Six publishes use five copies, so the first five pointers must differ and the sixth must
    // equal the first.
    for (int n = 0; n < 6; ++n) {
        CSDRDataObject* out = Publish();
        if (n < 5) {
            for (CSDRDataObject* before : seen)
                EXPECT_NE(out, before);
        } else {
            EXPECT_EQ(out, seen.front());
        }
        seen.push_back(out);
    }
    // The third copy was superseded three publishes ago and is not reused yet.
    {
        CSDRDataObjectReader stale(seen[2]);
        // A reader refuses a copy this old even though its memory has not been reused, so a
        // published pointer should be read soon after the publish.
        EXPECT_FALSE(stale.IsValid());
    }

    // The manager has to give its copies back first, as the partition was set up with just five
    // blocks. Five successful allocations then show that none was lost.
    manager.reset();
    std::vector<void*> blocks;
    for (int i = 0; i < 5; ++i) {
        blocks.push_back(partition->Alloc(sizeof(CSDRDataObject)));
        EXPECT_NE(blocks.back(), nullptr) << i;
    }
    // The blocks are returned before the fixture takes the region down.
    for (void* block : blocks)
        partition->Free(block);
}
