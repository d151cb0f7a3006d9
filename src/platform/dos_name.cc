#include "platform/dos_name.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr size_t kBaseSize = 8;
constexpr size_t kExtSize = 3;
constexpr size_t kDirNameSize = 8;
// Beyond this the tail alone would fill the basis.
constexpr long kMaxTail = 9999999;

char upper(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A')
                                : static_cast<char>(c);
}

char lower(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a')
                                : static_cast<char>(c);
}

bool isLegalPart(std::string_view part, size_t maxSize) {
  if (part.empty() || part.size() > maxSize) return false;
  return std::all_of(part.begin(), part.end(), [](char c) {
    return isLegalDosChar(static_cast<unsigned char>(c));
  });
}

bool fitsAsIs(const HostEntry& entry) {
  return isValidDosName(entry.name) &&
         (!entry.isDir || entry.name.size() <= kDirNameSize);
}

// The alias's ingredients: a basis of up to 8 and an extension of up to 3
// mapped characters.
struct AliasParts {
  std::string basis;
  std::string ext;
};

char mapChar(unsigned char c) { return isLegalDosChar(c) ? upper(c) : '_'; }

AliasParts splitForAlias(std::string_view name) {
  std::string kept;
  for (char c : name) {
    if (c != ' ') kept += c;
  }
  size_t start = kept.find_first_not_of('.');
  std::string_view rest = start == std::string::npos
                              ? std::string_view()
                              : std::string_view(kept).substr(start);
  size_t dot = rest.rfind('.');
  std::string_view base = rest.substr(0, dot);
  std::string_view ext =
      dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);

  AliasParts parts;
  for (char c : base) {
    if (parts.basis.size() == kBaseSize) break;
    if (c != '.') parts.basis += mapChar(static_cast<unsigned char>(c));
  }
  if (parts.basis.empty()) parts.basis = "_";
  for (char c : ext) {
    if (parts.ext.size() == kExtSize) break;
    parts.ext += mapChar(static_cast<unsigned char>(c));
  }
  return parts;
}

std::string aliasFor(const AliasParts& parts, long n, bool isDir) {
  std::string tail = "~" + std::to_string(n);
  std::string alias = parts.basis.substr(0, std::min(parts.basis.size(),
                                                     kBaseSize - tail.size())) +
                      tail;
  // A directory drops an extension that would not fit its 8 characters.
  if (!parts.ext.empty() &&
      (!isDir || alias.size() + 1 + parts.ext.size() <= kDirNameSize)) {
    alias += "." + parts.ext;
  }
  return alias;
}

}  // namespace

bool isLegalDosChar(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
      (c >= '0' && c <= '9')) {
    return true;
  }
  static constexpr std::string_view kPunctuation = "!#$%&'()-@^_`{}~";
  return kPunctuation.find(static_cast<char>(c)) != std::string_view::npos;
}

bool isValidDosName(std::string_view name) {
  size_t dot = name.find('.');
  if (dot == std::string_view::npos) return isLegalPart(name, kBaseSize);
  return isLegalPart(name.substr(0, dot), kBaseSize) &&
         isLegalPart(name.substr(dot + 1), kExtSize);
}

std::string foldDosName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = upper(static_cast<unsigned char>(c));
  return folded;
}

bool hostNameLess(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char ca = lower(static_cast<unsigned char>(a[i]));
    unsigned char cb = lower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

std::vector<std::string> makeDosNames(const std::vector<HostEntry>& entries) {
  // The sets hold views of strings that stay put until the end: the folded
  // names, the previous names' keys and the names handed out.
  std::vector<std::string> names(entries.size());
  std::vector<std::string> folded(entries.size());
  std::unordered_set<std::string_view> hostNames;
  hostNames.reserve(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    folded[i] = foldDosName(entries[i].name);
    hostNames.insert(folded[i]);
  }
  std::unordered_set<std::string_view> taken;
  taken.reserve(entries.size() * 2);

  // Names handed out before keep their owners.
  std::vector<std::string> previousKeys(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string& previous = entries[i].previous;
    if (previous.empty() ||
        (entries[i].isDir && previous.size() > kDirNameSize)) {
      continue;
    }
    previousKeys[i] = foldDosName(previous);
    const std::string& key = previousKeys[i];
    if ((key == folded[i] || hostNames.count(key) == 0) &&
        taken.insert(key).second) {
      names[i] = previous;
    }
  }
  // Then valid names, so that no alias can take the name of a file that
  // already has it; the first of a set of case twins keeps it.
  for (size_t i = 0; i < entries.size(); ++i) {
    if (names[i].empty() && fitsAsIs(entries[i]) &&
        taken.insert(folded[i]).second) {
      names[i] = entries[i].name;
    }
  }
  // Nor may an alias look like another entry's host name, or a lookup by
  // that name would become ambiguous.
  taken.insert(hostNames.begin(), hostNames.end());

  // The next tail worth trying per basis, so that a run of similar names
  // costs one probe each rather than a rescan from ~1.
  std::unordered_map<std::string, long> nextTail;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!names[i].empty()) continue;
    AliasParts parts = splitForAlias(entries[i].name);
    std::string key = parts.basis.substr(0, kBaseSize - 2) + '.' + parts.ext +
                      (entries[i].isDir ? "/" : "");
    long& n = nextTail.try_emplace(key, 1).first->second;
    // An alias is upper case already: it is its own key.
    names[i] = aliasFor(parts, n, entries[i].isDir);
    while (!taken.insert(names[i]).second && n < kMaxTail) {
      names[i] = aliasFor(parts, ++n, entries[i].isDir);
    }
    ++n;
  }
  return names;
}
