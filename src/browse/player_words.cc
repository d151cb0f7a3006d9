/*
 * Words the outcome of handing a song to the player. For a queued song the count is read off the
 * tail of the player's reply and left out when that tail is missing; for a failed start the
 * launcher's search result chooses the wording.
 */
#include "browse/player_words.h"

#include <cctype>
#include <cstring>

#include "platform/platform.h"
#include "screen/file_text.h"

namespace {

// The number at the end of the reply's last line, or -1 when there is none.
long waitingSongs(std::string reply) {
  while (!reply.empty() && (reply.back() == '\n' || reply.back() == '\r')) {
    reply.pop_back();
  }
  for (const char* tail : {" songs waiting.", " song waiting."}) {
    if (!reply.ends_with(tail)) continue;
    const size_t end = reply.size() - std::strlen(tail);
    size_t start = end;
    // At most nine digits, so the value stays below 1,000,000,000 and std::stol cannot overflow
    // even a 32-bit long.
    while (start > 0 && end - start < 9 &&
           std::isdigit(static_cast<unsigned char>(reply[start - 1]))) {
      --start;
    }
    // No digits, or a number not set off by a blank, counts as no number: "x3 songs waiting."
    // gives -1, and so do ten digits.
    if (start == end || (start > 0 && reply[start - 1] != ' ')) return -1;
    return std::stol(reply.substr(start, end - start));
  }
  return -1;
}

}  // namespace

std::string queuedText(const char* fullPath, const std::string& reply) {
  const char* name = std::strrchr(fullPath, '\\');
  const std::string said = "\n\t\t" +
                           fileText(name != nullptr ? name + 1 : fullPath) +
                           " was queued";
  const long waiting = waitingSongs(reply);
  if (waiting < 0) return said + ".";
  return said + ", " + std::to_string(waiting) +
         (waiting == 1 ? " song waiting: the next \"z\" plays it."
                       : " songs waiting: the next \"z\" plays them.");
}

std::string notStartedText() {
  std::string where;
  const bool present = launcher().findProgram(kPlayerPath, &where);
  std::string text = "\n\t\tThe player could not be started";
  if (where.empty()) return text + ": press any key.";
  const size_t slash = where.find_last_of("/\\");
  if (present) {
    text += ": " + fileText(where.c_str()) + " cannot be run";
  } else if (slash == std::string::npos || slash == 0) {
    // Without a directory part, or with only a leading slash, the path is shown whole; splitting
    // at 0 would name an empty directory.
    text += ": there is no " + fileText(where.c_str());
  } else {
    text += ": there is no " + fileText(where.c_str() + slash + 1) + " in " +
            fileText(where.substr(0, slash).c_str());
  }
  return text + ". Press any key.";
}
