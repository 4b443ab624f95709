/*
 * Pins down the byte layout of GuidanceContextData and its way through the context store. Expected
 * images are built by hand: Golden places values at fixed offsets of the current record, while
 * Stream lays fields end to end so that OldRecord can produce the layouts of versions 0 to 19.
 * Serialized and Read carry the data object to and from such images through IPCSerialize, and the
 * tests compare bytes, fields and the number of bytes consumed. The fixture at the end saves and
 * loads the object through a ComponentContextData, over a file in a temporary data root that is
 * set before the context data are initialised.
 */
#include <algorithm>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "ContextData/ComponentContextData.hpp"
#include "ContextData/PowerDownContextKey.hpp"
#include "FileSystem/FSPaths.hpp"
#include "GDRBusinessLogic/GuidanceContextData.hpp"
#include "IPC/IPCSerialize.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "TestSupport/TempDir.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes values into a byte image at the record's offsets, as the record's
// table gives them.
class Golden {
public:
    // Bytes that no At() call names stay zero, so comparing a whole image also checks that the
    // remaining fields default to zero.
    explicit Golden(std::size_t size) : m_bytes(size, 0) {}
    template <typename T>
    Golden& At(std::size_t offset, T value)
    {
        // Copied bytewise because the record is packed: the double at offset 30, for one, is not
        // aligned. The value keeps the host's byte order, and the caller keeps offset + sizeof(T)
        // within the size given to the constructor.
        std::memcpy(m_bytes.data() + offset, &value, sizeof(T));
        return *this;
    }
    const Bytes& Get() const { return m_bytes; }

private:
    Bytes m_bytes;
};

// A stream of fields one after another, for records of older versions.
class Stream {
public:
    // Callers name T, since it sets the width of the field: Add<std::uint8_t>(1) appends one byte,
    // while a bare 1 would be taken as an int and append sizeof(int) bytes.
    template <typename T>
    Stream& Add(T value)
    {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
        m_bytes.insert(m_bytes.end(), p, p + sizeof(T));
        return *this;
    }
    Stream& Id(std::uint32_t word)
    {
        // An id takes 20 bytes: four consecutive words and a fifth that is zero. Id(300) reads
        // back as FromWords(300, 301, 302, 303).
        for (int i = 0; i < 4; ++i)
            Add<std::uint32_t>(word + i);
        return Add<std::uint32_t>(0);
    }
    Stream& Obsolete(std::size_t count)
    {
        // The filler is not zero, so a reader that took it for data would get wrong fields and
        // also end at a wrong offset.
        m_bytes.insert(m_bytes.end(), count, 0xEE);
        return *this;
    }
    const Bytes& Get() const { return m_bytes; }

private:
    Bytes m_bytes;
};

// The buffer has the reported size of 345 bytes while the record writes 337, so the last 8 keep
// the zeros they were made with. The checks are EXPECT because ASSERT cannot be used in a function
// that returns a value.
Bytes Serialized(const GuidanceContextData& data, std::size_t size = GuidanceContextData::REPORTED_SIZE)
{
    Bytes out(size, 0);
    IPCSerialize s(out.data(), out.size());
    EXPECT_EQ(data.Serialize(s), SC_SUCCESS);
    EXPECT_EQ(s.Offset(), GuidanceContextData::WRITTEN_SIZE);
    return out;
}

std::uint32_t Read(GuidanceContextData& data, const Bytes& image, std::size_t* consumed = nullptr)
{
    // The reader works on a copy, so the caller's image can still be compared afterwards.
    Bytes copy = image;
    IPCSerialize s(copy.data(), copy.size());
    const std::uint32_t rc = data.Deserialize(s);
    // Set whatever the status is, so a caller can also see where a failed read ended.
    if (consumed != nullptr)
        *consumed = s.Offset();
    return rc;
}

TEST(GuidanceContextData, DefaultsSerialiseToTheRecordTable)
{
    // The offsets follow from the field widths without padding: the version at 0, trackingMode at
    // 4, doubles at 8 and 16, a one-byte flag at 24 and a word at 25, which puts the next flag at
    // 29 and the double after it at 30. Fields that default to zero, such as trackingMode, are not
    // listed.
    const Bytes golden = Golden(GuidanceContextData::REPORTED_SIZE)
                             .At<std::uint32_t>(0, 19)
                             .At<double>(8, 25.4)
                             .At<double>(16, 304.8)
                             .At<std::uint8_t>(29, 1)
                             .At<double>(30, 101.6)
                             .At<std::uint8_t>(38, 5)
                             .At<std::uint8_t>(39, 1)
                             .At<double>(40, 101.6)
                             .At<double>(48, 406.4)
                             .At<double>(152, 9144.0)
                             .At<std::uint8_t>(160, 1)
                             .At<double>(161, 9144.0)
                             .At<std::uint32_t>(169, 1)
                             .At<std::uint32_t>(173, 1)
                             .At<std::uint32_t>(177, 1)
                             .At<std::uint8_t>(181, 1)
                             .At<std::uint8_t>(202, 1)
                             .At<double>(203, 9144.0)
                             .At<double>(211, 6705.6)
                             .At<std::uint8_t>(219, 70)
                             .At<double>(225, 101.6)
                             .At<std::uint32_t>(242, 20)
                             .At<std::uint32_t>(255, 1)
                             .At<std::uint32_t>(299, 1)
                             .At<std::uint8_t>(303, 75)
                             .At<std::uint8_t>(304, 25)
                             .At<std::uint8_t>(305, 1)
                             .At<std::uint32_t>(306, 1)
                             .At<float>(317, 150.0f)
                             .At<float>(321, 1000.0f)
                             .At<std::uint32_t>(325, 2)
                             .Get();
    GuidanceContextData data;
    EXPECT_EQ(data.GetSerializedSize(), 345u);
    EXPECT_EQ(Serialized(data), golden);
}

TEST(GuidanceContextData, AVersion19RecordRoundTripsEveryField)
{
    GuidanceContextData a;
    // The values differ from the defaults in the table above, so a field that is left out when
    // writing or reading keeps its default in b and shows up.
    a.trackingMode = 5;
    a.smallShiftValue = 1.5;
    a.largeShiftValue = 2.5;
    a.largeShiftFlag = 1;
    a.shiftState = 2;
    a.turningViewEnabled = 0;
    a.accuracyBarStepSize = 3.5;
    a.zoomLevel = 9;
    a.trackingTonesEnabled = 0;
    a.trackingTonesMinimum = 4.5;
    a.trackingTonesMaximum = 5.5;
    a.leadCompensation = 6.5;
    a.lateralOffset = -7.5;
    a.abLineId = BDC_ERID::FromWords(1, 2, 3, 4);
    a.circleId = BDC_ERID::FromWords(5, 6, 7, 8);
    a.fieldId = BDC_ERID::FromWords(9, 10, 11, 12);
    a.implementId = BDC_ERID::FromWords(13, 14, 15, 16);
    a.trackSpacing = 8.5;
    a.deactivationMessageEnabled = 0;
    a.implementWidth = 9.5;
    a.lateralOffsetType = 3;
    a.abLineMethod = 4;
    a.circleMethod = 2;
    a.turnPredictorEnabled = 0;
    a.abCurveId = BDC_ERID::FromWords(17, 18, 19, 20);
    a.smoothTightTurns = 0;
    a.turnRadius = 10.5;
    a.machineTurnRadius = 11.5;
    a.machineTurnSensitivity = 12;
    a.implementGuidanceMode = 2;
    a.steerLimitationState = 1;
    a.steerLimitationValue = 13.5;
    a.slopeCompensationState = 1;
    a.slopeCompensationValue = 14.5;
    a.implementControlIGain = 15;
    a.implementControlPGain = 16;
    a.curveRepeatMode = 1;
    a.curveRecordingMode = 2;
    a.endOfPathTransitionMode = 3;
    a.reservedId1 = BDC_ERID::FromWords(21, 22, 23, 24);
    a.reservedId2 = BDC_ERID::FromWords(25, 26, 27, 28);
    a.lightbarSteerStyle = 4;
    a.lightbarDayBalance = 17;
    a.lightbarNightBalance = 18;
    a.lightbarEnabled = 0;
    a.lightbarOrientation = 5;
    a.reservedByte310 = 19;
    a.headingArrowEnabled = 1;
    a.reservedWord312 = 20;
    a.reservedByte316 = 21;
    a.reservedFloat317 = 22.5f;
    a.reservedFloat321 = 23.5f;
    a.reservedWord325 = 24;
    a.lastGear = 1;
    a.lastHeading = 271.25f;

    const Bytes image = Serialized(a);
    GuidanceContextData b;
    std::size_t consumed = 0;
    EXPECT_EQ(Read(b, image, &consumed), SC_SUCCESS);
    EXPECT_EQ(consumed, GuidanceContextData::WRITTEN_SIZE);
    EXPECT_EQ(b.GetVersion(), 19u);
    EXPECT_TRUE(a == b);
    // Writing b again compares the fields by their bytes, so the test does not rest on operator==
    // alone. The last check shows that operator== can also say no.
    EXPECT_EQ(Serialized(b), image);
    EXPECT_EQ(b.reservedId2, a.reservedId2);
    EXPECT_EQ(b.reservedFloat321, 23.5f);
    EXPECT_EQ(b.lastHeading, 271.25f);
    EXPECT_FALSE(a == GuidanceContextData());
}

// A record of version v as the versions wrote it, every field set to a value
// that differs from its default; the obsolete bytes are 0xEE.
Bytes OldRecord(std::uint32_t v)
{
    Stream s;
    s.Add<std::uint32_t>(v).Add<std::uint32_t>(3).Add<double>(1.5).Add<double>(2.5).Add<std::uint8_t>(1).Add<std::uint32_t>(2);
    // Versions 1 to 15 carry one unused byte behind the shift state; version 0 and those from 16
    // on do not.
    if (v >= 1 && v <= 15)
        s.Obsolete(1);
    s.Add<std::uint8_t>(0).Add<double>(3.5).Add<std::uint8_t>(9).Add<std::uint8_t>(0).Add<double>(4.5).Add<double>(5.5);
    s.Add<double>(6.5).Add<double>(-7.5).Id(100).Id(200).Id(300).Id(400).Add<double>(8.5);
    // Version 4 adds no field and lacks these two bytes, so its record has 183 bytes against the
    // 185 of version 3.
    if (v < 4)
        s.Obsolete(2);
    if (v >= 2)
        s.Add<std::uint8_t>(0).Add<double>(9.5).Add<std::uint32_t>(3).Add<std::uint32_t>(4).Add<std::uint32_t>(2);
    if (v >= 3)
        s.Add<std::uint8_t>(0);
    // Version 6 has the same layout as version 5.
    if (v >= 5)
        s.Id(500).Add<std::uint8_t>(0).Add<double>(10.5);
    if (v >= 7)
        s.Add<double>(11.5).Add<std::uint8_t>(12);
    if (v >= 8)
        s.Add<std::uint32_t>(2).Add<std::uint8_t>(1).Add<double>(13.5).Add<std::uint8_t>(1).Add<double>(14.5)
            .Add<std::uint32_t>(15).Add<std::uint32_t>(16);
    // The byte stands in front of the curve repeat mode. That mode begins with version 10, so a
    // version 9 record ends with the unused byte.
    if (v == 9 || v == 10)
        s.Obsolete(1);
    if (v >= 10)
        s.Add<std::uint8_t>(1);
    if (v >= 11 && v <= 13)
        s.Obsolete(8);
    if (v >= 12)
        s.Add<std::uint32_t>(2).Add<std::uint32_t>(3);
    if (v >= 13)
        s.Id(600).Id(700);
    if (v >= 14)
        s.Add<std::uint32_t>(4).Add<std::uint8_t>(17).Add<std::uint8_t>(18).Add<std::uint8_t>(0).Add<std::uint32_t>(5);
    // Version 15 has the layout of 14, with 311 bytes. Version 16 gains two bytes here but lacks
    // the one behind the shift state, so it has 312.
    if (v >= 16)
        s.Add<std::uint8_t>(19).Add<std::uint8_t>(1);
    if (v >= 17)
        s.Add<std::uint32_t>(20).Add<std::uint8_t>(21).Add<float>(22.5f).Add<float>(23.5f);
    if (v >= 18)
        s.Add<std::uint32_t>(24);
    if (v >= 19)
        s.Add<std::uint32_t>(1).Add<float>(271.25f);
    // For version 19 the fields add up to 337 bytes, the written size.
    return s.Get();
}

TEST(GuidanceContextData, OlderRecordsFillTheFieldsTheirVersionHad)
{
    const GuidanceContextData defaults;
    for (std::uint32_t v : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u, 16u, 17u, 18u, 19u}) {
        SCOPED_TRACE(v);
        const Bytes image = OldRecord(v);
        GuidanceContextData d;
        std::size_t consumed = 0;
        ASSERT_EQ(Read(d, image, &consumed), SC_SUCCESS);
        // Exactly the record: the obsolete bytes of its version were stepped over.
        EXPECT_EQ(consumed, image.size());
        // The object keeps the version it was read from instead of taking on 19.
        EXPECT_EQ(d.GetVersion(), v);
        EXPECT_EQ(d.trackingMode, 3u);
        EXPECT_EQ(d.trackSpacing, 8.5);
        EXPECT_EQ(d.fieldId, BDC_ERID::FromWords(300, 301, 302, 303));
        // Fields that are newer than the record keep their defaults: a version 1 record leaves
        // implementWidth at 9144.0, a version 2 record sets it to 9.5.
        EXPECT_EQ(d.implementWidth, v >= 2 ? 9.5 : defaults.implementWidth);
        EXPECT_EQ(d.turnPredictorEnabled, v >= 3 ? 0 : defaults.turnPredictorEnabled);
        EXPECT_EQ(d.turnRadius, v >= 5 ? 10.5 : defaults.turnRadius);
        EXPECT_EQ(d.machineTurnRadius, v >= 7 ? 11.5 : 6705.6);
        EXPECT_EQ(d.machineTurnSensitivity, v >= 7 ? 12 : 70);
        EXPECT_EQ(d.implementControlPGain, v >= 8 ? 16u : 0u);
        EXPECT_EQ(d.curveRepeatMode, v >= 10 ? 1 : 0);
        EXPECT_EQ(d.endOfPathTransitionMode, v >= 12 ? 3u : 1u);
        EXPECT_EQ(d.reservedId2, v >= 13 ? BDC_ERID::FromWords(700, 701, 702, 703) : BDC_ERID());
        EXPECT_EQ(d.lightbarDayBalance, v >= 14 ? 17 : 75);
        EXPECT_EQ(d.lightbarOrientation, v >= 14 ? 5u : 1u);
        EXPECT_EQ(d.headingArrowEnabled, v >= 16 ? 1 : 0);
        EXPECT_EQ(d.reservedFloat317, v >= 17 ? 22.5f : 150.0f);
        EXPECT_EQ(d.reservedWord325, v >= 18 ? 24u : 2u);
        EXPECT_EQ(d.lastGear, v >= 19 ? 1u : 0u);
        EXPECT_EQ(d.lastHeading, v >= 19 ? 271.25f : 0.0f);
    }
}

// Version 13 has the eight obsolete bytes after the curve repeat mode, 14
// not; only versions 0 to 3 have the two after the track spacing.
TEST(GuidanceContextData, ObsoleteBytesBelongOnlyToTheirVersions)
{
    EXPECT_EQ(OldRecord(13).size() - OldRecord(12).size(), 40u);       // two ids, no obsolete change
    EXPECT_EQ(OldRecord(14).size() - OldRecord(13).size(), 11u - 8u);  // lightbar fields, the 8 bytes gone
    // These versions lie around the layout changes: 3 has the two bytes and 4 does not, 13 has the
    // eight and 14 does not. A wrong skip would take implementWidth or curveRecordingMode from
    // shifted bytes.
    for (std::uint32_t v : {3u, 4u, 6u, 13u, 14u}) {
        SCOPED_TRACE(v);
        // The fields after the obsolete bytes land where they belong.
        GuidanceContextData d;
        ASSERT_EQ(Read(d, OldRecord(v)), SC_SUCCESS);
        EXPECT_EQ(d.implementWidth, 9.5);
        EXPECT_EQ(d.circleMethod, 2u);
        if (v >= 12) {
            EXPECT_EQ(d.curveRecordingMode, 2u);
        }
    }
}

TEST(GuidanceContextData, ANewerRecordReadsAsVersion19)
{
    Bytes image = OldRecord(19);
    // The version is the first word of the record with its lowest byte in front, so this turns 19
    // into 20.
    image[0] = 20;
    // Eight more bytes, as a longer record would have them. They stay unread: 337 of the 345 bytes
    // are consumed.
    image.insert(image.end(), {1, 2, 3, 4, 5, 6, 7, 8});
    GuidanceContextData d;
    std::size_t consumed = 0;
    ASSERT_EQ(Read(d, image, &consumed), SC_SUCCESS);
    EXPECT_EQ(consumed, GuidanceContextData::WRITTEN_SIZE);
    EXPECT_EQ(d.GetVersion(), 20u);
    EXPECT_EQ(d.lastHeading, 271.25f);
}

TEST(GuidanceContextData, AShortBufferStopsWithStatus3)
{
    GuidanceContextData d;
    // 200 bytes are fewer than the 337 that have to be written.
    Bytes small(200, 0);
    IPCSerialize s(small.data(), small.size());
    EXPECT_EQ(d.Serialize(s), SC_BUFFER_TOO_SMALL);

    Bytes image = OldRecord(19);
    // 250 bytes end right behind implementControlPGain, so curveRepeatMode is the first field that
    // is missing. The track spacing at offset 152 lies before the cut.
    image.resize(250);
    GuidanceContextData r;
    EXPECT_EQ(Read(r, image), SC_BUFFER_TOO_SMALL);
    // What was read before the end stays read.
    EXPECT_EQ(r.trackSpacing, 8.5);
}

// Gives each test its own data root, so a file saved by one test is not there for another. The
// directory is a member and outlives TearDown(), so the store is shut down while its files still
// exist.
class GuidanceContextFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FSSetDataRoot(root.Str());
        ContextDataInitialize();
    }
    void TearDown() override { ContextDataShutdown(); }

    StatusCode Save(GuidanceContextData& data)
    {
        // The store gets pointers to both keys and to the data. The keys are declared before it
        // and are therefore destroyed after it.
        PowerDownContextKey query(POWER_DOWN_KEY_GUIDANCE), file(POWER_DOWN_KEY_GUIDANCE);
        ComponentContextData store(CONTEXT_DATA_GDR, &query, &file, &data);
        return store.Save(true);
    }
    StatusCode Load(GuidanceContextData& data)
    {
        // Load() builds its own keys and store, so it shares no local object with an earlier
        // Save().
        PowerDownContextKey query(POWER_DOWN_KEY_GUIDANCE), file(POWER_DOWN_KEY_GUIDANCE);
        ComponentContextData store(CONTEXT_DATA_GDR, &query, &file, &data);
        return store.Load(true);
    }
    // The tests open the file directly, so this path has to match the one the store uses below the
    // root.
    std::filesystem::path File() const { return root.Path() / "NAND Flash/apps/NRV/ContextData/CD_GDR.BIN"; }

    testsupport::TempDir root{"gdrcontext"};
};

TEST_F(GuidanceContextFileTest, SavedAndLoadedThroughTheContextStore)
{
    GuidanceContextData saved;
    saved.trackingMode = 2;
    saved.trackSpacing = 12192.0;
    saved.lateralOffset = 304.8;
    saved.fieldId = BDC_ERID::FromWords(7, 7, 7, 7);
    saved.reservedWord312 = 99;
    ASSERT_EQ(Save(saved), SC_SUCCESS);
    ASSERT_TRUE(std::filesystem::exists(File()));

    GuidanceContextData loaded;
    ASSERT_EQ(Load(loaded), SC_SUCCESS);
    EXPECT_TRUE(loaded == saved);

    // The 8 bytes the record reports beyond what it writes are zero in the file.
    std::ifstream in(File(), std::ios::binary);
    // The extra parentheses keep this line from being parsed as a function declaration.
    const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const Bytes record = Serialized(saved);
    // The record is looked up by its 337 written bytes, so the test need not know what else the
    // file holds or where the record begins.
    const auto at = std::search(file.begin(), file.end(), record.begin(), record.begin() + 337);
    ASSERT_NE(at, file.end());
    // An ASSERT, because the iterators at + 337 and at + 345 below must not be formed when the
    // file ends earlier.
    ASSERT_LE(std::size_t(at - file.begin()) + 345, file.size());
    EXPECT_EQ(Bytes(at + 337, at + 345), Bytes(8, 0));
}

TEST_F(GuidanceContextFileTest, ADamagedFileLoadsAsNotFound)
{
    GuidanceContextData saved;
    saved.trackSpacing = 12192.0;
    ASSERT_EQ(Save(saved), SC_SUCCESS);
    {
        std::fstream f(File(), std::ios::in | std::ios::out | std::ios::binary);
        f.seekg(0, std::ios::end);
        const auto size = f.tellg();
        // Replaces one byte, 20 before the end, and keeps the length of the file. The block closes
        // the stream, so the change has been written before Load() opens the file.
        f.seekp(size - std::streamoff(20));
        f.put('\x5A');
    }
    GuidanceContextData loaded;
    // Damage is reported with the status of a file that was not found, and loaded keeps its
    // default of 9144.0 instead of taking the saved 12192.0.
    EXPECT_EQ(Load(loaded), SC_FILE_FIND_ERROR);
    EXPECT_EQ(loaded.trackSpacing, 9144.0);
}

}  // namespace
