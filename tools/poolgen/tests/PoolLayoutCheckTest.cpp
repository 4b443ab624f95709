#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PoolCompiler.hpp"
#include "PoolLayoutCheck.hpp"
#include "PoolSourceReader.hpp"
#include "PoolTextReader.hpp"
#include "TestSupport/TempDir.hpp"

namespace {

// A pool whose data mask, on line 6, takes each case's children from line 7 on.
const std::string kSource = R"(<?xml version="1.0" encoding="UTF-8"?>
<ObjectPool file="Test.iop" folder="TestApp" namespace="test::pool" ids="100-199" reserved="300-399"
            inputStringLimit="36" readBackLimit="35"%POOL%>
  <FontAttributes name="Font" id="20" colour="black" size="2"/>
  <WorkingSet name="Set" id="0" activeMask="Mask"><Child ref="Title" x="0" y="0"/></WorkingSet>
  <DataMask name="Mask" id="10" background="white">
%CHILDREN%
  </DataMask>
  <OutputString name="Title" font="Font" width="100" height="20" value="Title"/>
  <Button name="Wide" width="56" height="40" background="silver" border="black" keyCode="1"/>
  <ObjectPointer name="Pointer" value="Title"/>
  <PictureGraphic name="Picture" format="1">
    <Row>0000</Row>
    <Row>0000</Row>
  </PictureGraphic>
  <PictureGraphic name="Scaled" format="1" width="400">
    <Row>0000</Row>
    <Row>0000</Row>
  </PictureGraphic>
</ObjectPool>
)";

const std::string kEnglish = R"(<?xml version="1.0" encoding="UTF-8"?>
<Texts>
  <Text key="Title">Title</Text>
</Texts>
)";

class PoolLayoutCheck : public ::testing::Test {
protected:
    // The errors of the check, and whether the whole pool still compiles.
    std::vector<std::string> Check(const std::string& children, bool* compiled = nullptr, const std::string& pool = "")
    {
        std::string source = kSource;
        source.replace(source.find("%CHILDREN%"), 10, children);
        source.replace(source.find("%POOL%"), 6, pool);
        const std::string path = (dir.Path() / "Pool.xml").string();
        const std::string textPath = (dir.Path() / "Text.en.xml").string();
        testsupport::WriteFileBytes(path, source);
        testsupport::WriteFileBytes(textPath, kEnglish);
        poolgen::Diagnostics diagnostics;
        poolgen::PoolDefinition definition;
        poolgen::PoolSourceReader(definition, diagnostics).ReadFile(path);
        EXPECT_FALSE(diagnostics.Failed()) << (diagnostics.Errors().empty() ? "" : diagnostics.Errors().front());
        poolgen::CheckDataMaskChildrenInside(definition, diagnostics);
        const std::vector<std::string> errors = diagnostics.Errors();
        if (compiled != nullptr) {
            poolgen::Diagnostics compileDiagnostics;
            std::vector<poolgen::LanguageTexts> texts(1);
            poolgen::PoolTextReader(texts[0], compileDiagnostics).ReadFile(textPath);
            poolgen::CompiledPool pool;
            *compiled = poolgen::PoolCompiler(definition, texts, compileDiagnostics).Compile(pool);
        }
        return errors;
    }

    testsupport::TempDir dir{"poolgen-layout"};
};

TEST_F(PoolLayoutCheck, EveryChildOfADataMaskLiesWhollyInsideIt)
{
    struct Case {
        const char* name;
        const char* child;
        const char* says;  // nullptr: accepted
        const char* pool = "";
    };
    const Case cases[] = {
        {"a button inside", R"(<Child ref="Wide" x="416" y="300"/>)", nullptr},
        {"a button touching the far corner", R"(<Child ref="Wide" x="424" y="440"/>)", nullptr},
        {"a button placed beyond the right edge", R"(<Child ref="Wide" x="576" y="124"/>)",
         "child Wide of data mask Mask at (576, 124) lies outside the 480 x 480 mask"},
        {"a button reaching past the right edge", R"(<Child ref="Wide" x="425" y="124"/>)",
         "reaches to (481, 164), beyond the 480 x 480 mask"},
        {"a button reaching past the foot", R"(<Child ref="Wide" x="0" y="441"/>)", "reaches to (56, 481)"},
        {"a text left of the mask", R"(<Child ref="Title" x="-1" y="0"/>)", "at (-1, 0) lies outside"},
        {"a picture as wide as its rows", R"(<Child ref="Picture" x="476" y="0"/>)", nullptr},
        {"a picture one pixel too far", R"(<Child ref="Picture" x="477" y="0"/>)", "reaches to (481, 2)"},
        {"a picture drawn wider than its rows", R"(<Child ref="Scaled" x="81" y="0"/>)", "reaches to (481, 200)"},
        {"a pointer is held to its origin", R"(<Child ref="Pointer" x="479" y="479"/>)", nullptr},
        {"a pointer placed outside", R"(<Child ref="Pointer" x="480" y="0"/>)", "lies outside"},
        {"a button of a pool drawn across the screen", R"(<Child ref="Wide" x="576" y="124"/>)", nullptr,
         R"( dataMaskWidth="640")"},
        {"past the screen's width", R"(<Child ref="Wide" x="585" y="124"/>)", "beyond the 640 x 480 mask",
         R"( dataMaskWidth="640")"},
        {"past the foot of a wide mask", R"(<Child ref="Wide" x="0" y="441"/>)", "reaches to (56, 481)",
         R"( dataMaskWidth="640")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool compiled = false;
        const std::vector<std::string> errors = Check(std::string("    ") + c.child, &compiled, c.pool);
        if (c.says == nullptr) {
            EXPECT_TRUE(errors.empty()) << errors.front();
            EXPECT_TRUE(compiled);
            continue;
        }
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("Pool.xml:7: error: "), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.says), std::string::npos) << errors[0];
        // The generator refuses the pool, so the build stops.
        EXPECT_FALSE(compiled);
    }
}

TEST_F(PoolLayoutCheck, EachChildOutsideIsNamedAtItsOwnLine)
{
    const std::vector<std::string> errors = Check("    <Child ref=\"Wide\" x=\"8\" y=\"8\"/>\n"
                                                  "    <Child ref=\"Wide\" x=\"576\" y=\"168\"/>\n"
                                                  "    <Child ref=\"Title\" x=\"400\" y=\"8\"/>");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("Pool.xml:8: error: child Wide"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("Pool.xml:9: error: child Title"), std::string::npos) << errors[1];
}

} // namespace
