#include "platform/console/posix_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/disk/posix_disk.h"
#include "platform/platform.h"
#include "platform/testing/scoped_temp_dir.h"

namespace {

// A console over two pipes: the script is written and closed up front, the
// output is collected from the other pipe.
class PipeConsole {
 public:
  explicit PipeConsole(const std::string& script) {
    EXPECT_EQ(pipe(in_), 0);
    EXPECT_EQ(pipe(out_), 0);
    EXPECT_EQ(::write(in_[1], script.data(), script.size()),
              static_cast<ssize_t>(script.size()));
    close(in_[1]);
    fcntl(out_[0], F_SETFL, O_NONBLOCK);
    console_ = new PosixConsole(in_[0], out_[1]);
  }
  ~PipeConsole() {
    delete console_;
    close(in_[0]);
    close(out_[0]);
    close(out_[1]);
  }
  PosixConsole& operator*() { return *console_; }
  PosixConsole* operator->() { return console_; }

  // What has reached the output pipe so far.
  std::string written() {
    std::string all;
    char buf[4096];
    ssize_t n;
    while ((n = read(out_[0], buf, sizeof buf)) > 0) all.append(buf, n);
    return all;
  }

 private:
  int in_[2];
  int out_[2];
  PosixConsole* console_;
};

int gEnds = 0;
void countEnd() { ++gEnds; }

}  // namespace

TEST(PosixConsole, LinesAndKeysShareOneStream) {
  // Menu choice 3 with text after it, keys n n p m, then choice 5 and a word.
  PipeConsole con("3 and more\nnnpm5\n  last\n");
  int16_t n = 0;
  ASSERT_TRUE(con->readNumber(&n));
  EXPECT_EQ(n, 3);
  con->discardInput();
  std::string keys;
  for (int i = 0; i < 4; ++i) keys += static_cast<char>(con->readKey());
  EXPECT_EQ(keys, "nnpm");
  ASSERT_TRUE(con->readNumber(&n));
  EXPECT_EQ(n, 5);
  con->discardInput();
  char word[8];
  EXPECT_EQ(con->readWord(word, sizeof word), 4u);
  EXPECT_STREQ(word, "last");
}

TEST(PosixConsole, LinesLongerThanOneChunk) {
  const std::string longWord(10000, 'w');
  PipeConsole con(longWord + " 42\nk");
  std::string word(20000, '\0');
  EXPECT_EQ(con->readWord(word.data(), word.size()), longWord.size());
  EXPECT_EQ(word.c_str(), longWord);
  int16_t n = 0;
  ASSERT_TRUE(con->readNumber(&n));
  EXPECT_EQ(n, 42);
  con->discardInput();
  EXPECT_EQ(con->readKey(), 'k');
}

TEST(PosixConsole, EndOfInputIsReportedEveryTimeWithoutBlocking) {
  PipeConsole con("1\nk");
  con->setEndOfInputHandler(countEnd);
  gEnds = 0;
  int16_t n = 0;
  ASSERT_TRUE(con->readNumber(&n));
  // The rest of the line ("\n") is not a key.
  EXPECT_EQ(con->readKey(), 'k');
  EXPECT_EQ(con->readKey(), -1);
  EXPECT_EQ(gEnds, 1);
  n = 9;
  EXPECT_FALSE(con->readNumber(&n));
  EXPECT_EQ(n, 9);
  EXPECT_EQ(con->readChar(), -1);
  EXPECT_EQ(gEnds, 3);
}

TEST(PosixConsole, LastLineWithoutLineEnd) {
  PipeConsole con("\n\n  12");
  int16_t n = 0;
  ASSERT_TRUE(con->readNumber(&n));
  EXPECT_EQ(n, 12);
}

TEST(PosixConsole, PipeOutputIsExactAndFlushedBeforeReads) {
  PipeConsole con("x\ny");
  ScopedConsole use(&*con);
  // File bytes that would act on a terminal go down a pipe unchanged.
  const std::string bytes("\x1b[2J\x9b\xe9\x01\r\t\n", 10);
  con->clearScreen();
  cprintf("%s|%4d", bytes.c_str(), -7);
  EXPECT_EQ(con.written(), "");  // buffered until a read
  EXPECT_EQ(con->readChar(), 'x');
  EXPECT_EQ(con.written(), "\x1b[H\x1b[2J" + bytes + "|  -7");
  cputs("prompt");
  EXPECT_EQ(con->readKey(), 'y');
  EXPECT_EQ(con.written(), "prompt");
  cputs("at the end");
}

TEST(PosixConsole, FlushesWhenItGoesAway) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const int none = open("/dev/null", O_RDONLY);
  {
    PosixConsole con(none, out[1]);
    ScopedConsole use(&con);
    cputs("bye");
  }
  close(out[1]);
  char buf[8] = {};
  EXPECT_EQ(read(out[0], buf, sizeof buf), 3);
  EXPECT_STREQ(buf, "bye");
  close(out[0]);
  close(none);
}

// A signal that ends the program removes the part file being written (a
// catalogue or an export's copy), on a pipe as on a terminal; a part file
// renamed into place is no longer one.
TEST(PosixConsole, AnEndingSignalRemovesPartFiles) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    ScopedTempDir dir;
    const pid_t pid = fork();
    if (pid == 0) {
      int in[2], out[2];
      if (pipe(in) != 0 || pipe(out) != 0) _exit(100);
      PosixConsole con(in[0], out[1]);
      PosixDisk disk(dir.path());
      std::unique_ptr<File> done = disk.open("DONE.$$$", OpenMode::kCreateNew);
      std::unique_ptr<File> part = disk.open("PART.$$$", OpenMode::kCreateNew);
      if (!done || !part || !disk.rename("DONE.$$$", "DONE.QVX")) _exit(101);
      raise(sig);
      _exit(102);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), sig);
    struct stat st;
    EXPECT_NE(lstat(dir.file("PART.$$$").c_str(), &st), 0) << "left behind";
    EXPECT_EQ(lstat(dir.file("DONE.QVX").c_str(), &st), 0) << "renamed away";
  }
}
