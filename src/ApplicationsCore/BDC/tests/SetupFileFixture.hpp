#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "BDC/BDC_Globals.hpp"
#include "BDC/BDC_Histories.hpp"
#include "BDC/BDC_InclusionList.hpp"
#include "BDC/BDC_SetupFileWriter.hpp"
#include "BDC/BDC_XMLLoader.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "QBXMLUtilities/QBXMLWriter.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "RootFixture.hpp"
#include "TestSupport/HistoryText.hpp"

// Writing the setup root to files and loading files into it, as the flash
// writer and the setup task do.

namespace setupfile {

inline const BDC_ERID kNode = BDC_ERID::FromWords(0x11111111, 0x22222222, 0x33333333, 0x44444444);
inline const BDC_ERID kSession = BDC_ERID::FromWords(0x55555555, 0x66666666, 0x77777777, 0x88888888);

struct LoadFlag {
    LoadFlag() { SetupLoadInProgress = true; }
    ~LoadFlag() { SetupLoadInProgress = false; }
};

// A document as the writer frames it, with the given content of "Setup".
inline std::string Document(const std::string& setup, const std::string& schemaMajor = "3")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<SetupFile language=\"en-US\" xmlns=\"urn:schemas-quenby-com:NRV:Setup\" "
           "xmlns:bt=\"urn:schemas-quenby-com:BasicTypes\"><SourceApp major=\"2\" />"
           "<Setup><FileSchemaVersion nonProductionCode=\"0\"><bt:FileSchemaContentVersion major=\"" +
           schemaMajor +
           "\" minor=\"19\" /><bt:UnitOfMeasureVersion major=\"1\" minor=\"0\" />"
           "<bt:RepresentationSystemVersion major=\"4\" minor=\"131\" /></FileSchemaVersion>" +
           setup + "</Setup></SetupFile>";
}

// Values of the shipped catalogue, failing the test when it lacks them.
inline DefinedTypeValue Member(std::uint32_t representation, std::uint32_t member)
{
    DefinedTypeValue value;
    EXPECT_EQ(value.SetValue(representation, member), 0u) << representation << "/" << member;
    return value;
}

inline VariableNumber Number(std::uint32_t representation, const char* unit, double value)
{
    VariableNumber number;
    EXPECT_EQ(number.SetValueWithUnitIds(representation, unit, value, unit), 0u) << representation << " " << unit;
    return number;
}

// The entity of the ERID as a T, or null.
template <class T>
T* Find(BDC_SetupRoot* root, const BDC_ERID& erid)
{
    return dynamic_cast<T*>(root->FindEntity(erid));
}

// An area in acres, a unit and representation every build knows.
inline VariableNumber AcresValue(double value) { return Number(11, "ac", value); }

inline double InAcres(const VariableNumber& number)
{
    double acres = 0;
    number.GetValueInUnit(&acres, "ac");
    return acres;
}

// How often a piece of text stands in a text.
inline std::size_t CountOf(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// One document of a loader table: what it shows, the content of "Setup" (or
// of a container the table names), the status and the text logged.
struct LoadCase {
    const char* what;
    std::string setup;
    std::uint32_t status;
    const char* logged;
};

class SetupFileFixture : public RootFixture {
protected:
    void SetUp() override
    {
        RootFixture::SetUp();
        BDC_SetupTaskHistory().Clear();
    }

    std::string PathOf(const char* name) const { return (m_dir.Path() / name).string(); }

    std::int32_t Write(const char* name, std::int32_t group = 0)
    {
        return BDC_WriteSetupDocument(PathOf(name).c_str(), m_root, kNode, kSession, group);
    }

    // Loads a file as the setup task does: root cleared, load flag set.
    // Without clearing, what the root holds already stays beside the file's.
    std::uint32_t LoadFile(const std::string& path, bool clearFirst = true)
    {
        if (clearFirst)
            m_root->Initialize();
        std::FILE* file = std::fopen(path.c_str(), "rb");
        EXPECT_NE(file, nullptr);
        {
            LoadFlag loading;
            BDC_XMLLoader loader;
            loader.Initialize(file);
            m_encoding = loader.GetFileEncodingGroup();
        }
        std::fclose(file);
        return m_root->GetLoadStatus();
    }

    std::uint32_t LoadText(const std::string& text, bool clearFirst = true)
    {
        testsupport::WriteFileBytes(PathOf("in.fds"), text);
        return LoadFile(PathOf("in.fds"), clearFirst);
    }

    // What the root writes of the listed entities, with the prefix, below an
    // element "R".
    std::string WritePartial(const BDC_InclusionList& list)
    {
        const std::string path = PathOf("partial.xml");
        QBXMLWriter writer;
        EXPECT_EQ(writer.BeginDoc(path.c_str()), 0);
        QBXMLWRTRElement top;
        writer.CreateRootElement("R", &top);
        m_root->SerializeToXML(&top, &list, true);
        top.Close();
        writer.EndDoc();
        return testsupport::ReadFileBytes(path);
    }

    std::string Log() { return testsupport::HistoryText(BDC_SetupTaskHistory()); }

    // Loads a document with a fresh history: the status it must end with, and
    // the text it must log (with none, it must log no abandoned load).
    void ExpectLoad(const char* what, const std::string& document, std::uint32_t status, const char* logged)
    {
        BDC_SetupTaskHistory().Clear();
        EXPECT_EQ(LoadText(document), status) << what << "\n" << Log();
        if (logged != nullptr && *logged != '\0')
            EXPECT_NE(Log().find(logged), std::string::npos) << what << "\n" << Log();
        else
            EXPECT_EQ(Log().find("not loaded"), std::string::npos) << what << "\n" << Log();
    }

    // Write, check with xmllint, load, write again: the bytes of the first
    // write, which the second must repeat.
    std::string RoundTrip()
    {
        EXPECT_EQ(Write("first.fds"), 0);
        const std::string first = testsupport::ReadFileBytes(PathOf("first.fds"));
        EXPECT_EQ(std::system(("xmllint --noout '" + PathOf("first.fds") + "'").c_str()), 0) << first;
        EXPECT_EQ(LoadFile(PathOf("first.fds")), 32u) << Log();
        EXPECT_EQ(Write("second.fds"), 0);
        EXPECT_EQ(testsupport::ReadFileBytes(PathOf("second.fds")), first);
        return first;
    }


    std::int32_t m_encoding = -1;
};

}  // namespace setupfile
