// SPDX-License-Identifier: MIT
#include "tests/link/AllocationWatch.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> watching{false};
std::atomic<std::size_t> largest{0};
} // namespace

TAllocationWatch::TAllocationWatch() {
    // The old maximum is cleared before watching starts, so a new watch begins at 0 and does not
    // inherit the result of an earlier one.
    largest = 0;
    watching = true;
}

TAllocationWatch::~TAllocationWatch() {
    watching = false;
}

std::size_t TAllocationWatch::Largest() const {
    return largest.load();
}

void* operator new(std::size_t Size) {
    if (watching.load() && Size > largest.load()) {
        largest.store(Size);
    }
    // malloc(0) may return null, which would be mistaken here for exhausted memory, so a zero size
    // asks for one byte.
    if (void* p = std::malloc(Size == 0 ? 1 : Size)) {
        return p;
    }
    throw std::bad_alloc();
}

void operator delete(void* Pointer) noexcept {
    std::free(Pointer);
}

void operator delete(void* Pointer, std::size_t) noexcept {
    std::free(Pointer);
}
