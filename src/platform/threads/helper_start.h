// How each OS starts a helper thread of the pool: the threads that start(arg)
// makes are born with the asynchronous signals blocked (POSIX), so that the
// main thread takes them and a fault on a helper still reaches its handler.
// Nothing else of the process is changed: the helpers allocate from arenas
// of their own, as glibc gives each thread, since they allocate for every
// song and one shared heap's lock cost them more than the songs.
#ifndef QUAVRIX_PLATFORM_THREADS_HELPER_START_H_
#define QUAVRIX_PLATFORM_THREADS_HELPER_START_H_

void startHelperThreads(void (*start)(void* arg), void* arg);

#endif  // QUAVRIX_PLATFORM_THREADS_HELPER_START_H_
