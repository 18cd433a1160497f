#include "PaintThreads.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <memory>

void KeepPaintThreads()
{
    QThreadPool &pool = *QThreadPool::globalInstance();
    // Two: each kept thread holds a heap arena of its own (64 MiB of address
    // space with the GNU C library), and the benchmarks Zoom, Pan, Load and
    // Toggle of a million records are as fast with two as with eight.
    pool.setMaxThreadCount(std::min(QThread::idealThreadCount(), 2));
    pool.setExpiryTimeout(-1);
    // A fill needs a few kilobytes of stack, not the 8 MiB a thread gets by
    // default, of address space that is kept for good.
    pool.setStackSize(256 * 1024);
    // Every task waits until all are handed to the pool, so that none ends
    // early and takes a later one, which then gets no thread of its own.
    // The threads are started as the tasks are handed over; the program goes
    // on while they begin. A thread that could not be started never begins
    // its task, and the paints run with the threads there are.
    const auto allHandedOver = std::make_shared<QSemaphore>();
    const int threads = pool.maxThreadCount();
    for (int i = 0; i < threads; ++i)
        pool.start([allHandedOver] { allHandedOver->acquire(); });
    allHandedOver->release(threads);
}
