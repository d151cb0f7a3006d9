/*
 * Checks the descriptor output against real pipes and /dev/full: bytes arrive unchanged, and a
 * reader that went away is told apart from a full disk.
 */
#include "platform/stream/posix_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

namespace {

std::string drain(int fd) {
  std::string got;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) got.append(buf, n);
  return got;
}

TEST(PosixOutput, SendsEveryByteUnchanged) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // The explicit length 12 keeps the NUL in the middle; taken as a plain C string, the text would
  // end after 4 bytes.
  const std::string bytes("\x1b[2J\0\xff tab\t\n", 12);
  {
    PosixOutput out(fds[1]);
    EXPECT_TRUE(out.write(bytes));
    EXPECT_TRUE(out.flush());
    EXPECT_FALSE(out.readerGone());
  }
  // The output does not close its descriptor, and drain() would wait forever while a write end
  // stays open.
  close(fds[1]);
  EXPECT_EQ(drain(fds[0]), bytes);
  close(fds[0]);
}

TEST(PosixOutput, TellsAClosedPipeFromOtherFailures) {
  struct sigaction old;
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  // With the default action, the write to the readerless pipe would end the test by SIGPIPE before
  // send() could see EPIPE.
  sigaction(SIGPIPE, &ignore, &old);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  PosixOutput gone(fds[1]);
  gone.write("song\n");
  EXPECT_FALSE(gone.flush());
  EXPECT_TRUE(gone.readerGone());
  EXPECT_FALSE(gone.write("more"));  // dropped once failed
  close(fds[1]);
  sigaction(SIGPIPE, &old, nullptr);

  int full = open("/dev/full", O_WRONLY);
  if (full < 0) GTEST_SKIP() << "no /dev/full";
  PosixOutput out(full);
  out.write("song\n");
  EXPECT_FALSE(out.flush());
  EXPECT_FALSE(out.readerGone());
  EXPECT_EQ(out.lastError(), PlatformError::kNoSpace);
  close(full);
}

}  // namespace
