// Runs a program in a fresh pseudo-terminal, for what only a terminal shows:
// echo, keys that act without ENTER, the terminal's settings, signals from
// the keyboard, and what reaches the screen.
//
//   PtySession s({quavrixPath()}, home.path());
//   ASSERT_TRUE(s.waitFor("5. Exit."));
//   s.type("7\r");                    // ENTER sends a carriage return
//   ASSERT_TRUE(s.waitFor("Goodbye."));
//
// The terminal's output processing turns "\n" into "\r\n" in output().
#ifndef QUAVRIX_TESTS_PTY_SESSION_H_
#define QUAVRIX_TESTS_PTY_SESSION_H_

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <vector>

class PtySession {
 public:
  // Starts argv[0] (a path) with argv as its arguments, cwd as its current
  // directory and the terminal as its controlling terminal and standard
  // streams. env entries ("NAME=value") are added to the environment; one
  // naming LC_ALL also drops LANG and the other LC_ variables.
  PtySession(const std::vector<std::string>& argv, const std::string& cwd,
             const std::vector<std::string>& env = {});
  ~PtySession();  // kills the program if it still runs
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  bool started() const { return pid_ > 0; }
  // The terminal's settings as the pseudo-terminal was made, before the start.
  const termios& initialSettings() const { return initial_; }
  // The terminal's settings now.
  termios settings() const;

  // Types bytes at the keyboard.
  void type(const std::string& bytes);
  // Reads output until text appears after the mark (see below), or the time
  // runs out; true when it appeared. The mark moves past the text found.
  bool waitFor(const std::string& text, int timeoutMs = 10000);
  // Waits until pred holds for the terminal's settings; true when it did.
  bool waitForSettings(const std::function<bool(const termios&)>& pred,
                       int timeoutMs = 5000);
  // Waits until the program reads single keys (the terminal out of its
  // line mode): a key typed before then could be dropped as type-ahead.
  bool waitForKeyMode(int timeoutMs = 5000);
  // Everything read from the terminal so far, and the part after the mark.
  const std::string& output() const { return output_; }
  std::string sinceMark() const { return output_.substr(mark_); }

  void sendSignal(int sig);
  // Waits for the program to end, reading the rest of its output. Returns
  // the exit status, or the signal number with *signaled set; -1 when it
  // did not end in time (it is then killed).
  int wait(bool* signaled, int timeoutMs = 10000);

 private:
  // Reads what is there within timeoutMs; false once nothing more will come.
  bool readSome(int timeoutMs);

  int master_ = -1;
  pid_t pid_ = -1;
  termios initial_{};
  std::string output_;
  size_t mark_ = 0;
};

// The settings that matter for a user: modes and control characters.
bool sameSettings(const termios& a, const termios& b);

#endif  // QUAVRIX_TESTS_PTY_SESSION_H_
