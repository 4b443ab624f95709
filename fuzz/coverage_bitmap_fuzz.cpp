// A field's coverage file of any content, loaded into the bitmap. A file
// that is refused leaves nothing in use; one that loads must save and load
// again, and the second save must write the same bytes.
#include "BDC/BDC_ERID.hpp"
#include "BoomSectionControl/BSCBitMap.hpp"
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FuzzSupport.hpp"
#include "OSWrapper/MsgQ.hpp"

#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const BDC_ERID field = BDC_ERID::FromWords(0x0F1E2D3C, 0x4B5A6978, 0x8796A5B4, 0xC3D2E1F0);
    static BSCBitMap* bitmap = [] {
        fuzzsupport::Prepare();
        FSSetDataRoot(fuzzsupport::DataRoot());
        OSWrapperInit();
        FSCreateDirectoryTree(FSGetPath(FS_MEDIUM_APPS_FLASH, FS_PATH_PERSISTENT, "BoomSectionControl", nullptr).c_str(),
                              false);
        return new BSCBitMap();
    }();

    const std::string path = FSHostPath(BSCBitMap::GetFilePath(field));
    fuzzsupport::WriteFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
    if (bitmap->LoadBitMapFromFile(field) != SC_SUCCESS) {
        if (!bitmap->IsEmpty())
            fuzzsupport::Fail("a refused file left coverage in use");
        return 0;
    }
    bitmap->SaveBitMap(field, nullptr, nullptr, 45.0);
    const std::string stored = fuzzsupport::ReadFile(path);
    if (bitmap->LoadBitMapFromFile(field) != SC_SUCCESS)
        fuzzsupport::Fail("a saved file does not load again");
    bitmap->SaveBitMap(field, nullptr, nullptr, 45.0);
    if (fuzzsupport::ReadFile(path) != stored)
        fuzzsupport::Fail("a loaded file saves differently");
    return 0;
}
