#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "BuildPaths.hpp"

#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTHold.hpp"
#include "VTObjects/VTAuxObjects.hpp"
#include "VTObjects/VTContainer.hpp"
#include "VTObjects/VTFields.hpp"
#include "VTObjects/VTInputList.hpp"
#include "VTObjects/VTPointer.hpp"
#include "VTObjects/VTWorkingSet.hpp"
#include "VTPoolWriter/VTPoolWriter.hpp"
#include "VTPoolWriter/VTPoolWriterGraphics.hpp"
#include "VTServerFixture.hpp"
#include "ISO11783/ISOName.hpp"
#include "ISO11783/ISOStack.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FileSystem/FSFiles.hpp"
#include "MessageLibrary/VTMessage.hpp"
#include "TestSupport/TempDir.hpp"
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

// An auxiliary message goes to the pool of the working set that sent it,
// whatever its payload's second byte holds: a timed-out sender's own pool
// refuses it, so the sender hears the refusal.
TEST_F(AuxControlsTest, AnAuxiliaryMessageReachesThePoolOfItsSender)
{
    Upload(AuxPool(), kPointer);
    ASSERT_EQ(Ask(kEndOfPool), kAccepted);
    const std::uint16_t pool = handle;
    Locked([&](VT& vt) {
        vt.GetObjectPool(pool)->SetTimedOut(true);
        return 0;
    });
    const std::size_t before = ws->Acknowledgements().size();
    // Byte 1 names no node of the table, nor the sender.
    const std::uint8_t other = static_cast<std::uint8_t>(pool + 7);
    ASSERT_EQ(ws->Send({0x25, other, 0x0C, 0x01, 0x00, 0xFF, 0xFF, 0xFF}), 0u);
    std::vector<Bytes> refusals;
    EXPECT_TRUE(testsupport::WaitFor([&] { return (refusals = ws->Acknowledgements()).size() > before; }));
    ASSERT_GT(refusals.size(), before);
    refusals.erase(refusals.begin(), refusals.begin() + static_cast<std::ptrdiff_t>(before));
    EXPECT_EQ(refusals.front()[0], 0x01) << "a negative acknowledgement";
}

// The implement, its pool accepted and its Preferred Assignment answered,
// ready as an input unit of its own.
class ReadyUnitTest : public VTServerFixture {
protected:
    // The pool's handle; 0 when a step failed.
    std::uint16_t StartReadyUnit()
    {
        Upload(AuxPool(), kPointer);
        if (Ask(kEndOfPool) != kAccepted)
            return 0;
        const std::uint16_t pool = handle;
        // As the terminal's start does; the sending task starts with it.
        Locked([](VT& vt) {
            vt.GetAuxControls().Activate(15);
            return 0;
        });
        EXPECT_EQ(Ask({0x22, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
                  (Bytes{0x22, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
        // Ready, as its maintenance says.
        if (ws->Send({0x23, 0x34, 0x12, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}) != 0u)
            return 0;
        const bool ready = testsupport::WaitFor(
            [&] { return Locked([&](VT& vt) { return vt.GetHandConnection().GetAuxInputUnitStatus(pool) == 1; }); });
        return ready ? pool : 0;
    }
    // The auxiliary screen's own pool, as the terminal loads it.
    bool LoadScreenPool()
    {
        const std::string before = FSGetDataRoot();
        testsupport::TempDir root{"auxscreenpool"};
        FSSetDataRoot(root.Str());
        const bool installed = FSInstallGeneratedContent(NRV_GENERATED_CONTENT_DIR);
        const int loaded = Locked([](VT& vt) { return vt.LoadInternalPools(); });
        FSSetDataRoot(before);
        return installed && loaded == 1;
    }
};

// The implement's own input on its own function: the terminal answers its
// Preferred Assignment, enables the input's status messages and sends the
// assignment with the unit's NAME, on the bus, from its sending task.
TEST_F(ReadyUnitTest, TheRunningTerminalAnswersAndSendsOnTheBus)
{
    const std::uint16_t pool = StartReadyUnit();
    ASSERT_NE(pool, 0u);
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

// The running terminal and a working set that is implement and input unit
// at once, the implement's side first: its Preferred Assignment comes while
// the unit's maintenance still says initialising and is answered without
// error; enabled, the tick after the maintenance says ready enables the
// input's status and sends the assignment, with no touch.
TEST_F(AuxControlsTest, APreferredAssignmentWaitsForItsUnitsMaintenanceToSayReady)
{
    Upload(AuxPool(), kPointer);
    ASSERT_EQ(Ask(kEndOfPool), kAccepted);
    const std::uint16_t pool = handle;
    Locked([](VT& vt) {
        vt.GetAuxControls().Activate(15);
        vt.GetAuxControls().ApplyStatusChoice(VTAuxControls::kEnabled);
        return 0;
    });
    const auto unitStatus = [&] {
        return Locked([&](VT& vt) { return vt.GetHandConnection().GetAuxInputUnitStatus(pool); });
    };
    ASSERT_EQ(ws->Send({0x23, 0x34, 0x12, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}), 0u);
    ASSERT_TRUE(testsupport::WaitFor([&] { return unitStatus() == 0; }));

    ISO_NAME name{};
    ASSERT_EQ(ISOGetNodeNAME(static_cast<std::uint8_t>(pool), &name), 0u);
    const std::uint64_t value = ISONameToU64(name);
    Bytes nameBytes;
    for (int i = 0; i < 8; ++i)
        nameBytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    Bytes preferred = {0x22, 1};
    preferred.insert(preferred.end(), nameBytes.begin(), nameBytes.end());
    preferred.insert(preferred.end(), {0x34, 0x12, 1, kFunction & 0xFF, kFunction >> 8, kInput & 0xFF, kInput >> 8});
    EXPECT_EQ(Ask(preferred), (Bytes{0x22, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));

    ASSERT_EQ(ws->Send({0x23, 0x34, 0x12, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}), 0u);
    ASSERT_TRUE(testsupport::WaitFor([&] { return unitStatus() == 1; }));
    // The terminal's 200 ms tick, as it looks at its input units.
    Locked([](VT& vt) { return vt.GetAuxControls().HasAuxInputDeviceTimedOut(); });
    Bytes enable;
    ASSERT_TRUE(ws->WaitForResponse(0x25, &enable));
    EXPECT_EQ(enable, (Bytes{0x25, kInput & 0xFF, kInput >> 8, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}));
    ASSERT_EQ(ws->Send({0x25, kInput & 0xFF, kInput >> 8, 0x01, 0x00, 0xFF, 0xFF, 0xFF}), 0u);
    Bytes assignment;
    ASSERT_TRUE(ws->WaitForResponse(0x24, &assignment));
    Bytes expected = {0x24};
    expected.insert(expected.end(), nameBytes.begin(), nameBytes.end());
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

// The screen's own pool as the terminal loads it: the unit list of the
// function type starts with its empty item (item 0, no input) and lists the
// ready unit's working set after it; the input list is offered inside the
// object a row's input pointer shows while it is; each row's conflict marker
// carries that row's group number, so the number shows only with the marker.
TEST_F(ReadyUnitTest, TheScreensUnitListsStartWithNoInputAndTheMarkersCarryTheirRowsNumber)
{
    ASSERT_TRUE(LoadScreenPool());
    const std::uint16_t pool = StartReadyUnit();
    ASSERT_NE(pool, 0u);
    Locked([&](VT& vt) {
        vt.GetAuxControls().RebuildView();
        return 0;
    });
    // The item's target goes through the pool's own command path, on the
    // terminal's second stage under the auxiliary controls' lock: the pool's
    // objects are read under it too.
    const auto unitItem = [&](VT& vt) -> const VTPointer* {
        const auto* list = dynamic_cast<const VTInputList*>(vt.GetAuxControls().GetInputList(1291));
        return list != nullptr && list->GetItemCount() > 1 ? dynamic_cast<const VTPointer*>(list->GetItemObject(1))
                                                           : nullptr;
    };
    EXPECT_TRUE(testsupport::WaitFor([&] {
        return Locked([&](VT& vt) {
            return vt.GetAuxControls().WithTable([&](VTAuxControlTable&) {
                const VTPointer* unit = unitItem(vt);
                return unit != nullptr && unit->GetValuePoolId() == pool &&
                       unit->GetValue() == vt.GetObjectPool(pool)->GetWorkingSetObjectId();
            });
        });
    }));
    Locked([&](VT& vt) {
        VTAuxControls& aux = vt.GetAuxControls();
        return aux.WithTable([&](VTAuxControlTable&) {
            const auto* list = dynamic_cast<const VTInputList*>(aux.GetInputList(1291));
            EXPECT_NE(list, nullptr);
            if (list == nullptr)
                return 0;
            EXPECT_EQ(list->GetItemCount(), 2u);
            EXPECT_EQ(list->GetItems().front(), 1059);
            const auto* empty = dynamic_cast<const VTParent*>(aux.FindObject(1059));
            EXPECT_TRUE(empty != nullptr && empty->GetChildren().empty());

            const auto* offered = dynamic_cast<const VTParent*>(aux.FindObject(1020));
            EXPECT_TRUE(offered != nullptr && offered->GetChildren().size() == 1 &&
                        offered->GetChildren().front().objectId == 1122);
            for (std::uint16_t r = 0; r < 5; ++r) {
                SCOPED_TRACE(r);
                std::vector<std::uint16_t> variables;
                if (const auto* marker =
                        dynamic_cast<const VTParent*>(aux.FindObject(static_cast<std::uint16_t>(1243 + r))))
                    for (const VTObjectRef& child : marker->GetChildren())
                        if (const auto* number = dynamic_cast<const VTNumberField*>(aux.FindObject(child.objectId)))
                            variables.push_back(number->GetVariableReference());
                EXPECT_EQ(variables, std::vector<std::uint16_t>{static_cast<std::uint16_t>(1253 + r)});
                const auto* row = dynamic_cast<const VTParent*>(aux.FindObject(static_cast<std::uint16_t>(2000 + r)));
                EXPECT_NE(row, nullptr);
                for (const VTObjectRef& child : row != nullptr ? row->GetChildren() : std::vector<VTObjectRef>{}) {
                    EXPECT_EQ(dynamic_cast<const VTNumberField*>(aux.FindObject(child.objectId)), nullptr)
                        << "a number outside the marker shows on every row";
                }
            }
            return 0;
        });
    });
}

// Once an exchange ends the sending task draws the rows again (the sender's
// list refresh shows each row afresh) holding none of the terminal's locks,
// while a render pass follows the rows' pointers under the message lock: the
// row's function pointer, pointed into the implement's pool again and again,
// reaches the implement's function throughout.
TEST_F(ReadyUnitTest, TheRowsTheSendingTaskRedrawsAreFollowedByTheRenderMeanwhile)
{
    constexpr std::uint16_t kFunctionPointerOfFirstRow = 2030;
    // Their commands wait for the pass to end: fewer than the stages' queues
    // hold.
    constexpr int kRedraws = 4;
    ASSERT_TRUE(LoadScreenPool());
    const std::uint16_t pool = StartReadyUnit();
    ASSERT_NE(pool, 0u);
    VT& vt = TheVT();
    const VTObject* function = nullptr;
    const VTPointer* row = nullptr;
    {
        VTHold messages(vt.MessageLock());
        VTHold resources(vt.ResourceLock());
        vt.GetAuxControls().RebuildView();
        function = vt.GetObject(pool, kFunction);
        row = dynamic_cast<const VTPointer*>(vt.GetAuxControls().FindObject(kFunctionPointerOfFirstRow));
    }
    ASSERT_NE(function, nullptr);
    ASSERT_NE(row, nullptr);
    const auto followed = [&] {
        VTHold messages(vt.MessageLock());
        return row->GetTarget();
    };
    ASSERT_TRUE(testsupport::WaitFor([&] { return followed() == function; }));

    int reads = 0;
    int elsewhere = 0;
    {
        VTHold pass(vt.MessageLock());
        // Nothing orders the task's writes before the pass's reads, as
        // nothing does in the program.
        std::atomic<bool> redrawn{false};
        std::thread task([&] {
            for (int i = 0; i < kRedraws; ++i)
                vt.GetAuxControls().UpdateMappingScreen();
            redrawn.store(true, std::memory_order_relaxed);
        });
        while (!redrawn.load(std::memory_order_relaxed) || reads == 0) {
            elsewhere += row->GetTarget() != function ? 1 : 0;
            ++reads;
        }
        task.join();
    }
    EXPECT_EQ(elsewhere, 0) << "of " << reads << " reads";
    EXPECT_TRUE(testsupport::WaitFor([&] { return followed() == function; }));
}

// The unit refuses the input's status enable: the sending task takes the
// assignment back, holding none of the terminal's locks, while a render pass
// reads the regions' indicator, the implement's designators and the screen's
// scroll bar under the message lock. What the task changes outside its own
// screen's commands waits for the terminal's command path; once the pass is
// over the popup shows and the indicator and designators are as before.
TEST_F(ReadyUnitTest, ARollbackOnTheSendingTaskLeavesTheScreenToTheCommandPathMeanwhile)
{
    constexpr std::uint16_t kRefusedPopup = 1221;
    ASSERT_TRUE(LoadScreenPool());
    const std::uint16_t pool = StartReadyUnit();
    ASSERT_NE(pool, 0u);
    VT& vt = TheVT();
    VTAuxControls& aux = vt.GetAuxControls();
    const VTAuxDesignatorPointer* designator = nullptr;
    const VTDisplayable* thumb = nullptr;
    const VTContainer* bar = nullptr;
    {
        VTHold messages(vt.MessageLock());
        VTHold resources(vt.ResourceLock());
        aux.RebuildView();
        aux.WithTable(
            [&](VTAuxControlTable& table) { return table.QueueInput(Key(pool, kFunction), Key(pool, kInput)); });
        aux.ApplyStatusChoice(VTAuxControls::kEnabled);
        designator = dynamic_cast<const VTAuxDesignatorPointer*>(vt.GetObject(pool, kPointer));
        thumb = aux.GetDisplayableObject(kx3::auxcontrols::ScrollThumb);
        bar = dynamic_cast<const VTContainer*>(aux.FindObject(kx3::auxcontrols::ScrollBar));
    }
    ASSERT_NE(designator, nullptr);
    ASSERT_NE(thumb, nullptr);
    ASSERT_NE(bar, nullptr);
    Bytes enable;
    ASSERT_TRUE(ws->WaitForResponse(0x25, &enable));
    VTSmallMessage refusal;
    const Bytes refused = {0x25, kInput & 0xFF, kInput >> 8, 0x01, 0x01, 0xFF, 0xFF, 0xFF};
    ASSERT_TRUE(refusal.SetMessageLength(static_cast<std::uint32_t>(refused.size())));
    std::memcpy(refusal.GetBuffer(), refused.data(), refused.size());
    refusal.SetSource(pool);

    int reads = 0;
    std::uint32_t seen = 0;
    {
        VTHold pass(vt.MessageLock());
        // Handed over as the second stage does, under the message lock.
        aux.HandleMessage(refusal);
        while (aux.IsSenderBusy() || reads == 0) {
            seen += vt.GetProprietaryRegions().GetStatusIconValue();
            seen += static_cast<std::uint32_t>(designator->GetItemRefs().size());
            seen += thumb->GetHeight() + (bar->IsHidden() ? 1u : 0u);
            ++reads;
        }
    }
    EXPECT_GT(seen, 0u);
    // Read as the render reads them.
    const auto shown = [&](auto read) {
        VTHold messages(vt.MessageLock());
        VTHold resources(vt.ResourceLock());
        return read();
    };
    EXPECT_TRUE(testsupport::WaitFor([&] {
        return shown([&] {
            const VTObjectPool* own = vt.GetObjectPool(VT_POOL_AUX_CONTROLS);
            const auto* workingSet = own != nullptr ? dynamic_cast<const VTWorkingSet*>(own->GetWorkingSet()) : nullptr;
            return workingSet != nullptr && workingSet->GetActiveMaskId() == kRefusedPopup;
        });
    }));
    shown([&] {
        EXPECT_EQ(vt.GetProprietaryRegions().GetStatusIconValue(), VTAuxControls::kActiveIcon);
        EXPECT_EQ(designator->GetItemRefs(), std::vector<VTPoolObjRef>{VTPoolObjRef(pool, kFunction)});
        return aux.WithTable([&](VTAuxControlTable& table) {
            const VTAuxControlAssignment* assignment = table.GetAssignment(Key(pool, kFunction));
            EXPECT_EQ(assignment->GetAssignedInputKey(), 0u);
            EXPECT_EQ(assignment->GetQueuedInputKey(), 0u);
            return 0;
        });
    });
}

} // namespace
