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
    // Every task waits until all have begun, so that each gets a thread of
    // its own. A thread that could not be started never begins its task:
    // the wait for it is given up after a while, and the paints run with
    // the threads there are.
    struct Gate {
        QSemaphore begun;
        QSemaphore open;
    };
    const auto gate = std::make_shared<Gate>();
    const int threads = pool.maxThreadCount();
    for (int i = 0; i < threads; ++i) {
        pool.start([gate] {
            gate->begun.release();
            gate->open.acquire();
        });
    }
    gate->begun.tryAcquire(threads, 5000);
    gate->open.release(threads);
}
