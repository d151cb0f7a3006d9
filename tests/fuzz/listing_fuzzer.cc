// A catalogue file -> the catalogue check and the three listings, each held
// to what a program reading it relies on, whatever the bytes:
//   - TSV: a header line and one line of 19 fields per whole record;
//   - JSON: one array of as many objects, each with 19 members, that a
//     strict JSON parser accepts;
//   - M3U: #EXTM3U and two lines per record, an #EXTINF line and a path,
//     or for a song not found one line on standard error;
//   - all of it UTF-8, with no control byte but the line end (and the tab
//     between TSV fields).
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/catalogue_check.h"
#include "listing/list_catalogue.h"
#include "platform/platform.h"
#include "platform/testing/memory_disk.h"
#include "platform/testing/string_output.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// Strict UTF-8: no overlong forms, surrogates or code points past U+10FFFF.
bool validUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    size_t n = b < 0x80                ? 1
               : b >= 0xC2 && b < 0xE0 ? 2
               : b >= 0xE0 && b < 0xF0 ? 3
               : b >= 0xF0 && b < 0xF5 ? 4
                                       : 0;
    if (n == 0 || i + n > text.size()) return false;
    uint32_t code = n == 1 ? b : b & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
      const unsigned char c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      code = code << 6 | (c & 0x3F);
    }
    if ((n == 3 && (code < 0x800 || (code >= 0xD800 && code < 0xE000))) ||
        (n == 4 && (code < 0x10000 || code > 0x10FFFF))) {
      return false;
    }
    i += n;
  }
  return true;
}

bool onlyLineControls(const std::string& text, bool tabs) {
  for (char c : text) {
    const unsigned char b = static_cast<unsigned char>(c);
    if ((b < 0x20 || b == 0x7F) && c != '\n' && !(tabs && c == '\t')) {
      return false;
    }
  }
  return true;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0, at;
  while ((at = text.find('\n', start)) != std::string::npos) {
    out.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  check(start == text.size());  // every line ended
  return out;
}

// A strict JSON parser (RFC 8259) that only says whether the text is JSON;
// it counts the top array's elements and each object's members.
struct Json {
  const std::string& s;
  size_t i = 0;
  std::vector<size_t> members;  // per object met

  void blanks() {
    while (i < s.size() &&
           (s[i] == ' ' || s[i] == '\n' || s[i] == '\t' || s[i] == '\r')) {
      ++i;
    }
  }
  bool take(char c) {
    blanks();
    if (i < s.size() && s[i] == c) return ++i, true;
    return false;
  }
  bool word(const char* w) {
    const std::string text = w;
    if (s.compare(i, text.size(), text) != 0) return false;
    i += text.size();
    return true;
  }
  bool string() {
    if (!take('"')) return false;
    while (i < s.size() && s[i] != '"') {
      const unsigned char b = static_cast<unsigned char>(s[i]);
      if (b < 0x20) return false;
      if (s[i++] == '\\') {
        if (i >= s.size()) return false;
        const char e = s[i++];
        if (e == 'u') {
          for (int k = 0; k < 4; ++k, ++i) {
            if (i >= s.size() ||
                !std::isxdigit(static_cast<unsigned char>(s[i])))
              return false;
          }
        } else if (std::string("\"\\/bfnrt").find(e) == std::string::npos) {
          return false;
        }
      }
    }
    return i++ < s.size();
  }
  bool digits() {
    const size_t from = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    return i > from;
  }
  bool number() {
    if (i < s.size() && s[i] == '-') ++i;
    if (i < s.size() && s[i] == '0') {
      ++i;
    } else if (!digits()) {
      return false;
    }
    if (i < s.size() && s[i] == '.' && (++i, !digits())) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
      ++i;
      if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
      if (!digits()) return false;
    }
    return true;
  }
  bool value(size_t* count = nullptr) {
    blanks();
    if (i >= s.size()) return false;
    const char c = s[i];
    if (c == '"') return string();
    if (c == '{') {
      ++i;
      size_t n = 0;
      if (!take('}')) {
        do {
          if (!string() || !take(':') || !value()) return false;
          ++n;
        } while (take(','));
        if (!take('}')) return false;
      }
      members.push_back(n);
      return true;
    }
    if (c == '[') {
      ++i;
      size_t n = 0;
      if (!take(']')) {
        do {
          if (!value()) return false;
          ++n;
        } while (take(','));
        if (!take(']')) return false;
      }
      if (count) *count = n;
      return true;
    }
    if (c == 't') return word("true");
    if (c == 'f') return word("false");
    if (c == 'n') return word("null");
    return number();
  }
};

// The listing on standard output; what went to standard error in *errors.
std::string listed(MemoryDisk* disk, ListFormat format, int32_t* numRecords,
                   std::string* errors = nullptr) {
  CatalogueHeader header;
  CatalogueCheck fault;
  std::unique_ptr<File> file = openCatalogue("LIST.QVX", &header, &fault);
  if (!file) return "";
  *numRecords =
      header.end > header.first
          ? (header.end - header.first) / static_cast<int32_t>(kRecordSize)
          : 0;
  if (*numRecords > kMaxRecords) *numRecords = kMaxRecords;  // and a line
  StringOutput out, err;
  check(listCatalogue(file.get(), header, format, &out, &err));
  if (errors != nullptr) *errors = err.text();
  (void)disk;
  return out.text();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryDisk disk;
  disk.file("LIST.QVX") =
      std::string(reinterpret_cast<const char*>(data), size);
  ScopedDisk scopedDisk(&disk);
  int32_t numRecords = -1;

  const std::string tsv = listed(&disk, ListFormat::kTsv, &numRecords);
  if (numRecords < 0) return 0;  // no catalogue: nothing is listed
  check(validUtf8(tsv) && onlyLineControls(tsv, true));
  const std::vector<std::string> rows = lines(tsv);
  check(rows.size() == static_cast<size_t>(numRecords) + 1);
  // Every row has the header's fields, whatever the tags hold.
  const auto tabsOf = [](const std::string& row) {
    size_t tabs = 0;
    for (char c : row) tabs += c == '\t';
    return tabs;
  };
  const size_t numFields = tabsOf(rows.front()) + 1;
  for (const std::string& row : rows) check(tabsOf(row) + 1 == numFields);

  const std::string json = listed(&disk, ListFormat::kJson, &numRecords);
  check(validUtf8(json) && onlyLineControls(json, false));
  Json parser{json, 0, {}};
  size_t numSongs = 0;
  check(parser.value(&numSongs));
  parser.blanks();
  check(parser.i == json.size());
  check(numSongs == static_cast<size_t>(numRecords));
  for (size_t n : parser.members) check(n == numFields);

  // A song whose file is not found is left out with one line of its own.
  std::string errors;
  const std::string m3u = listed(&disk, ListFormat::kM3u, &numRecords, &errors);
  check(validUtf8(m3u) && onlyLineControls(m3u, false));
  check(validUtf8(errors) && onlyLineControls(errors, false));
  const std::vector<std::string> entries = lines(m3u);
  size_t numLeftOut = 0;
  for (const std::string& line : lines(errors)) {
    numLeftOut += line.ends_with("; left out of the playlist");
  }
  check(entries.size() ==
        2 * (static_cast<size_t>(numRecords) - numLeftOut) + 1);
  check(entries[0] == "#EXTM3U");
  for (size_t k = 1; k < entries.size(); k += 2) {
    check(entries[k].compare(0, 8, "#EXTINF:") == 0);
    check(!entries[k + 1].empty() && entries[k + 1][0] != '#');
  }
  return 0;
}
