/*
 * Checks how setup entities keep their name, time stamp, source node and ERID, how they write
 * these as XML attributes, and how references and inclusion lists treat undefined or deleted
 * targets. Entities are made either as locals or through the fixture's root, which finds them
 * again by ERID. Two globals steer the stamping: SetupLoadInProgress suppresses it and
 * LocalSourceNode supplies the node. A test that changes them has to put them back, since later
 * tests in the same process read them too.
 */
#include <gtest/gtest.h>

#include "BDC/BDC_Brand.hpp"
#include "BDC/BDC_Client.hpp"
#include "BDC/BDC_Crop.hpp"
#include "BDC/BDC_Farm.hpp"
#include "BDC/BDC_Globals.hpp"
#include "BDC/BDC_InclusionList.hpp"
#include "BDC/BDC_Name32BitIDPair.hpp"
#include "BDC/BDC_Phone.hpp"
#include "BDC/BDC_PhoneType.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"
#include "QBXMLUtilities/QBXMLWriter.hpp"
#include "RootFixture.hpp"

namespace {

const BDC_ERID kNode = BDC_ERID::FromWords(0x11111111, 0x22222222, 0x33333333, 0x44444444);
const BDC_ERID kId = BDC_ERID::FromWords(0xcc643074, 0x4be1b398, 0x7664ba90, 0xc6fe42d7);

// Holds SetupLoadInProgress true for one scope. The destructor resets it even when the scope is
// left early, so a failing test can't leave stamping switched off for the next. It sets false, not
// the earlier value, so two of these must not be nested.
struct LoadFlag {
    LoadFlag() { SetupLoadInProgress = true; }
    ~LoadFlag() { SetupLoadInProgress = false; }
};

class Entities : public RootFixture {
protected:
    // The attributes an entity writes onto an element of its own.
    std::string Attributes(BDC_EntityReplicationType& entity)
    {
        // The file name is reused within a test, so the old file is removed first. Otherwise a
        // failed write could pass by reading the previous entity's output.
        const std::string path = (m_dir.Path() / "attributes.xml").string();
        std::remove(path.c_str());
        QBXMLWriter writer;
        EXPECT_EQ(writer.BeginDoc(path.c_str()), 0);
        QBXMLWRTRElement element;
        writer.CreateRootElement("E", &element);
        entity.WriteXMLAttributes(&element);
        element.Close();
        writer.EndDoc();
        return testsupport::ReadFileBytes(path);
    }
};

}  // namespace

TEST_F(Entities, SetNameStampsOnlyOutsideALoad)
{
    LocalSourceNode = kNode;
    BDC_Brand brand("before", kId);
    const DateTime old(1000000000u);
    // An old stamp and an undefined node make a stamping visible: a rename during the load has to
    // leave both as they are, and one after it has to replace both.
    brand.SetLastModified(old);
    brand.SetSourceNode(BDC_ERID());
    {
        LoadFlag loading;
        brand.SetName("loaded");
    }
    EXPECT_EQ(brand.Name(), "loaded");
    EXPECT_EQ(brand.GetLastModified().GetSeconds(), old.GetSeconds());
    EXPECT_TRUE(brand.GetSourceNode().IsUndefined());
    EXPECT_FALSE(brand.IsModified());

    brand.SetName("edited");
    EXPECT_GT(brand.GetLastModified().GetSeconds(), old.GetSeconds());
    EXPECT_EQ(brand.GetSourceNode(), kNode);
    EXPECT_TRUE(brand.IsModified());
    LocalSourceNode = BDC_ERID();
}

TEST_F(Entities, AttributesComeInOrderAndZeroIdsAreLeftOut)
{
    BDC_Brand brand("B&Co", kId);
    DateTime stamp(1109252311u);  // 2005-02-24T13:38:31Z
    brand.SetLastModified(stamp);
    brand.SetSourceNode(kNode);
    // ERID words are printed in hex and regrouped 8-4-4-4-12, so the words 22222222 and 33333333
    // are each split by a dash. The ampersand in the name comes out escaped.
    EXPECT_EQ(Attributes(brand), "<E lastModified=\"2005-02-24T13:38:31.000Z\" "
                                 "sourceNode=\"{11111111-2222-2222-3333-333344444444}\" "
                                 "erid=\"{cc643074-4be1-b398-7664-ba90c6fe42d7}\" name=\"B&amp;Co\" active=\"true\" />");

    BDC_Phone phone("p", BDC_ERID());
    phone.SetLastModified(stamp);
    phone.SetSourceNode(BDC_ERID());
    EXPECT_EQ(Attributes(phone), "<E lastModified=\"2005-02-24T13:38:31.000Z\" name=\"p\" />");
}

TEST_F(Entities, SameEntityIsSameERID)
{
    BDC_Brand a("x", kId), b("y", kId), c("x", kNode);
    EXPECT_TRUE(a.IsSameEntity(&b));
    EXPECT_FALSE(a.IsSameEntity(&c));
    EXPECT_FALSE(a.IsSameEntity(nullptr));
}

TEST_F(Entities, PairDefaults)
{
    EXPECT_TRUE(BDC_NameIDPair().GetID().IsUndefined());
    EXPECT_EQ(BDC_NameIDPair().GetName(), "");
    EXPECT_EQ(BDC_Name32BitIDPair().GetID(), 0xFFFFFFFFu);
}

TEST_F(Entities, ReferenceToADeletedEntityAnswersUnresolved)
{
    BDC_ERID typeERID, clientERID, phoneERID;
    ASSERT_EQ(m_root->NewPhoneType("office", typeERID), 0u);
    ASSERT_EQ(m_root->NewClient("c", clientERID), 0u);
    auto* client = dynamic_cast<BDC_Client*>(m_root->FindEntity(clientERID));
    ASSERT_EQ(client->NewPhone("p", phoneERID), 0u);
    BDC_Phone* phone = client->Phones().front();
    phone->SetPhoneTypeRef(typeERID);
    ASSERT_EQ(phone->ResolveReferences(), 0u);
    BDC_EntityReplicationType* entity = nullptr;
    ASSERT_EQ(phone->PhoneTypeRef().GetEntity(entity), 0u);
    EXPECT_EQ(entity, m_root->FindEntity(typeERID));

    ASSERT_EQ(m_root->DeletePhoneType(typeERID), 0u);
    // The pointer starts as a non-null dummy, so the null check below proves that a failing
    // GetEntity clears its output. The dummy is never dereferenced.
    entity = reinterpret_cast<BDC_EntityReplicationType*>(0x1);
    EXPECT_EQ(phone->PhoneTypeRef().GetEntity(entity), 4u);
    EXPECT_EQ(entity, nullptr);

    // A reference to nothing resolves to nothing; an undefined one is fine.
    BDC_EntityReference undefined;
    EXPECT_EQ(undefined.Resolve(), 0u);
    EXPECT_EQ(undefined.Entity(), nullptr);
    BDC_EntityReference unknown;
    unknown.SetERID(kNode);
    EXPECT_EQ(unknown.Resolve(), 4u);
    EXPECT_EQ(unknown.SetEntity(nullptr), 5u);
}

TEST_F(Entities, InclusionListHoldsNoZeroIdAndFollowsResolvedReferences)
{
    BDC_InclusionList list;
    list.Add(BDC_ERID());
    // A number of 0 is dropped even when the second argument is not 0.
    list.AddNumber(0, 7);
    EXPECT_EQ(list.Size(), 0u);

    BDC_Crop crop("wheat", 42);
    list.AddNumberedEntity(&crop);
    EXPECT_TRUE(list.ContainsNumber(42, 0));
    // Numbered entities share the ERID set: 42 is held as an ERID whose first word is 42 and whose
    // other words are 0.
    EXPECT_TRUE(list.Contains(BDC_ERID::FromWords(42, 0, 0, 0)));
    m_root->RemoveCrop(&crop);

    BDC_ERID clientERID, farmERID;
    m_root->NewClient("c", clientERID);
    m_root->NewFarm(clientERID, "f", farmERID);
    auto* farm = dynamic_cast<BDC_Farm*>(m_root->FindEntity(farmERID));
    BDC_InclusionList deps;
    deps.AddEntity(farm);
    farm->CollectReferences(&deps);
    EXPECT_TRUE(deps.Contains(farmERID));
    // The client gets in because the farm was created under it; the test itself adds just the
    // farm.
    EXPECT_TRUE(deps.Contains(clientERID));

    // A reference never resolved adds its ERID only.
    BDC_EntityReference unresolved;
    unresolved.SetERID(kNode);
    BDC_InclusionList only;
    only.AddReference(unresolved);
    EXPECT_EQ(only.Size(), 1u);
}
