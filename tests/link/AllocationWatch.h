// SPDX-License-Identifier: MIT
#pragma once
// The largest single allocation made through operator new while a watch lives, for tests that
// must show that memory is taken by what is read, not by what could be read. The test binary's
// operator new and delete are replaced for it (AllocationWatch.cpp); one watch at a time.

#include <cstddef>

class TAllocationWatch {
public:
    TAllocationWatch();
    ~TAllocationWatch();
    TAllocationWatch(const TAllocationWatch&) = delete;
    TAllocationWatch& operator=(const TAllocationWatch&) = delete;
    std::size_t Largest() const;
};
