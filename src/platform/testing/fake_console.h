// A console for tests: input is one scripted byte stream, read exactly as a
// pipe would be (typed lines through '\n', keys as bare bytes), and all
// output is captured.
#ifndef QUAVRIX_PLATFORM_TESTING_FAKE_CONSOLE_H_
#define QUAVRIX_PLATFORM_TESTING_FAKE_CONSOLE_H_

#include <string>
#include <vector>

#include "platform/console/console.h"

class FakeConsole : public Console {
 public:
  // Thrown when the code under test reads past the end of the script and no
  // end-of-input handler is installed, so a test can never hang.
  struct EndOfScript {};

  explicit FakeConsole(std::string script = "") : script_(std::move(script)) {}

  void write(const char* data, size_t size) override {
    output_.append(data, size);
  }
  void clearScreen() override { output_ += kClear; }

  bool outputIsTerminal() const override { return terminal_; }
  // Makes the console report a terminal, as the file-text rule needs.
  void setTerminal(bool terminal) { terminal_ = terminal; }

  const std::string& output() const { return output_; }
  // The output cut at every clear: element 0 is what came before the first.
  std::vector<std::string> screens() const;
  // What the script still holds.
  std::string pending() const { return script_.substr(pos_); }

  static constexpr const char* kClear = "\x1b[H\x1b[2J";

 protected:
  bool readLine(std::string* line) override;
  int readKeyByte() override;

 private:
  void exhausted();

  std::string script_;
  size_t pos_ = 0;
  std::string output_;
  bool terminal_ = false;
};

#endif  // QUAVRIX_PLATFORM_TESTING_FAKE_CONSOLE_H_
