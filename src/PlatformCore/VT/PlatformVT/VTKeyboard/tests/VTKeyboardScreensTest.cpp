#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FileSystem/SettingsFile.hpp"
#include "VTGAL/VTGALWin32.hpp"
#include "VTGALTestSupport.hpp"
#include "VTKeyboard/VTKeyboardKX3.hpp"
#include "VTKeyboard/VTNumberPad.hpp"
#include "VTKeyboardTestSupport.hpp"
#include "VTObjects/VTInputNumber.hpp"
#include "VTObjects/VTInputString.hpp"
#include "VTObjects/VTWorkingSet.hpp"
#include "VTObjectsPaint.hpp"
#include "VTPoolWriter/VTPoolWriter.hpp"

using namespace vtobjects_test;
using namespace vtkeyboard_test;
namespace pw = vtpoolwriter;

namespace {

constexpr std::uint16_t kBusPool = 40;
constexpr std::uint16_t kMask = 1000;
constexpr std::uint16_t kNumber = 9;
constexpr std::uint16_t kString = 8;
constexpr std::uint16_t kFont = 23;

// An implement's mask with a text and a number, as the pad and the keyboard
// open over it.
class KeyboardScreensTest : public InternalPoolTest {
protected:
    void SetUp() override
    {
        InternalPoolTest::SetUp();
        services.pools[kBusPool] = &pool;
        ASSERT_EQ(Load(pool, {pw::WorkingSet(1).Background(1).ActiveMask(kMask),
                              pw::FontAttributes(kFont).Colour(0).Size(5),
                              pw::DataMask(kMask).Background(7).Children({{kString, 20, 40}, {kNumber, 20, 120}}),
                              pw::InputString(kString).Size(300, 40).Background(1).Font(kFont).Text("Field 7 "),
                              pw::InputNumber(kNumber).Size(200, 40).Background(1).Font(kFont).Limits(0, 1000)
                                  .Scale(0.1f).Decimals(1).Value(125)}),
                  0u);
    }

    VTObjectPool pool{kBusPool};
};

TEST_F(KeyboardScreensTest, TheNumberPadOverAnImplementsMask)
{
    VTNumberPad pad;
    ASSERT_TRUE(pad.LoadPool());
    services.pools[VT_POOL_NUMBER_PAD] = &pad;
    auto* number = dynamic_cast<VTInputNumber*>(pool.GetInputNumber(kNumber));
    ASSERT_NE(number, nullptr);
    pad.OpenPad(*number);
    pad.SetFocusObjectId(VTNumberPad::kDigitButtons[7]);
    pad.OnEnterRelease();

    VTGALWin32 screen = vtgaltest::Surface(800, 480);
    VTScreenItemList below;
    pool.GetDisplayableObject(kMask)->Render(VTRect(0, 0, 480, 480), below, 0, 0, true);
    PaintItems(screen, below, pool);
    // The screen under the pad is dimmed.
    screen.AlphaBlendRect(0, 0, 0, 800, 480);
    auto* workingSet = dynamic_cast<VTWorkingSet*>(pad.GetWorkingSet());
    ASSERT_NE(workingSet, nullptr);
    VTScreenItemList items;
    const VTRect area(248, 35, VTNumberPad::kWidth, VTNumberPad::kHeight);
    pad.GetDisplayableObject(workingSet->GetActiveMaskId())->Render(area, items, area.GetX(), area.GetY(), true);
    PaintItems(screen, items, pad);
    vtgaltest::ExpectMatchesGolden(screen, "number_pad.png");
    pad.ClosePad();
}

TEST_F(KeyboardScreensTest, TheTypewriterPageWithItsSoftKeysBeside)
{
    {
        ScopedSettingsFile file(
            SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "PlatformVT", "VTData.sdm", 1, 0));
        const std::uint32_t layout = 1;
        ASSERT_NE(SDSetValue(file.Get(), "VTKeyboard", "KeyboardLayout", SD_TYPE_UNSIGNED, &layout, sizeof layout), 0u);
    }
    VTKeyboardKX3 keyboard;
    ASSERT_TRUE(keyboard.LoadKeyboard());
    services.pools[VT_POOL_KEYBOARD] = &keyboard;
    keyboard.OpenKeyboard(kBusPool, kString);
    ASSERT_EQ(keyboard.GetCurrentMask(), 1350);

    VTGALWin32 screen = vtgaltest::Surface(800, 480);
    VTScreenItemList items;
    keyboard.Render(VTRect(0, 0, 800, 480), items, 0, 0, true);
    // The soft keys lie in their column at x 640.
    bool softKeys = false;
    for (std::uint32_t i = 0; i < items.GetCount(); ++i)
        if (items.GetItem(i)->GetPoolObjRef().GetObjectId() == VTKeyboardKX3::kAcceptKey) {
            softKeys = true;
            EXPECT_GE(items.GetItem(i)->GetX(), 640);
            EXPECT_LT(items.GetItem(i)->GetY(), 400);
        }
    EXPECT_TRUE(softKeys);
    PaintItems(screen, items, keyboard);
    vtgaltest::ExpectMatchesGolden(screen, "keyboard_47_keys.png");
    keyboard.HideKeyboard();
}

} // namespace
