// Helper threads for work that the logic runs beside its own thread: started
// on first use and kept for the process, as a run may hand work over many
// times. Born with the asynchronous signals blocked, so that the main thread
// takes them and a fault on a helper still reaches its handler.
#ifndef QUAVRIX_PLATFORM_THREADS_HELPER_POOL_H_
#define QUAVRIX_PLATFORM_THREADS_HELPER_POOL_H_

#include <functional>

// Helpers that may run beside the calling thread: one fewer than the
// processors this process may use, at most `most`; 0 on one processor or
// where the helpers must not hold files open (a low limit on open files).
unsigned numHelpers(unsigned most);

// Runs task on a helper thread, one started if none is idle, up to 32
// threads; past that it waits for a thread to end its task. So a task may
// wait for the caller as long as it likes while the caller has fewer than
// 32 tasks running. False (task not run) when no thread could be started.
bool runOnHelper(std::function<void()> task);

// Runs work(0), work(1) ... work(numParts - 1), each once, here and on up
// to numHelpers helpers at once, whichever comes first claiming the next
// part; returns when every part is done. The caller never waits for a part
// no helper has begun: it lists it itself, so a busy or slow pool only
// costs the parts' spread. work must be safe to run on several threads at
// once for different parts.
void runInParts(unsigned numParts, unsigned numHelpers,
                const std::function<void(unsigned part)>& work);

// Lets other threads run before the caller goes on: a short wait, awake,
// for something another thread is about to finish.
void yieldToOthers();

#endif  // QUAVRIX_PLATFORM_THREADS_HELPER_POOL_H_
