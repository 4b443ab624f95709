#include "OBDTool/OBDToolLanguage.hpp"

#include "OBDTool/OBDToolFormats.hpp"
#include "OSWrapper/DebugPrint.hpp"

int OBDToolLanguage::Load(char letter1, char letter2, std::string path, const Loader& load)
{
    if (IsLoaded(letter1, letter2))
        return 0;
    if (!OBDLanguageLettersValid(letter1, letter2)) {
        DebugPrintf("OBD Tool: ERROR - language letters %d %d name no language pool\n", int(letter1), int(letter2));
        return 0;
    }
    if (path.size() < 6)
        return -1;
    path[path.size() - 6] = letter1;
    path[path.size() - 5] = letter2;
    const int r = load(path);
    if (r == 0) {
        m_letters[0] = letter1;
        m_letters[1] = letter2;
    }
    return r;
}
