// A tiny program over the POSIX console for the terminal tests: it shows a
// file's bytes, then reads a key, a number and a key, and reports each.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/console/posix_console.h"
#include "platform/platform.h"

namespace {

void onEnd() {
  cputs("end of input\n");
  std::exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  PosixConsole con(0, 1);
  ScopedConsole use(&con);
  con.setEndOfInputHandler(onEnd);
  con.clearScreen();
  if (argc > 1) {
    std::ifstream in(argv[1], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)),
                            std::istreambuf_iterator<char>());
    cputs("file:[");
    con.write(bytes.data(), bytes.size());
    cputs("]\n");
  }
  cputs("key? ");
  cprintf("key=%d\n", con.readKey());
  cputs("number? ");
  int16_t n = -1;
  con.readNumber(&n);
  // Gives keys typed after the line time to arrive, so the discard surely
  // meets them.
  usleep(300 * 1000);
  con.discardInput();
  cprintf("number=%d\n", n);
  cputs("key? ");
  cprintf("key=%d\n", con.readKey());
  cputs("end\n");
  return 0;
}
