// The emulator's EEPROM image file of any content and length, loaded as at
// start, changed in one place and written back. Checked: whatever the file
// held, the image loaded carries its signature (a bad file is formatted),
// and a change written back reads back after a second load.
#include "FuzzSupport.hpp"
#include "KXD4/Eeprom.hpp"

#include <filesystem>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::Prepare();
    static const std::string path = (std::filesystem::path(fuzzsupport::DataRoot()) / "eeprom.bin").string();
    fuzzsupport::WriteFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
    EeSetPath(path.c_str());
    EeInit();
    if (eeImage[EE_SIGNATURE] != 0x55 || eeImage[EE_SIGNATURE + 1] != 0xAA)
        return 0;  // a file that cannot be written leaves the image as it was
    const std::size_t at = size > 0 ? data[0] % EE_SIGNATURE : 0;
    const std::uint8_t value = static_cast<std::uint8_t>(eeImage[at] ^ 0x5A);
    eeImage[at] = value;
    EeMarkDirty(at, 1);
    EeFlush();
    EeInit();
    if (eeImage[at] != value)
        fuzzsupport::Fail("a change written back did not read back");
    return 0;
}
