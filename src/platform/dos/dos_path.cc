#include "platform/dos/dos_path.h"

#include "platform/dos/dos_name.h"

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool isLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Iterative glob with one backtrack point: linear in practice and never
// exponential on a pattern of many stars.
bool matchGlob(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0;
  size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool parseDosPath(std::string_view text, DosPath* path) {
  *path = DosPath();
  if (text.size() >= 2 && text[1] == ':' && isLetter(text[0])) {
    path->drive = foldDosName(text.substr(0, 1))[0];
    text.remove_prefix(2);
  } else if (text.empty()) {
    return false;
  }
  path->absolute = !text.empty() && isSeparator(text[0]);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = start;
    while (end < text.size() && !isSeparator(text[end])) ++end;
    if (end > start) path->levels.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return true;
}

bool matchDosPattern(std::string_view pattern, std::string_view name) {
  std::string p = foldDosName(pattern);
  std::string n = foldDosName(name);
  if (matchGlob(p, n)) return true;
  if (p.size() >= 2 && p.compare(p.size() - 2, 2, ".*") == 0 &&
      n.find('.') == std::string::npos) {
    return matchGlob(std::string_view(p).substr(0, p.size() - 2), n);
  }
  return false;
}

std::string fullDosPath(int drive, std::string_view curDir) {
  std::string path = "X:\\";
  path[0] = static_cast<char>('A' + drive);
  path += curDir;
  return path;
}
