// Loading a setup file of thousands of clients, farms and fields into the
// setup root, beside a bare parse of the same text by the SAX parser it is
// built on. Compare the two times as a ratio: the rest is the loader's own
// work (path matching, entities, the ERID map, reference resolution).
#include <cstdio>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "BDC/BDC_Globals.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_UUID.hpp"
#include "BDC/BDC_XMLLoader.hpp"
#include "BenchCatalogues.hpp"
#include "OSWrapper/SharedDataRegion.hpp"
#include "QBXMLUtilities/XMLSAXParse.hpp"

namespace {

std::string Erid(int kind, int n)
{
    char text[48];
    std::snprintf(text, sizeof(text), "{%08x-0000-1000-4000-e1e1e1%06x}", n, kind);
    return text;
}

// 3000 clients, each with a phone, a farm and two fields with an area.
const std::string& SetupText()
{
    static const std::string text = [] {
        std::string d = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SetupFile language=\"en-US\" "
                        "xmlns=\"urn:schemas-quenby-com:NRV:Setup\" xmlns:bt=\"urn:schemas-quenby-com:BasicTypes\">"
                        "<Setup><FileSchemaVersion nonProductionCode=\"0\"><bt:FileSchemaContentVersion major=\"3\" "
                        "minor=\"19\" /></FileSchemaVersion>";
        const std::string stamp = " lastModified=\"2024-05-01T08:10:00.000Z\"";
        constexpr int kClients = 3000;
        for (int i = 0; i < kClients; ++i)
            d += "<Participant><Client" + stamp + " erid=\"" + Erid(1, i) + "\" name=\"Client " + std::to_string(i) +
                 "\" active=\"true\"><Phone" + stamp + " erid=\"" + Erid(2, i) +
                 "\" name=\"desk\" number=\"555-0100\" /></Client></Participant>";
        for (int i = 0; i < kClients; ++i)
            d += "<Farm" + stamp + " erid=\"" + Erid(3, i) + "\" name=\"Farm " + std::to_string(i) +
                 "\" active=\"true\" clientRef=\"" + Erid(1, i) + "\" />";
        for (int i = 0; i < 2 * kClients; ++i)
            d += "<Field" + stamp + " erid=\"" + Erid(4, i) + "\" name=\"Field " + std::to_string(i) + "\" farmRef=\"" +
                 Erid(3, i / 2) + "\" active=\"true\"><Area value=\"12.500000\" sourceUOM=\"ac\" "
                 "variableRepresentation=\"equipmentArea\" /></Field>";
        return d + "</Setup></SetupFile>\n";
    }();
    return text;
}

struct Environment {
    Environment()
    {
        region.SetName("AcBdcRegion");
        partition = region.AddPartition(1, sizeof(BDC_SetupRoot), "AcBdcPart1");
        region.Create();
        setupRoot = BDC_SetupRoot::CreateStatic(nullptr, partition);
        file = (catalogues.root / "setup.fds").string();
        std::FILE* out = std::fopen(file.c_str(), "wb");
        std::fwrite(SetupText().data(), 1, SetupText().size(), out);
        std::fclose(out);
    }
    ~Environment()
    {
        // The root goes before its partition does.
        setupRoot->Initialize();
        BDC_SetupRoot::DestroyStatic();
    }
    BenchCatalogues catalogues{"bdc_setup_bench"};
    SharedDataRegion region;
    MemoryPartition* partition = nullptr;
    BDC_SetupRoot* setupRoot = nullptr;
    std::string file;
};

Environment& Env()
{
    static Environment environment;
    return environment;
}

void LoadSetupFile(benchmark::State& state)
{
    Environment& env = Env();
    for (auto _ : state) {
        env.setupRoot->Initialize();
        std::FILE* in = std::fopen(env.file.c_str(), "rb");
        SetupLoadInProgress = true;
        BDC_XMLLoader loader;
        loader.Initialize(in);
        SetupLoadInProgress = false;
        std::fclose(in);
        if (env.setupRoot->GetLoadStatus() != 32 || env.setupRoot->EridMap().size() != 15000)
            state.SkipWithError("the file did not load");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(SetupText().size()));
}

std::int32_t CountStart(void* user, const XMLSAXRange*, const XMLSAXRange*, const XMLSAXRange*,
                        const XMLSAXAttributeList* attributes)
{
    *static_cast<std::int64_t*>(user) += 1 + attributes->count;
    return 0;
}

void BareSAXParse(benchmark::State& state)
{
    Env();
    for (auto _ : state) {
        std::int64_t events = 0;
        XMLSAXContentHandlers content{};
        content.StartElement = &CountStart;
        XMLSAXLexicalHandlers lexical{};
        XMLSAXErrorHandlers errors{};
        XMLSAXError error{};
        XMLSAXParse(SetupText().c_str(), SetupText().size(), &events, &content, &lexical, &errors, &error);
        benchmark::DoNotOptimize(events);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(SetupText().size()));
}

BENCHMARK(BareSAXParse)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadSetupFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
