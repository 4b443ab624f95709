#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OBDTool/OBDToolLanguage.hpp"
#include "TestSupport/OutputCapture.hpp"

namespace {

// The loader's calls and the results it gives, in turn.
struct Loads {
    std::vector<std::string> paths;
    std::vector<int> results;
    OBDToolLanguage::Loader Loader()
    {
        return [this](const std::string& path) {
            paths.push_back(path);
            const int r = results.empty() ? 0 : results.front();
            if (!results.empty())
                results.erase(results.begin());
            return r;
        };
    }
};

const std::string kPath = "/content/PlatformVI/OBDTool/OBDTool.xx.iop";

TEST(OBDToolLanguage, TheLettersAlreadyLoadedLoadNothing)
{
    OBDToolLanguage language;
    Loads loads;
    EXPECT_EQ(language.Load('e', 'n', kPath, loads.Loader()), 0);
    ASSERT_EQ(loads.paths.size(), 1u);
    EXPECT_EQ(loads.paths[0], "/content/PlatformVI/OBDTool/OBDTool.en.iop");
    EXPECT_STREQ(language.Letters(), "en");
    EXPECT_EQ(language.Load('e', 'n', kPath, loads.Loader()), 0);
    EXPECT_EQ(loads.paths.size(), 1u);
    EXPECT_EQ(language.Load('d', 'e', kPath, loads.Loader()), 0);
    EXPECT_EQ(loads.paths.back(), "/content/PlatformVI/OBDTool/OBDTool.de.iop");
}

TEST(OBDToolLanguage, AFailedTransferKeepsTheOldLettersSoTheNextRequestTriesAgain)
{
    OBDToolLanguage language;
    Loads loads;
    ASSERT_EQ(language.Load('e', 'n', kPath, loads.Loader()), 0);
    loads.results = {-2};
    EXPECT_EQ(language.Load('d', 'e', kPath, loads.Loader()), -2);
    EXPECT_STREQ(language.Letters(), "en");
    EXPECT_EQ(language.Load('d', 'e', kPath, loads.Loader()), 0);
    EXPECT_EQ(loads.paths.size(), 3u);
    EXPECT_STREQ(language.Letters(), "de");
}

TEST(OBDToolLanguage, LettersOtherThanTwoOfAToZLoadNothingNewAndLogOneLine)
{
    OBDToolLanguage language;
    Loads loads;
    ASSERT_EQ(language.Load('e', 'n', kPath, loads.Loader()), 0);
    for (const char* letters : {"e1", "..", "./", "EN", "e/"}) {
        testsupport::OutputCapture capture;
        EXPECT_EQ(language.Load(letters[0], letters[1], kPath, loads.Loader()), 0) << letters;
        EXPECT_EQ(capture.Text(), "OBD Tool: ERROR - language letters " + std::to_string(int(letters[0])) + " " +
                                      std::to_string(int(letters[1])) + " name no language pool\n");
    }
    EXPECT_EQ(loads.paths.size(), 1u);
    EXPECT_STREQ(language.Letters(), "en");
    // A path without room for the letters loads nothing.
    EXPECT_EQ(language.Load('d', 'e', "x.iop", loads.Loader()), -1);
    EXPECT_EQ(loads.paths.size(), 1u);
}

}  // namespace
