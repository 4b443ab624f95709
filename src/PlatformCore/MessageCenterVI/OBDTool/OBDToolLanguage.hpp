#pragma once

#include <functional>
#include <string>

// The language pool the tool has loaded, by its two letters. A request for
// the letters already loaded does nothing; letters that are not two of a to
// z keep the loaded language (one log line), so that no other file name can
// be formed from what the terminal sends; a load that fails keeps the old
// letters, so the next request tries again.
class OBDToolLanguage {
public:
    // Loads and transfers the pool file at the path: 0, or its failure code.
    using Loader = std::function<int(const std::string& path)>;

    // The path names the pool "....xx.iop": its sixth and fifth characters
    // from the end take the letters. 0 when loaded or nothing was to do,
    // else the loader's code (-1 for a path too short to hold the letters).
    int Load(char letter1, char letter2, std::string path, const Loader& load);
    bool IsLoaded(char letter1, char letter2) const { return m_letters[0] == letter1 && m_letters[1] == letter2; }
    // Both 0 until a language pool is loaded.
    const char* Letters() const { return m_letters; }

private:
    char m_letters[3] = {0, 0, 0};
};
