// Linked into a test build of the program: before the program starts, it
// takes every free address below 2 GiB and uses up the free room of the heaps
// there, so that what the program allocates afterwards lies above 2 GiB. A
// pointer kept in 31 bits, or compared as a signed number, then breaks.
// TAVELO_HIGH_MEMORY_REPORT=PATH receives what was taken and where new blocks
// land.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr uintptr_t kTwoGiB = 0x80000000u;
constexpr uintptr_t kGranularity = 0x10000;

// Reserves every free region below 2 GiB (reserve true), or counts the bytes
// still free there that an allocation could take.
uintptr_t LowFreeAddresses(bool reserve) {
    uintptr_t total = 0;
    uintptr_t at = kGranularity;
    MEMORY_BASIC_INFORMATION info;
    while (at < kTwoGiB &&
           VirtualQuery(reinterpret_cast<void*>(at), &info, sizeof info) == sizeof info) {
        const uintptr_t base = reinterpret_cast<uintptr_t>(info.BaseAddress);
        uintptr_t end = base + info.RegionSize;
        if (end > kTwoGiB || end < base) end = kTwoGiB;
        if (info.State == MEM_FREE) {
            const uintptr_t start = (base + kGranularity - 1) & ~(kGranularity - 1);
            const uintptr_t size = end > start ? (end - start) & ~(kGranularity - 1) : 0;
            if (size && (!reserve || VirtualAlloc(reinterpret_cast<void*>(start), size, MEM_RESERVE,
                                                  PAGE_NOACCESS)))
                total += size;
        }
        if (end <= at) break;
        at = end;
    }
    return total;
}

// Where each block goes, so that the compiler keeps the allocations.
void* volatile lastBlock = nullptr;

// Allocates blocks of this size (and keeps them) until one lies above 2 GiB.
template <typename Allocate>
void UseUpLowHeap(Allocate allocate, size_t size) {
    for (int i = 0; i < (1 << 22); ++i) {
        void* block = allocate(size);
        lastBlock = block;
        if (!block || reinterpret_cast<uintptr_t>(block) >= kTwoGiB) return;
    }
}

unsigned long Number(const void* p) {
    return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p));
}

struct HighMemory {
    HighMemory() {
        const uintptr_t reserved = LowFreeAddresses(true);
        const uintptr_t left = LowFreeAddresses(false);
        for (size_t size : {4096u, 256u, 16u}) {
            UseUpLowHeap([](size_t n) { return std::malloc(n); }, size);
            UseUpLowHeap([](size_t n) { return HeapAlloc(GetProcessHeap(), 0, n); }, size);
        }
        void* small = std::malloc(24);
        void* heap = HeapAlloc(GetProcessHeap(), 0, 24);
        const auto object = std::make_unique<int>(1);
        void* region = VirtualAlloc(nullptr, 1 << 20, MEM_RESERVE, PAGE_NOACCESS);
        wchar_t path[MAX_PATH];
        const DWORD length = GetEnvironmentVariableW(L"TAVELO_HIGH_MEMORY_REPORT", path, MAX_PATH);
        if (length > 0 && length < MAX_PATH) {
            if (FILE* f = _wfopen(path, L"w")) {
                std::fprintf(f,
                             "reserved %lx\nleft %lx\nmalloc %lx\nheap %lx\nnew %lx\nregion %lx\n",
                             static_cast<unsigned long>(reserved), static_cast<unsigned long>(left),
                             Number(small), Number(heap), Number(object.get()), Number(region));
                std::fclose(f);
            }
        }
        if (region) VirtualFree(region, 0, MEM_RELEASE);
        std::free(small);
        HeapFree(GetProcessHeap(), 0, heap);
    }
};

// Before the program's own objects, which the other files construct.
__attribute__((init_priority(101))) const HighMemory highMemory;

}  // namespace
