/*
 * Keeps one line redrawn in place, with its state in the caller's ProgressLine. startProgress must
 * come first, since it sets the stream and the clock that showProgress tests; the width stored at
 * each drawing tells clearProgress how much to blank.
 */
#include "app/progress_line.h"

#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kQuietFor = std::chrono::seconds(1);
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);

}  // namespace

void startProgress(ProgressLine* line, Output* err, const Output& out) {
  line->err = err;
  line->terminal = err->isTerminal() && !out.isTerminal();
  line->start = line->drawn = Clock::now();
  line->width = 0;
}

void showProgress(ProgressLine* line, int32_t numSongs) {
  if (!line->terminal) return;
  const Clock::time_point now = Clock::now();
  if (now - line->start < kQuietFor || now - line->drawn < kRedrawEvery) {
    return;
  }
  line->drawn = now;
  const std::string text = "quavrix: " + std::to_string(numSongs) +
                           (numSongs == 1 ? " song" : " songs") + " listed";
  // A carriage return and blanks rather than an escape sequence: every
  // terminal and console takes them.
  std::string draw = "\r" + text;
  // Blanks cover the tail of a longer line: going from "10 songs" (24 characters in all) to "9
  // songs" (23) adds one.
  if (text.size() < line->width) draw.append(line->width - text.size(), ' ');
  line->width = text.size();
  line->err->write(draw);
  line->err->flush();
}

void clearProgress(ProgressLine* line) {
  // The width also stays 0 where showProgress may not draw, so a pipe gets no blanks from here
  // either.
  if (line->width == 0) return;
  line->err->write("\r" + std::string(line->width, ' ') + "\r");
  line->err->flush();
  line->width = 0;
}
