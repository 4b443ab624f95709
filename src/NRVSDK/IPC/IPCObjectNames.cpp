#include "IPC/IPCObjectNames.hpp"

#include <cstdint>
#include <iterator>

// The registry is constant data: 25 lists, five per domain in domain order,
// and within a domain in the order domain, partition, queue, region,
// semaphore set. All entries of one list share kind and domain.

namespace {

struct IPCNameEntry {
    IPCId_T id;
    const char* name;
};

struct IPCNameList {
    std::uint32_t count;
    const IPCNameEntry* entries;
};

constexpr IPCNameEntry kDomainsD1[] = {
    {0x01010001, "AcDomain"},
    {0x01010002, "GpsdDomain"},
};
constexpr IPCNameEntry kPartitionsD1[] = {
    {0x03010001, "AcBdcPart1"},
    {0x03010003, "AcBoundRecordPart1"},
    {0x03010004, "AcDataRulesPart1"},
    {0x03010005, "AcCsdrUiPart1"},
    {0x03010006, "AcDisplayServicesPart1"},
    {0x03010007, "AcFieldLocatePart1"},
    {0x03010008, "AcFlagsPart1"},
    {0x03010009, "AcGpsDecodePart1"},
    {0x0301000A, "AcInitPart1"},
    {0x0301000B, "AcOnScreenMapBLPart1"},
    {0x0301000C, "AcRecordSourcePart1"},
    {0x0301000D, "AcRS323Part1"},
    {0x0301000E, "AcSpeedSourcePart1"},
    {0x0301000F, "AcTotalsPart1"},
    {0x03010010, "AcTotalsPart2"},
    {0x03010012, "AcSpatialLibrary1"},
    {0x03010013, "AcSpatialCatalog1"},
    {0x03010014, "AcOnScreenMapBLPart2"},
    {0x03010015, "AcBdcPart2"},
};
constexpr IPCNameEntry kQueuesD1[] = {
    {0x04010001, "AcBdcSetupQ"},
    {0x04010002, "AcBdcMapLogQ"},
    {0x04010003, "AcBoundRecordQ"},
    {0x04010004, "AcDataRulesQ"},
    {0x04010005, "AcDataRules_UI_Q"},
    {0x04010006, "AcFieldLocateQ"},
    {0x04010007, "AcFlagsQ"},
    {0x04010008, "AcGpsDecodeQ"},
    {0x04010009, "AcGpsDecodeCANQ"},
    {0x0401000A, "AcGpsDecodeRS232Q"},
    {0x0401000B, "AcInitQ"},
    {0x0401000C, "AcOnScreenMapUIQ"},
    {0x0401000D, "AcRcSQ"},
    {0x0401000E, "AcRcSUIQ"},
    {0x0401000F, "AcRS323Q"},
    {0x04010010, "AcRS232ControlQ"},
    {0x04010011, "AcTotalsBLQ"},
    {0x04010012, "AcBoundRecord_UI_Q"},
    {0x04010013, "AcOnScreenMapBLQ"},
    {0x04010014, "AcTimerSvcQ"},
    {0x04010016, "AcSpatialLibaryQ"},
    {0x04010017, "AcSpatialCatalogQ"},
    {0x04010018, "AcDispAlarmSystemQ"},
    {0x04010019, "AcJobsBLQ"},
    {0x0401001A, "AcJobsUIQ"},
    {0x0401001B, "FlagsBLQ"},
    {0x0401001C, "FlagsUIQ"},
    {0x0401001D, "AcDbgHistUIQ"},
    {0x0401001E, "AcTotalsUIQ"},
    {0x0401001F, "AcCopyCardBLQ"},
    {0x04010020, "AcBPMQ"},
    {0x04010021, "AcPerfDataQ"},
    {0x04010022, "AcCopyCardUIQ"},
    {0x04010023, "AcHeadlandAlertQ"},
    {0x04010024, "AcBitMapConversionQ"},
    {0x04010025, "AcPrinterQ"},
    {0x04010026, "AcMapplicationQ"},
    {0x04010027, "BDC_FlashWriter"},
    {0x04010028, "AppsPortControlUI"},
    {0x04010029, "AcMemManagerBL"},
    {0x0401002A, "AcMemManagerUI"},
    {0x0401002B, "SupportUI"},
    {0x0401002C, "UIKX3Task"},
    {0x0401002D, "ISOTaskDataQ"},
};
constexpr IPCNameEntry kRegionsD1[] = {
    {0x05010001, "AcBdcRegion"},
    {0x05010003, "AcBoundRecordRegion"},
    {0x05010004, "AcDataRulesRegion"},
    {0x05010005, "AcCsdrUiRegion"},
    {0x05010006, "AcDisplayServicesRegion"},
    {0x05010007, "AcFieldLocateRegion"},
    {0x05010008, "AcFlagsRegion"},
    {0x05010009, "AcGpsDecodeRegion"},
    {0x0501000A, "AcInitRegion"},
    {0x0501000B, "AcOnScreenMapBLRegion"},
    {0x0501000C, "AcRecordSourceRegion"},
    {0x0501000D, "AcRS323Region"},
    {0x0501000E, "AcSpeedSourceRegion"},
    {0x0501000F, "AcTotalsRegion"},
    {0x05010011, "AcSpatialLibrary"},
    {0x05010012, "AcSpatialCatalogRegion"},
    {0x05010013, "AcBdcRegion"},
};
constexpr IPCNameEntry kSemaphoresD1[] = {
    {0x06010000, "AcSemas"},
};
constexpr IPCNameEntry kDomainsD2[] = {
    {0x01020001, "FdDomain"},
};
constexpr IPCNameEntry kPartitionsD2[] = {
    {0x03020001, "FdImplementInterfacesPart"},
    {0x03020002, "FdMapLoggingPointPart"},
    {0x03020003, "FdMapLoggingRxPart"},
    {0x03020004, "FdMapBasedControlPart"},
    {0x03020005, "FdVarietyLocatorPart"},
    {0x03020006, "FdFDSRConfigPart"},
    {0x03020007, "FdFDSRRuntimePart"},
    {0x03020008, "FdBSCBitMapPart"},
    {0x03020009, "FdISODocPart"},
};
constexpr IPCNameEntry kQueuesD2[] = {
    {0x04020001, "FdImplementInterfacesQ"},
    {0x04020002, "FdImplementInterfacesCANQ"},
    {0x04020003, "FdMapLoggingQ"},
    {0x04020004, "FdMapBasedControlQ"},
    {0x04020005, "FdVarietyLocatorQ"},
    {0x04020006, "FdFDSRQ"},
    {0x04020007, "FdDiagnosticsQ"},
    {0x04020008, "FdBSCQ"},
    {0x04020009, "FdISODocBLQ"},
};
constexpr IPCNameEntry kRegionsD2[] = {
    {0x05020001, "FdImplementInterfacesRegion"},
    {0x05020002, "FdMapLoggingRegion"},
    {0x05020003, "FdMapBasedRegion"},
    {0x05020004, "FdVarietyLocatorRegion"},
    {0x05020005, "FdFDSRRegion"},
    {0x05020006, "FdBSCRegion"},
    {0x05020007, "FdISODocRegion"},
};
constexpr IPCNameEntry kSemaphoresD2[] = {
    {0x06020000, "FdSemas"},
};
constexpr IPCNameEntry kDomainsD3[] = {
    {0x01030001, "GdDomain"},
};
constexpr IPCNameEntry kPartitionsD3[] = {
    {0x03030001, "GdBLABLineData"},
    {0x03030002, "GdBLABLineList"},
    {0x03030003, "GdUILogicPart1"},
    {0x03030004, "GdMapSupportPart1"},
    {0x03030005, "GdNetAccessPart1"},
    {0x03030006, "GdTrackErrorTrackData"},
    {0x03030007, "GdTrackErrorTrackZero"},
    {0x03030008, "GdTrackErrorSaveStatus"},
    {0x03030009, "GdTrackTonesPart1"},
    {0x0303000A, "GdTurnPredictPart1"},
};
constexpr IPCNameEntry kQueuesD3[] = {
    {0x04030001, "GdBusinessLogicQ"},
    {0x04030002, "GdUILogicQ"},
    {0x04030003, "GdMapSupportQ"},
    {0x04030004, "GdNetAccessQ"},
    {0x04030005, "GdTrackErrorQ"},
    {0x04030006, "GdTrackTonesQ"},
    {0x04030007, "GdTurnPredictQ"},
};
constexpr IPCNameEntry kRegionsD3[] = {
    {0x05030001, "GdBusinessLogicRegion"},
    {0x05030002, "GdUILogicRegion"},
    {0x05030003, "GdMapSupportRegion"},
    {0x05030004, "GdNetAccessRegion"},
    {0x05030005, "GdTrackErrorRegion"},
    {0x05030006, "GdTrackTonesRegion"},
    {0x05030007, "GdTurnPredictRegion"},
};
constexpr IPCNameEntry kSemaphoresD3[] = {
    {0x06030000, "GdSemas"},
};
constexpr IPCNameEntry kDomainsD4[] = {
    {0x01040001, "PlatformDomain"},
};
constexpr IPCNameEntry kQueuesD4[] = {
    {0x04040002, "PlReprog"},
    {0x04040004, "PlReprogPF"},
    {0x04040007, "SystemManagerQ"},
    {0x04040008, "ISOFileServerCommunicationQ"},
    {0x04040009, "ISOFileServerFileIOQ"},
    {0x0404000A, "PlatformUI"},
    {0x0404000B, "FileSystem"},
    {0x0404000C, "TaskControllerQ"},
    {0x0404000D, "TaskControllerStatusQ"},
};
constexpr IPCNameEntry kSemaphoresD4[] = {
    {0x06040000, "PlatformSemas"},
};
constexpr IPCNameEntry kDomainsD5[] = {
    {0x01050001, "Test1Domain"},
};
constexpr IPCNameEntry kPartitionsD5[] = {
    {0x03050001, "Test1Partition"},
};
constexpr IPCNameEntry kQueuesD5[] = {
    {0x04050001, "TestACRS232Q"},
    {0x04050002, "TestConsumer1Q"},
    {0x04050003, "TestConsumer2Q"},
    {0x04050004, "TestProducer1Q"},
    {0x04050005, "TestIsoLayerQ"},
};
constexpr IPCNameEntry kRegionsD5[] = {
    {0x05050001, "Test1region"},
};
constexpr IPCNameEntry kSemaphoresD5[] = {
    {0x06050001, "Test1Semaphore"},
};

constexpr IPCNameList kNameRegistry[] = {
    {std::size(kDomainsD1), kDomainsD1},
    {std::size(kPartitionsD1), kPartitionsD1},
    {std::size(kQueuesD1), kQueuesD1},
    {std::size(kRegionsD1), kRegionsD1},
    {std::size(kSemaphoresD1), kSemaphoresD1},
    {std::size(kDomainsD2), kDomainsD2},
    {std::size(kPartitionsD2), kPartitionsD2},
    {std::size(kQueuesD2), kQueuesD2},
    {std::size(kRegionsD2), kRegionsD2},
    {std::size(kSemaphoresD2), kSemaphoresD2},
    {std::size(kDomainsD3), kDomainsD3},
    {std::size(kPartitionsD3), kPartitionsD3},
    {std::size(kQueuesD3), kQueuesD3},
    {std::size(kRegionsD3), kRegionsD3},
    {std::size(kSemaphoresD3), kSemaphoresD3},
    {std::size(kDomainsD4), kDomainsD4},
    {0, nullptr},
    {std::size(kQueuesD4), kQueuesD4},
    {0, nullptr},
    {std::size(kSemaphoresD4), kSemaphoresD4},
    {std::size(kDomainsD5), kDomainsD5},
    {std::size(kPartitionsD5), kPartitionsD5},
    {std::size(kQueuesD5), kQueuesD5},
    {std::size(kRegionsD5), kRegionsD5},
    {std::size(kSemaphoresD5), kSemaphoresD5},
};
static_assert(std::size(kNameRegistry) == 25);

}  // namespace

const char* IPCGetObjectName(IPCId_T id)
{
    for (const IPCNameList& list : kNameRegistry) {
        if (list.count == 0)
            continue;
        if ((list.entries[0].id >> 16) != (id >> 16))
            continue;
        for (std::uint32_t i = 0; i < list.count; ++i) {
            if (list.entries[i].id == id)
                return list.entries[i].name;
        }
    }
    return nullptr;
}
