#include <gtest/gtest.h>

#include "PlatformVT/VT.hpp"
#include "VTObjects/VTAuxObjects.hpp"
#include "VTPoolWriter/VTPoolWriter.hpp"
#include "VTPoolWriter/VTPoolWriterGraphics.hpp"
#include "VTServerFixture.hpp"
#include "ISO11783/ISOName.hpp"
#include "ISO11783/ISOStack.hpp"
#include "TestSupport/WaitFor.hpp"

namespace {

using namespace vtserver_test;
namespace pw = vtpoolwriter;

const Bytes kEndOfPool = {0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
const Bytes kAccepted = {0x12, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF};
constexpr std::uint16_t kText = 999;
constexpr std::uint16_t kFunction = 3100;
constexpr std::uint16_t kSecondFunction = 3101;
constexpr std::uint16_t kInput = 3200;
constexpr std::uint16_t kPointer = 3300;
constexpr std::uint16_t kAssignedPointer = 3301;

using AuxControlsTest = VTServerFixture;

// An implement's pool whose data mask shows a designator pointer (type 0)
// of its type 31 function, beside a type 32 input of its own.
Bytes AuxPool(std::uint8_t inputAttributes = 0x01)
{
    std::vector<Bytes> records = pw::ImplementPool({{kPointer, 100, 100}, {kAssignedPointer, 200, 100}});
    records.push_back(pw::AuxObject(kFunction, 31, 1, 0x01, {{kText, 0, 0}}));
    records.push_back(pw::AuxObject(kSecondFunction, 31, 1, 0x01, {{kText, 0, 0}}));
    records.push_back(pw::AuxObject(kInput, 32, 2, inputAttributes, {{kText, 0, 0}}));
    records.push_back(pw::AuxDesignatorPointer(kAssignedPointer, 1, kInput));
    records.push_back(pw::AuxDesignatorPointer(kPointer, 0, kFunction));
    return pw::Join(records);
}

std::uint32_t Key(std::uint16_t pool, std::uint16_t id) { return (std::uint32_t{pool} << 16) | id; }

TEST_F(AuxControlsTest, AnImplementsTypeTwoObjectsEnterTheTableAndLeaveWithThePool)
{
    Upload(AuxPool(), kPointer);
    ASSERT_EQ(Ask(kEndOfPool), kAccepted);
    const std::uint16_t pool = handle;
    Locked([&](VT& vt) {
        vt.GetAuxControls().WithTable([&](VTAuxControlTable& table) {
            EXPECT_NE(table.GetAssignment(Key(pool, kFunction)), nullptr);
            EXPECT_NE(table.GetAuxFunction(Key(pool, kFunction)), nullptr);
            EXPECT_NE(table.GetAuxInput(Key(pool, kInput)), nullptr);
            EXPECT_EQ(table.GetAssignment(Key(pool, kInput)), nullptr);
            return 0;
        });
        auto* pointer = dynamic_cast<VTAuxDesignatorPointer*>(vt.GetObject(pool, kPointer));
        EXPECT_NE(pointer, nullptr);
        if (pointer != nullptr) {
            EXPECT_EQ(pointer->GetItemRefs(), std::vector<VTPoolObjRef>{VTPoolObjRef(pool, kFunction)});
            EXPECT_EQ(pointer->GetShownItemObject(), vt.GetObject(pool, kFunction));
        }
        EXPECT_EQ(vt.GetObjectPool(pool)->GetDisplayableObject(kFunction)->GetWidth(), 72);
        return 0;
    });

    // Two functions on the input: the pointer of type 1 shows the multiple
    // assignment text first, then both designators in key order.
    Locked([&](VT& vt) {
        vt.GetAuxControls().WithTable([&](VTAuxControlTable& table) {
            table.GetAssignment(Key(pool, kSecondFunction))->SetAssignedInputKey(Key(pool, kInput));
            table.GetAssignment(Key(pool, kFunction))->SetAssignedInputKey(Key(pool, kInput));
            return 0;
        });
        auto* pointer = dynamic_cast<VTAuxDesignatorPointer*>(vt.GetObject(pool, kAssignedPointer));
        EXPECT_NE(pointer, nullptr);
        if (pointer != nullptr) {
            EXPECT_EQ(pointer->GetItemRefs(), std::vector<VTPoolObjRef>{VTPoolObjRef(VT_POOL_AUX_CONTROLS, 1059)});
            pointer->RebuildItems();
            EXPECT_EQ(pointer->GetItemRefs(),
                      (std::vector<VTPoolObjRef>{VTPoolObjRef(VT_POOL_AUX_CONTROLS, 1353), VTPoolObjRef(pool, kFunction),
                                                 VTPoolObjRef(pool, kSecondFunction)}));
        }
        return 0;
    });

    Locked([&](VT& vt) { return vt.OnDeleteObjectPool(pool, true); });
    Locked([&](VT& vt) {
        return vt.GetAuxControls().WithTable([&](VTAuxControlTable& table) {
            EXPECT_EQ(table.GetAssignment(Key(pool, kFunction)), nullptr);
            EXPECT_EQ(table.GetAuxFunctionList().size(), 0u);
            EXPECT_EQ(table.GetAuxInputCount(), 0);
            return 0;
        });
    });
}

TEST_F(AuxControlsTest, AnInputWithBitSixFailsTheEndOfPoolWithCodeNineForIt)
{
    Upload(AuxPool(0x41), kPointer);
    const Bytes answer = Ask(kEndOfPool);
    ASSERT_EQ(answer.size(), 8u);
    EXPECT_EQ(answer[1] & 0x01, 0x01);
    // The faulty object is the input, its parent unknown.
    EXPECT_EQ((Bytes{answer[2], answer[3], answer[4], answer[5]}),
              (Bytes{0xFF, 0xFF, std::uint8_t(kInput), std::uint8_t(kInput >> 8)}));
    const std::uint16_t pool = handle;
    Locked([&](VT& vt) {
        const VTObjectPool* rejected = vt.GetObjectPool(pool);
        EXPECT_NE(rejected, nullptr);
        if (rejected != nullptr) {
            EXPECT_EQ(rejected->GetErrorCount(), 1u);
            EXPECT_EQ(rejected->GetError(0), (std::uint32_t{kInput} << 16) | (32u << 8) | 9u);
        }
        // The rejected pool's objects are gone, and with them their registration.
        return vt.GetAuxControls().WithTable([&](VTAuxControlTable& table) {
            EXPECT_EQ(table.GetAuxInputCount(), 0);
            EXPECT_EQ(table.GetAuxFunctionList().size(), 0u);
            return 0;
        });
    });
}

// The implement's own input on its own function: the terminal answers its
// Preferred Assignment, enables the input's status messages and sends the
// assignment with the unit's NAME, on the bus, from its sending task.
TEST_F(AuxControlsTest, TheRunningTerminalAnswersAndSendsOnTheBus)
{
    Upload(AuxPool(), kPointer);
    ASSERT_EQ(Ask(kEndOfPool), kAccepted);
    const std::uint16_t pool = handle;
    // As the terminal's start does; the sending task starts with it.
    Locked([](VT& vt) {
        vt.GetAuxControls().Activate(15);
        return 0;
    });
    EXPECT_EQ(Ask({0x22, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
              (Bytes{0x22, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));

    // Ready, as its maintenance says.
    ASSERT_EQ(ws->Send({0x23, 0x34, 0x12, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}), 0u);
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return Locked([&](VT& vt) { return vt.GetHandConnection().GetAuxInputUnitStatus(pool) == 1; }); }));
    Locked([&](VT& vt) {
        VTAuxControls& aux = vt.GetAuxControls();
        aux.WithTable([&](VTAuxControlTable& table) { return table.QueueInput(Key(pool, kFunction), Key(pool, kInput)); });
        aux.ApplyStatusChoice(VTAuxControls::kEnabled);
        EXPECT_EQ(vt.GetProprietaryRegions().GetStatusIconValue(), VTAuxControls::kActiveIcon);
        return 0;
    });
    Bytes enable;
    ASSERT_TRUE(ws->WaitForResponse(0x25, &enable));
    EXPECT_EQ(enable, (Bytes{0x25, kInput & 0xFF, kInput >> 8, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}));
    ASSERT_EQ(ws->Send({0x25, kInput & 0xFF, kInput >> 8, 0x01, 0x00, 0xFF, 0xFF, 0xFF}), 0u);

    Bytes assignment;
    ASSERT_TRUE(ws->WaitForResponse(0x24, &assignment));
    ISO_NAME name{};
    ASSERT_EQ(ISOGetNodeNAME(static_cast<std::uint8_t>(pool), &name), 0u);
    const std::uint64_t value = ISONameToU64(name);
    Bytes expected = {0x24};
    for (int i = 0; i < 8; ++i)
        expected.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    expected.insert(expected.end(), {0x01, kInput & 0xFF, kInput >> 8, kFunction & 0xFF, kFunction >> 8});
    EXPECT_EQ(assignment, expected);
    ASSERT_EQ(ws->Send({0x24, kFunction & 0xFF, kFunction >> 8, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}), 0u);
    EXPECT_TRUE(testsupport::WaitFor([&] {
        return Locked([&](VT& vt) {
            return vt.GetAuxControls().WithTable([&](VTAuxControlTable& table) {
                return table.GetAssignment(Key(pool, kFunction))->GetAssignedInputKey() == Key(pool, kInput);
            });
        });
    }));
}

} // namespace
