/*
 * Splits DOS path text into a drive, a root flag and levels, matches names against wildcard
 * patterns, and joins a drive and directory into one path. Matching has two routes: a leading star
 * followed by plain characters is compared with the end of the name, and other patterns go through
 * a backtracking glob. Compiling a pattern settles that choice once, so a search over many names
 * need not scan the pattern again.
 */
#include "platform/dos/dos_path.h"

#include "platform/dos/dos_name.h"

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool isLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Iterative glob with one backtrack point: linear in practice and never
// exponential on a pattern of many stars. ASCII letters match either case.
bool isSuffixPattern(std::string_view pattern) {
  if (pattern.empty() || pattern[0] != '*') return false;
  return pattern.find_first_of("*?", 1) == std::string_view::npos;
}

// The end of the name against a suffix, case ignored.
bool endsWithFolded(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  const char* tail = name.data() + name.size() - suffix.size();
  for (size_t i = 0; i < suffix.size(); ++i) {
    if (upper(tail[i]) != upper(suffix[i])) return false;
  }
  return true;
}

bool matchGlob(std::string_view pattern, std::string_view name) {
  if (isSuffixPattern(pattern)) {
    return endsWithFolded(name, pattern.substr(1));
  }
  size_t p = 0, n = 0;
  size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() &&
        (pattern[p] == '?' || upper(pattern[p]) == upper(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      // The latest star takes one more character and matching resumes just after it; earlier stars
      // never need revisiting.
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
  // For "rock/" a last pass at start 5 adds no level, then start becomes 6 and the loop ends.
  while (start <= text.size()) {
    size_t end = start;
    while (end < text.size() && !isSeparator(text[end])) ++end;
    if (end > start) path->levels.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return true;
}

bool matchDosPattern(std::string_view pattern, std::string_view name) {
  if (matchGlob(pattern, name)) return true;
  // "S?NG.*" fails on "SONG" for want of a dot, so "S?NG" is tried alone.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos) {
    return matchGlob(pattern.substr(0, pattern.size() - 2), name);
  }
  return false;
}

DosPattern compileDosPattern(std::string_view pattern) {
  DosPattern compiled;
  compiled.text = pattern;
  compiled.suffixOnly = isSuffixPattern(pattern);
  if (compiled.suffixOnly) compiled.suffix = pattern.substr(1);
  return compiled;
}

bool matchDosPattern(const DosPattern& pattern, std::string_view name) {
  // A suffix pattern has no second star, so it cannot end in ".*" and needs no retry without the
  // extension.
  if (pattern.suffixOnly) return endsWithFolded(name, pattern.suffix);
  return matchDosPattern(pattern.text, name);
}

std::string fullDosPath(int drive, std::string_view curDir) {
  std::string path = "X:\\";
  // Drive must be 0 to 25: 2 gives 'C'.
  path[0] = static_cast<char>('A' + drive);
  path += curDir;
  return path;
}
