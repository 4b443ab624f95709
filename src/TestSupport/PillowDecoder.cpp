#include "TestSupport/PillowDecoder.hpp"

#include <cstdlib>

#include "TestSupport/TempDir.hpp"

namespace testsupport {

bool PillowAvailable()
{
    return std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") == 0;
}

bool DecodeWithPillow(const std::filesystem::path& bmp, const std::filesystem::path& dir, std::string* pixels,
                      std::string* palette, std::string* mode)
{
    const auto script = dir / "decode.py";
    WriteFileBytes(script,
                   "import sys\n"
                   "from PIL import Image\n"
                   "im = Image.open(sys.argv[1])\n"
                   "im.load()\n"
                   "open(sys.argv[2], 'wb').write(im.tobytes())\n"
                   "open(sys.argv[3], 'wb').write(bytes(im.getpalette()[:768]))\n"
                   "open(sys.argv[4], 'w').write(im.mode + ' ' + str(im.size[0]) + 'x' + str(im.size[1]))\n");
    const std::string command = "/usr/bin/python3 '" + script.string() + "' '" + bmp.string() + "' '" +
                                (dir / "pixels").string() + "' '" + (dir / "palette").string() + "' '" +
                                (dir / "mode").string() + "'";
    if (std::system(command.c_str()) != 0)
        return false;
    *pixels = ReadFileBytes(dir / "pixels");
    *palette = ReadFileBytes(dir / "palette");
    *mode = ReadFileBytes(dir / "mode");
    return true;
}

}  // namespace testsupport
