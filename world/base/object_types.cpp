// The lookups over the object-type table the start-up hands in.
#include "world/base/object_types.h"

namespace {
std::span<const SObjectTypeRow> TypeTable;
}  // namespace

void ObjectType_SetTable(std::span<const SObjectTypeRow> table) { TypeTable = table; }

const SObjectTypeRow* ObjectType_Find(uint16_t type) {
    for (const SObjectTypeRow& row : TypeTable)
        if (row.mType == type) return &row;
    return nullptr;
}

const char* ObjectType_Name(uint16_t type) {
    const SObjectTypeRow* pRow = ObjectType_Find(type);
    return pRow ? pRow->mpName : nullptr;
}
