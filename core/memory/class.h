// The root of the objects that are not in the world (images, fonts, messages, action nodes): a virtual
// destructor, storage on the game heap.
#pragma once

#include <cstddef>

#include "core/memory/mem.h"

class CClass {
public:
    CClass() = default;
    CClass(const CClass&) = default;
    CClass& operator=(const CClass&) = default;
    virtual ~CClass() = default;
    // noexcept: a null result (heap exhausted) then runs no constructor.
    static void* operator new(size_t size) noexcept { return Mem_NewObject(size); }
    static void operator delete(void* p) { Mem_DeleteObject(p); }
};
