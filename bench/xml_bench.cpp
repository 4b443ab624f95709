// Parse throughput of our SAX parser beside libexpat on the same large task
// data document, in the same binary. Compare the MB/s figures as a ratio.
#include <cstdint>
#include <cstring>
#include <string>

#include <benchmark/benchmark.h>
#include <expat.h>

#include "NRVUtilities/Win32Allocator.hpp"
#include "QBXMLUtilities/XMLPatternReader.hpp"
#include "QBXMLUtilities/XMLSAXParse.hpp"
#include "UnitSystem/CommonFunctions.hpp"

namespace {

// About 12 MB shaped like an ISO 11783-10 TASKDATA.XML: customers, farms,
// fields with boundary polygons, tasks with time logs and data values.
const std::string& TaskData()
{
    static const std::string doc = [] {
        std::string d = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                        "<ISO11783_TaskData VersionMajor=\"4\" VersionMinor=\"2\" "
                        "ManagementSoftwareManufacturer=\"Farm &amp; Co\" ManagementSoftwareVersion=\"1.0\" "
                        "DataTransferOrigin=\"1\">\r\n";
        for (int i = 1; d.size() < 12u * 1024u * 1024u; ++i) {
            const std::string n = std::to_string(i);
            d += "  <CTR A=\"CTR" + n + "\" B=\"Customer " + n + "\" C=\"Main Street " + n + "\"/>\r\n";
            d += "  <FRM A=\"FRM" + n + "\" B=\"Farm \xC3\xA9t\xC3\xA9 " + n + "\" I=\"CTR" + n + "\"/>\r\n";
            d += "  <PFD A=\"PFD" + n + "\" C=\"Field " + n + "\" D=\"" + std::to_string(10000 + i) + "\" E=\"CTR" + n +
                 "\" F=\"FRM" + n + "\">\r\n    <PLN A=\"1\"><LSG A=\"1\">";
            for (int k = 0; k < 40; ++k)
                d += "<PNT A=\"2\" C=\"52." + std::to_string(100000 + k * 7) + "\" D=\"13." +
                     std::to_string(200000 + k * 3) + "\"/>";
            d += "</LSG></PLN>\r\n  </PFD>\r\n";
            d += "  <TSK A=\"TSK" + n + "\" B=\"Task " + n + "\" C=\"CTR" + n + "\" G=\"4\">";
            for (int k = 0; k < 10; ++k)
                d += "<TIM A=\"2024-05-01T08:" + std::to_string(10 + k) + ":00\" D=\"4\"><DLV A=\"0084\" B=\"" +
                     std::to_string(k * 1234) + "\" C=\"DET1\"/></TIM>";
            d += "<CNN>comment &lt;" + n + "&gt;</CNN></TSK>\r\n";
        }
        return d + "</ISO11783_TaskData>\r\n";
    }();
    return doc;
}

// Both parsers do the same small work per event, so the parsing dominates.
struct Counts {
    std::uint64_t elements = 0;
    std::uint64_t attributes = 0;
    std::uint64_t textBytes = 0;
};

std::int32_t OurStart(void* u, const XMLSAXRange*, const XMLSAXRange*, const XMLSAXRange*,
                      const XMLSAXAttributeList* attrs)
{
    auto* c = static_cast<Counts*>(u);
    ++c->elements;
    c->attributes += static_cast<std::uint64_t>(attrs->count);
    return 0;
}

std::int32_t OurChars(void* u, const XMLSAXRange* t)
{
    static_cast<Counts*>(u)->textBytes += static_cast<std::uint64_t>(t->last - t->first + 1);
    return 0;
}

void BM_XMLSAXParse(benchmark::State& state)
{
    const std::string& doc = TaskData();
    XMLSAXContentHandlers content{};
    content.StartElement = OurStart;
    content.Characters = OurChars;
    XMLSAXLexicalHandlers lexical{};
    XMLSAXErrorHandlers errors{};
    Counts counts;
    for (auto _ : state) {
        counts = Counts{};
        XMLSAXError rec{};
        if (XMLSAXParse(doc.c_str(), doc.size(), &counts, &content, &lexical, &errors, &rec) != 0)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(counts);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(doc.size()));
    state.counters["elements"] = static_cast<double>(counts.elements);
}
BENCHMARK(BM_XMLSAXParse)->Unit(benchmark::kMillisecond);

void XMLCALL ExpatStart(void* u, const XML_Char*, const XML_Char** atts)
{
    auto* c = static_cast<Counts*>(u);
    ++c->elements;
    for (int i = 0; atts[i] != nullptr; i += 2)
        ++c->attributes;
}

void XMLCALL ExpatChars(void* u, const XML_Char*, int len)
{
    static_cast<Counts*>(u)->textBytes += static_cast<std::uint64_t>(len);
}

void RunExpat(benchmark::State& state, bool namespaces)
{
    const std::string& doc = TaskData();
    Counts counts;
    for (auto _ : state) {
        counts = Counts{};
        XML_Parser p = namespaces ? XML_ParserCreateNS(nullptr, '\x01') : XML_ParserCreate(nullptr);
        XML_SetUserData(p, &counts);
        XML_SetStartElementHandler(p, ExpatStart);
        XML_SetCharacterDataHandler(p, ExpatChars);
        if (XML_Parse(p, doc.data(), static_cast<int>(doc.size()), 1) != XML_STATUS_OK)
            state.SkipWithError("parse failed");
        XML_ParserFree(p);
        benchmark::DoNotOptimize(counts);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(doc.size()));
    state.counters["elements"] = static_cast<double>(counts.elements);
}

void BM_Expat(benchmark::State& state)
{
    RunExpat(state, false);
}
BENCHMARK(BM_Expat)->Unit(benchmark::kMillisecond);

// libexpat with namespace processing, which ours always does.
void BM_ExpatNamespaces(benchmark::State& state)
{
    RunExpat(state, true);
}
BENCHMARK(BM_ExpatNamespaces)->Unit(benchmark::kMillisecond);

// The whole loader path of the unit, representation and content files: the
// parser, the loaders' adapter and the pattern reader with its UTF-8 to
// code-page conversion.
struct Loader {
    std::uint64_t fired = 0;
};

void BM_PatternReaderLoad(benchmark::State& state)
{
    const std::string& doc = TaskData();
    XMLSAXContentHandlers content{};
    XMLSAXLexicalHandlers lexical{};
    XMLSAXErrorHandlers errors{};
    XMLSetPatternReaderHandlers(content, lexical, errors);
    std::uint64_t fired = 0;
    for (auto _ : state) {
        Win32Allocator heap;
        XMLPatternReader reader(&heap);
        Loader loader;
        reader.AddPattern("ISO11783_TaskData/PFD/PLN/LSG/PNT", 1,
                          [](std::int32_t, XMLPatternNode*, XMLPatternNode*, void* u, std::int32_t*) -> std::int32_t {
                              ++static_cast<Loader*>(u)->fired;
                              return 0;
                          },
                          &loader, 0);
        reader.DetectEncoding(doc.c_str());
        reader.SetCodePageGroup(1);
        XMLSAXError rec{};
        if (XMLSAXParse(doc.c_str(), doc.size(), &reader, &content, &lexical, &errors, &rec) != 0)
            state.SkipWithError("load failed");
        fired = loader.fired;
        reader.Reset();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(doc.size()));
    state.counters["fired"] = static_cast<double>(fired);
}
BENCHMARK(BM_PatternReaderLoad)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
