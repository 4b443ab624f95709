#pragma once

#include <vector>

#include "BDC/BDC_EntityReplicationNamedStateType.hpp"
#include "BDC/BDC_SetupRoot.hpp"

// What chemical and fertilizer types are; what GetProductType gives out.
class BDC_ProductType : public BDC_EntityReplicationNamedStateType {
public:
    using BDC_EntityReplicationNamedStateType::BDC_EntityReplicationNamedStateType;

protected:
    // What both kinds of type do alike with their products.

    // The root's entity with the ERID as the interface (null when of another
    // kind); 4 when none.
    template <class Interface>
    static OperationResult FindProduct(const BDC_ERID& erid, Interface*& product)
    {
        BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull();
        BDC_EntityReplicationType* entity = root != nullptr ? root->FindEntity(erid) : nullptr;
        if (entity == nullptr)
            return BDC_NO_DATA_FOUND;
        product = dynamic_cast<Interface*>(entity);
        return BDC_SUCCESS;
    }

    // Appends and registers; 5 for null.
    template <class Product>
    static OperationResult AppendProduct(std::vector<Product*>& products, Product* product)
    {
        if (product == nullptr)
            return BDC_INVALID_ARGS;
        products.push_back(product);
        if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull())
            root->RegisterEntity(product);
        return BDC_SUCCESS;
    }

    // Destroys the root's entity with the ERID when it is a Product; else 4.
    template <class Product>
    static OperationResult DeleteProduct(const BDC_ERID& erid)
    {
        BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull();
        auto* product = root != nullptr ? dynamic_cast<Product*>(root->FindEntity(erid)) : nullptr;
        if (product == nullptr)
            return BDC_NO_DATA_FOUND;
        delete product;
        return BDC_SUCCESS;
    }
};
