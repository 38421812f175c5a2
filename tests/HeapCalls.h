#pragma once

// Counts the heap calls the calling thread makes while a HeapCallCount lives. The test binary
// takes over the malloc family (under which operator new, Bullet, SQLite and SDL allocate); it
// only counts while switched on. Sanitizer builds keep their own allocator and count nothing.

namespace test {

bool HeapCallsCounted();

class HeapCallCount {
public:
    HeapCallCount();
    ~HeapCallCount();
    HeapCallCount(const HeapCallCount&) = delete;
    HeapCallCount& operator=(const HeapCallCount&) = delete;
    long calls() const;
};

}  // namespace test
