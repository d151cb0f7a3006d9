// A line on standard error that says how far a long command-line run has
// got, redrawn in place, on a terminal only: a pipe or a file never gets it.
#ifndef QUAVRIX_APP_PROGRESS_LINE_H_
#define QUAVRIX_APP_PROGRESS_LINE_H_

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "platform/stream/output.h"

struct ProgressLine {
  Output* err = nullptr;
  bool terminal = false;
  std::chrono::steady_clock::time_point start, drawn;
  size_t width = 0;  // of the line on screen; 0 when none is
};

// Starts the clock for a run that reports on `err` and writes its results
// on `out`. A terminal that shows the results themselves needs no progress
// line among them: there is one only when `err` is a terminal and `out` is
// not.
void startProgress(ProgressLine* line, Output* err, const Output& out);
// Draws "N songs listed" once the run has gone on for a second, and then at
// most every tenth of a second.
void showProgress(ProgressLine* line, int32_t numSongs);
// Wipes the line, before any other line goes to `err` and at the end.
void clearProgress(ProgressLine* line);

#endif  // QUAVRIX_APP_PROGRESS_LINE_H_
