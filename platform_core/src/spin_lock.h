// A lock between the threads of one process (a library's host may call
// from several at once) without the threads library: an atomic word, and a
// yield of the processor while another thread holds it. Every holder keeps
// it for a few system calls at most.
#pragma once

#include <sched.h>

namespace core {

struct spin_lock {
    int held;
};

// Holds `lock` for its scope.
class lock_hold {
public:
    explicit lock_hold(spin_lock &lock) : lock_(lock)
    {
        while (__atomic_exchange_n(&lock_.held, 1, __ATOMIC_ACQUIRE))
            sched_yield();
    }
    ~lock_hold() { __atomic_store_n(&lock_.held, 0, __ATOMIC_RELEASE); }
    lock_hold(const lock_hold &) = delete;
    lock_hold &operator=(const lock_hold &) = delete;

private:
    spin_lock &lock_;
};

} // namespace core
