#include "platform/threads/helper_start.h"

// No signals to block: a console control event runs on a thread of its own.
void startHelperThreads(void (*start)(void* arg), void* arg) { start(arg); }
