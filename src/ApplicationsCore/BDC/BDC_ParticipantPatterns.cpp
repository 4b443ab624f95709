/*
 * Turns matched XML elements of a setup file into clients, operators, farms, fields, phones, flag
 * types, phone types and brands. A reader checks its element, builds the entity in a BDC_Pending
 * holder, fills it and releases it to its owner: the setup root, or a client, operator or farm
 * found by ERID. BDC_ReadFieldArea instead updates an existing field. Failures go to
 * BDC_XMLLoader::Reject with the pattern's name. Owners are looked up during the call, so a client
 * must be loaded before its farms and phones, and a farm before its fields.
 */
#include "BDC/BDC_ParticipantPatterns.hpp"

#include <new>

#include "BDC/BDC_Brand.hpp"
#include "BDC/BDC_Client.hpp"
#include "BDC/BDC_Farm.hpp"
#include "BDC/BDC_Field.hpp"
#include "BDC/BDC_FlagType.hpp"
#include "BDC/BDC_Operator.hpp"
#include "BDC/BDC_Phone.hpp"
#include "BDC/BDC_PhoneType.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_XMLLoaderEntity.hpp"
#include "BDC/BDC_XMLLoaderUtility.hpp"
#include "QBXMLUtilities/XMLPatternNode.hpp"

namespace {

// The texts that differ between the client and operator uses of ReadPhone. Callers initialise them
// by position, and all four have the same type, so reordering the members would swap messages
// without a compile error.
struct PhoneTexts {
    const char* pattern;
    const char* noParent;
    const char* noParentERID;
    const char* notOwner;
};

// Owner is the class that the enclosing element's ERID must lead to, BDC_Client or BDC_Operator.
// The phone is built first and attached last, so a failure on the way leaves the owner's list
// unchanged.
template <class Owner>
void ReadPhone(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop,
               const PhoneTexts& texts)
{
    // Separates a phone with no enclosing element from one whose parent has no readable ERID; each
    // case has its own text.
    if (element->GetParent() == nullptr) {
        BDC_XMLLoader::Reject(context, stop, texts.pattern, texts.noParent);
        return;
    }
    BDC_ERID ownerERID;
    if (ReadParentERID(element, ownerERID) != BDC_ERIDText::Read) {
        BDC_XMLLoader::Reject(context, stop, texts.pattern, texts.noParentERID);
        return;
    }
    // The helper gets the pattern and the text to report with, so a null result just ends this
    // reader.
    BDC_Pending<BDC_Phone> phone = BDC_ReadNamed<BDC_Phone>(element, context, stop, texts.pattern, "Invalid Phone \n");
    if (phone == nullptr)
        return;
    // Shared by both attributes. Each setter runs only after its own successful read, so a phone
    // with a number but no extension does not get the number as its extension.
    std::string text;
    if (ReadStringAttribute(element, "number", text))
        phone->SetNumber(text);
    if (ReadStringAttribute(element, "extension", text))
        phone->SetExtension(text);
    BDC_ERID phoneType;
    // A malformed reference rejects the whole phone and a readable one is stored. Any other
    // result, such as a missing attribute, leaves the type unset and the phone is still loaded.
    const BDC_ERIDText typeText = BDC_ReadERIDAttribute(element, "phoneTypeRef", phoneType);
    if (typeText == BDC_ERIDText::Malformed) {
        BDC_XMLLoader::Reject(context, stop, texts.pattern, "Invalid ERID \n");
        return;
    }
    if (typeText == BDC_ERIDText::Read)
        phone->SetPhoneTypeRef(phoneType);
    // The cast gives null for an unknown ERID and for an entity of another class, so both are
    // rejected with the same text.
    auto* owner = dynamic_cast<Owner*>(context.root->FindEntity(ownerERID));
    if (owner == nullptr) {
        BDC_XMLLoader::Reject(context, stop, texts.pattern, texts.notOwner);
        return;
    }
    // The holder gives up the phone only here; AddPhone stores the pointer, sets the back pointer
    // and registers the phone.
    owner->AddPhone(phone.release());
}

// The parent a farm or field names by its reference attribute.
template <class Parent>
Parent* ReferencedParent(const XMLPatternNode* element, BDC_XMLLoadContext& context, const char* attribute,
                         BDC_ERID& erid)
{
    // An unreadable attribute, an unknown ERID and an entity of the wrong class all come back as
    // null, so callers print one text for all of them. erid is an output as well: callers store it
    // in the new farm or field.
    if (BDC_ReadERIDAttribute(element, attribute, erid) != BDC_ERIDText::Read)
        return nullptr;
    return dynamic_cast<Parent*>(context.root->FindEntity(erid));
}

}  // namespace

void BDC_ReadClient(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    constexpr const char* kPattern = "XML_PATTERN_CLIENT";
    BDC_Pending<BDC_Client> client = BDC_ReadNamed<BDC_Client>(element, context, stop, kPattern, "Invalid Client \n");
    if (client == nullptr)
        return;
    // Must precede the release in the next statement, after which the holder is empty and can no
    // longer be dereferenced.
    ReadState(element, *client);
    context.root->AddClient(client.release());
}

void BDC_ReadClientPhone(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadPhone<BDC_Client>(element, context, stop,
                          {"XML_PATTERN_CLIENT_PHONE", "Invalid Client \n", "Invalid Client ERID \n",
                           "Invalid Client pointer\n"});
}

void BDC_ReadOperator(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    constexpr const char* kPattern = "XML_PATTERN_OPERATOR";
    BDC_Pending<BDC_Operator> anOperator =
        BDC_ReadNamed<BDC_Operator>(element, context, stop, kPattern, "Invalid Operator \n");
    if (anOperator == nullptr)
        return;
    ReadState(element, *anOperator);
    // Without the attribute the licence stays empty, and BDC_Operator then writes no attribute, so
    // its absence survives loading and saving.
    std::string license;
    if (ReadStringAttribute(element, "operatorLicense", license))
        anOperator->SetOperatorLicense(license);
    context.root->AddOperator(anOperator.release());
}

void BDC_ReadOperatorPhone(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadPhone<BDC_Operator>(element, context, stop,
                            {"XML_PATTERN_OPERATOR_PHONE", "Operator \n", "Invalid Operator ERID \n",
                             "Invalid Operator pointer\n"});
}

void BDC_ReadFarm(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    constexpr const char* kPattern = "XML_PATTERN_FARM";
    BDC_ERID erid, clientERID;
    std::string name;
    // The farm's constructor takes its client along with name and ERID, so the identity is read on
    // its own and the client is found before anything is allocated.
    if (!BDC_ReadNewIdentity(element, context, stop, kPattern, erid, name))
        return;
    auto* client = ReferencedParent<BDC_Client>(element, context, "clientRef", clientERID);
    if (client == nullptr) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "Invalid Client \n");
        return;
    }
    // The nothrow form reports a failed allocation as null, which the next test turns into a
    // rejection instead of an exception.
    BDC_Pending<BDC_Farm> farm(new (std::nothrow) BDC_Farm(name, erid, client));
    if (farm == nullptr) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "Invalid farm \n");
        return;
    }
    ReadState(element, *farm);
    // The farm knows its client in two ways: by the pointer given to the constructor and by this
    // ERID, which ReferencedParent filled in. Both must name the same client.
    farm->SetClientRef(clientERID);
    client->AddFarm(farm.release());
}

void BDC_ReadField(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    constexpr const char* kPattern = "XML_PATTERN_FIELD";
    BDC_ERID erid, farmERID;
    std::string name;
    if (!BDC_ReadNewIdentity(element, context, stop, kPattern, erid, name))
        return;
    // The farm must already be findable in the root; a field that comes before its farm in the
    // load is rejected.
    auto* farm = ReferencedParent<BDC_Farm>(element, context, "farmRef", farmERID);
    if (farm == nullptr) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "Invalid Farm \n");
        return;
    }
    BDC_Pending<BDC_Field> field(new (std::nothrow) BDC_Field(name, erid, farm));
    if (field == nullptr) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "Invalid Field \n");
        return;
    }
    ReadState(element, *field);
    field->SetFarmRef(farmERID);
    // The field goes to its farm and not to the root, just as a farm goes to its client.
    farm->AddField(field.release());
}

void BDC_ReadFieldArea(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    constexpr const char* kPattern = "XML_PATTERN_FIELD_AREA";
    if (element->GetParent() == nullptr) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "Invalid Field \n");
        return;
    }
    BDC_ERID fieldERID;
    if (ReadParentERID(element, fieldERID) != BDC_ERIDText::Read) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "Invalid Field ERID \n");
        return;
    }
    // The area has no object of its own. The enclosing element's ERID leads back to the field,
    // which must have been loaded by now.
    auto* field = dynamic_cast<BDC_Field*>(context.root->FindEntity(fieldERID));
    if (field == nullptr) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "Invalid Field pointer \n");
        return;
    }
    VariableNumber area;
    // Zero means the number was read. Reading into a local keeps a failed read from touching the
    // field's area.
    if (ReadVariableNumber(element, area) != 0) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "Invalid Varible Number Value\n");
        return;
    }
    field->SetArea(area);
}

void BDC_ReadNamedFlagType(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    BDC_Pending<BDC_FlagType> flagType = BDC_ReadNamed<BDC_FlagType>(element, context, stop, "XML_PATTERN_NAMED_FLAG_TYPE",
                                                              "Invalid FlagType \n");
    if (flagType == nullptr)
        return;
    ReadState(element, *flagType);
    context.root->AddFlagType(flagType.release());
}

void BDC_ReadPhoneType(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    // ReadState is not called for phone types, unlike for flag types and brands, so only what
    // BDC_ReadNamed reads is loaded.
    BDC_Pending<BDC_PhoneType> phoneType =
        BDC_ReadNamed<BDC_PhoneType>(element, context, stop, "XML_PATTERN_PHONE_TYPE", "Invalid Phone Type \n");
    if (phoneType == nullptr)
        return;
    context.root->AddPhoneType(phoneType.release());
}

void BDC_ReadBrand(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    BDC_Pending<BDC_Brand> brand = BDC_ReadNamed<BDC_Brand>(element, context, stop, "XML_PATTERN_BRAND", "Invalid Brand \n");
    if (brand == nullptr)
        return;
    ReadState(element, *brand);
    // Just a starting value: a refID of 7 is stored as 7, while a brand without the attribute
    // skips SetRefID and keeps its own default.
    std::int32_t refID = -1;
    if (ReadIntAttribute(element, "refID", refID))
        brand->SetRefID(refID);
    context.root->AddBrand(brand.release());
}
