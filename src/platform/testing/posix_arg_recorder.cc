// A stand-in program for the launcher tests. It appends its argument vector,
// one argument per line, to the file named by QUAVRIX_ARG_RECORD, then a line
// telling whether SIGINT has its default action; it then sends SIGINT to its
// parent, which must be ignoring it, and exits with status 7.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const char* record = std::getenv("QUAVRIX_ARG_RECORD");
  if (record == nullptr) return 2;
  std::FILE* out = std::fopen(record, "a");
  if (out == nullptr) return 3;
  for (int i = 0; i < argc; ++i) std::fprintf(out, "%s\n", argv[i]);
  struct sigaction current {};
  sigaction(SIGINT, nullptr, &current);
  std::fprintf(out, "SIGINT %s\n",
               current.sa_handler == SIG_DFL ? "default" : "changed");
  std::fclose(out);
  kill(getppid(), SIGINT);
  return 7;
}
