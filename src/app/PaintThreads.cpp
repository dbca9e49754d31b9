#include "PaintThreads.h"

#include <QSemaphore>
#include <QThreadPool>
#include <memory>
#include <pthread.h>
#include <sys/mman.h>

namespace {

// The stack of each helper thread. Its fills and conversions take a few
// dozen KiB of it; the system's default, 8 MiB here, would hold eight times
// the address space that a calendar may need under a limit.
constexpr uint stackSize = 1 << 20;

// The address space that a new thread takes: its stack and guard.
size_t threadSpace()
{
    size_t guard = 0;
    pthread_attr_t attributes;
    if (pthread_getattr_default_np(&attributes) == 0) {
        pthread_attr_getguardsize(&attributes, &guard);
        pthread_attr_destroy(&attributes);
    }
    return stackSize + guard;
}

// Whether `size` bytes of address space are free now.
bool roomFor(size_t size)
{
    void *const probe =
        mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (probe == MAP_FAILED)
        return false;
    munmap(probe, size);
    return true;
}

} // namespace

void keepPaintThreads()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    pool->setStackSize(stackSize);
    // A thread that cannot start counts as busy for ever: only as many are
    // started as there is room for, with room for one more to spare for
    // what the other threads take meanwhile.
    const size_t space = threadSpace();
    int count = pool->maxThreadCount();
    while (count > 0 && !roomFor(space * size_t(count + 1)))
        --count;
    pool->setMaxThreadCount(count);
    // Each task holds its thread until all have started, so that each start
    // makes a thread of its own.
    const auto started = std::make_shared<QSemaphore>();
    for (int task = 0; task < count; ++task)
        pool->start([started] { started->acquire(); });
    started->release(count);
}
