#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FileSystem/FSPaths.hpp"
#include "VTKeyboard/VTKeyboardKX3.hpp"
#include "VTKeyboard/VTNumberPad.hpp"
#include "VTObjects/VTFields.hpp"
#include "VTKeyboardTestSupport.hpp"
#include "VTObjects/VTObjectTypes.hpp"

using namespace vtobjects_test;
using namespace vtkeyboard_test;

namespace {

struct Role {
    std::uint16_t id;
    std::uint8_t type;
};

using PoolFilesTest = InternalPoolTest;

// Every object the code relies on, with its kind.
const std::vector<Role> kNumberPadRoles = {
    {1003, VT_TYPE_OUTPUT_STRING}, {3596, VT_TYPE_CONTAINER}, {1016, VT_TYPE_CONTAINER},
    {1019, VT_TYPE_OUTPUT_NUMBER}, {1020, VT_TYPE_OUTPUT_NUMBER}, {1023, VT_TYPE_BUTTON},
    {21066, VT_TYPE_STRING_VARIABLE}, {3605, VT_TYPE_BUTTON}, {3608, VT_TYPE_BUTTON},
    {3611, VT_TYPE_BUTTON}, {3614, VT_TYPE_BUTTON}, {3617, VT_TYPE_BUTTON},
    {3620, VT_TYPE_BUTTON}, {3623, VT_TYPE_BUTTON}, {3626, VT_TYPE_BUTTON},
    {3629, VT_TYPE_BUTTON}, {3632, VT_TYPE_BUTTON}, {3635, VT_TYPE_BUTTON},
    {3638, VT_TYPE_BUTTON}, {3641, VT_TYPE_BUTTON}, {3644, VT_TYPE_BUTTON},
    {3656, VT_TYPE_BUTTON}, {5703, VT_TYPE_BUTTON}, {1011, VT_TYPE_BUTTON},
    {1012, VT_TYPE_BUTTON},
};

std::vector<Role> KeyboardRoles()
{
    std::vector<Role> roles = {
        {1308, VT_TYPE_KEY}, {1309, VT_TYPE_KEY}, {1314, VT_TYPE_KEY}, {1318, VT_TYPE_KEY},
        {1313, VT_TYPE_KEY}, {1481, VT_TYPE_KEY}, {1475, VT_TYPE_KEY}, {1472, VT_TYPE_KEY},
        {1479, VT_TYPE_KEY}, {1311, VT_TYPE_KEY}, {1480, VT_TYPE_OUTPUT_STRING}, {1102, VT_TYPE_FONT_ATTRIBUTES},
        {1087, VT_TYPE_FONT_ATTRIBUTES}, {1350, VT_TYPE_DATA_MASK}, {1334, VT_TYPE_DATA_MASK},
        {1463, VT_TYPE_OUTPUT_STRING}, {1464, VT_TYPE_CONTAINER}, {1465, VT_TYPE_OUTPUT_STRING},
        {1094, VT_TYPE_CONTAINER}, {1095, VT_TYPE_OUTPUT_STRING}, {1469, VT_TYPE_BUTTON},
        {1426, VT_TYPE_BUTTON}, {1049, VT_TYPE_BUTTON}, {1037, VT_TYPE_BUTTON},
    };
    VTKeyboardKX3PageStd wide;
    VTKeyboardKX3PageOrvel narrow;
    wide.Build();
    narrow.Build();
    for (const VTKeyboardKX3Page* page : {static_cast<const VTKeyboardKX3Page*>(&wide),
                                          static_cast<const VTKeyboardKX3Page*>(&narrow)}) {
        for (std::int32_t key = 0; key < page->GetKeyCount(); ++key) {
            roles.push_back({page->GetKeyButton(key), VT_TYPE_BUTTON});
            roles.push_back({page->GetKeyLabel(key), VT_TYPE_OUTPUT_STRING});
        }
    }
    return roles;
}

void ExpectRoles(const VTObjectPool& pool, const std::vector<Role>& roles)
{
    for (const Role& role : roles) {
        const VTObject* object = pool.FindObject(role.id);
        ASSERT_NE(object, nullptr) << role.id;
        EXPECT_EQ(object->GetType(), role.type) << role.id;
    }
}

bool HoldsText(const VTObjectPool& pool, const std::string& text)
{
    VTHash::Iterator it;
    for (VTObject* object = pool.GetObjects().GetFirst(it); object != nullptr; object = pool.GetObjects().GetNext(it))
        if (auto* field = dynamic_cast<VTTextField*>(object))
            if (field->GetText().compare(0, text.size(), text) == 0)
                return true;
    return false;
}

// What End of Object Pool finds in a pool file's objects.
std::uint32_t EndOfPoolFindings(const char* folder, const char* file, std::uint16_t poolId)
{
    VTObjectPool pool(poolId);
    EXPECT_EQ(pool.LoadPoolFile(FSGetPath(1, 0, folder, file).c_str()), 0u);
    const std::uint32_t result = pool.RunEndOfPoolChecks();
    EXPECT_EQ(pool.GetErrorCount(), 0u) << pool.FormatErrors();
    return result;
}

TEST_F(PoolFilesTest, TheNumberPadLoadsWithEveryObjectItNeeds)
{
    VTNumberPad pad;
    ASSERT_TRUE(pad.LoadPool());
    ExpectRoles(pad, kNumberPadRoles);
    EXPECT_FALSE(pad.IsInTransfer());
    EXPECT_EQ(EndOfPoolFindings("PlatformVT\\NumberPad", "NumberPad.iop", VT_POOL_NUMBER_PAD), 0u);
    // Each language's file brings its texts.
    for (auto [code, cancel] : {std::pair{"de", "Abbrechen"}, std::pair{"en", "Cancel"}}) {
        EXPECT_EQ(pad.LoadLanguageFile(code), 0u) << code;
        EXPECT_TRUE(HoldsText(pad, cancel)) << code;
    }
}

TEST_F(PoolFilesTest, TheKeyboardLoadsWithEveryObjectItNeeds)
{
    VTKeyboardKX3 keyboard;
    ASSERT_TRUE(keyboard.LoadKeyboard());
    ExpectRoles(keyboard, KeyboardRoles());
    EXPECT_FALSE(keyboard.IsInTransfer());
    for (std::uint16_t mask : {1334, 1350}) {
        auto* page = dynamic_cast<VTDisplayable*>(keyboard.GetMaskObject(mask));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetWidth(), 640) << mask;
    }
    EXPECT_EQ(EndOfPoolFindings("PlatformVT\\KX3KeyBoard", "KX3KeyBoard.iop", VT_POOL_KEYBOARD), 0u);
    for (auto [code, cancel] : {std::pair{"de", "Abbrechen"}, std::pair{"en", "Cancel"}}) {
        EXPECT_EQ(keyboard.LoadLanguageFile(code), 0u) << code;
        EXPECT_TRUE(HoldsText(keyboard, cancel)) << code;
    }
}

TEST_F(PoolFilesTest, AMissingPoolFileFailsTheLoad)
{
    std::filesystem::remove_all(root.Path() / "NAND Flash" / "sys" / "V_2.13.1023" / "PlatformVT");
    VTNumberPad pad;
    EXPECT_FALSE(pad.LoadPool());
    EXPECT_FALSE(pad.IsInTransfer());
    VTKeyboardKX3 keyboard;
    EXPECT_FALSE(keyboard.LoadKeyboard());
    EXPECT_FALSE(keyboard.IsInTransfer());
}

} // namespace
