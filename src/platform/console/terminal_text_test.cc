#include "platform/console/terminal_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string render(const std::string& bytes, bool utf8) {
  std::string out;
  renderForTerminal(bytes.data(), bytes.size(), utf8, &out);
  return out;
}

const std::string kStandIn = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

}  // namespace

TEST(RenderForTerminal, TableOfBytes) {
  struct Case {
    std::string bytes;
    std::string utf8;
    std::string other;  // a non-UTF-8 locale
  };
  const Case cases[] = {
      {"Abc 09~\t\n", "Abc 09~\t\n", "Abc 09~\t\n"},
      // Screen clear, OSC title and a bell from a tag: never raw.
      {"\x1b[2J", kStandIn + "[2J", "?[2J"},
      {"\x1b]0;pwn\x07", kStandIn + "]0;pwn" + kStandIn, "?]0;pwn?"},
      {std::string("\0\r\x7f", 3), kStandIn + kStandIn + kStandIn, "???"},
      // CP1252 in 0x80-0x9F; 0x9B would be CSI as a C1 control.
      {"\x80\x85\x92\x9b\x9f",
       "\xE2\x82\xAC\xE2\x80\xA6\xE2\x80\x99\xE2\x80\xBA"
       "\xC5\xB8",
       "?????"},
      // CP1252's unused slots.
      {"\x81\x8d\x8f\x90\x9d",
       kStandIn + kStandIn + kStandIn + kStandIn + kStandIn, "?????"},
      // ISO-8859-1 from 0xA0.
      {"\xa0\xe9\xff", "\xC2\xA0\xC3\xA9\xC3\xBF", "\xa0\xe9\xff"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(render(c.bytes, true), c.utf8);
    EXPECT_EQ(render(c.bytes, false), c.other);
  }
}

TEST(RenderForTerminal, EveryByteIsOneCharacterAndNoneIsAControl) {
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const std::string in(1, static_cast<char>(b));
    for (bool utf8 : {true, false}) {
      const std::string out = render(in, utf8);
      if (utf8) {
        // One character: a lead byte and its continuation bytes only.
        int leads = 0;
        for (unsigned char o : out) leads += (o & 0xC0) != 0x80;
        EXPECT_EQ(leads, 1);
      } else {
        EXPECT_EQ(out.size(), 1u);
      }
      const unsigned char first = static_cast<unsigned char>(out[0]);
      if (b != '\t' && b != '\n') {
        EXPECT_FALSE(first < 0x20 || first == 0x7F);
      }
      if (!utf8) {
        EXPECT_FALSE(first >= 0x80 && first < 0xA0);
      }
      if (utf8 && first == 0xC2) {
        // Not a C1 control (U+0080-U+009F) in UTF-8 either.
        EXPECT_GE(static_cast<unsigned char>(out[1]), 0xA0);
      }
    }
  }
}

// The wide form the Windows console gets shows each byte as the same
// character as the UTF-8 form does: one set of rules for both.
TEST(RenderForConsole, SameCharactersAsUtf8ForEveryByte) {
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const char byte = static_cast<char>(b);
    std::u16string wide;
    renderForConsole(&byte, 1, &wide);
    ASSERT_EQ(wide.size(), 1u);
    std::string fromWide;
    const char16_t c = wide[0];
    if (c < 0x80) {
      fromWide.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      fromWide.push_back(static_cast<char>(0xC0 | (c >> 6)));
      fromWide.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      fromWide.push_back(static_cast<char>(0xE0 | (c >> 12)));
      fromWide.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      fromWide.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    EXPECT_EQ(fromWide, render(std::string(1, byte), true));
  }
  std::u16string wide;
  renderForConsole("\x80\x1b\xe9", 3, &wide);
  EXPECT_EQ(wide, (std::u16string{0x20AC, 0xFFFD, 0x00E9}));
}

// What a message may quote of a name typed on the command line: no control
// of any kind, however encoded, and every valid UTF-8 letter as it is.
TEST(WithoutControls, TableOfTexts) {
  struct Case {
    const char* what;
    std::string text;
    std::string quoted;
  };
  const Case cases[] = {
      {"plain", "Rock 01.QVX", "Rock 01.QVX"},
      {"C0 and DEL",
       std::string("a\x1b[31m\t\n\r\0\x7f"
                   "b",
                   12),
       "a?[31m?????b"},
      {"raw CSI",
       "A\x9b"
       "31mB",
       "A?31mB"},
      {"raw C1 edges", "\x80\x9f", "??"},
      {"UTF-8 C1 (OSC, CSI, NEL)",
       "x\xc2\x9d"
       "0;t\xc2\x9b\xc2\x85y",
       "x?0;t??y"},
      {"UTF-8 letters",
       "Caf\xc3\xa9 \xc5\xbe\xc4\x9b \xe2\x82\xac \xf0\x9f\x8e\xb5",
       "Caf\xc3\xa9 \xc5\xbe\xc4\x9b \xe2\x82\xac \xf0\x9f\x8e\xb5"},
      {"NBSP, the first after C1", "\xc2\xa0", "\xc2\xa0"},
      {"Latin-1 letters", "Caf\xe9 \xff", "Caf\xe9 \xff"},
      {"overlong CSI", "\xc1\x9b|\xe0\x82\x9b", "\xc1?|\xe0??"},
      {"cut sequence", "\xc2", "\xc2"},
      {"cut before C1", "\xe2\x9b", "\xe2?"},
      {"surrogate", "\xed\xa0\x80", "\xed\xa0?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(withoutControls(c.text), c.quoted);
  }
}

TEST(RenderTyped, LettersAsTypedControlsAsStandIns) {
  struct Case {
    const char* name;
    std::string typed;
    std::string utf8;     // on a UTF-8 terminal
    std::string other;    // on a terminal of another locale
    std::u16string wide;  // on the Windows console (typed text is UTF-8)
  };
  const Case cases[] = {
      {"ascii", "C:\\Music", "C:\\Music", "C:\\Music", u"C:\\Music"},
      {"two-byte letters", "Les \xC3\x89toiles", "Les \xC3\x89toiles",
       "Les \xC3?toiles", u"Les \u00C9toiles"},
      {"three and four bytes", "\xE6\x98\x9F \xF0\x9F\x8E\xB5",
       "\xE6\x98\x9F \xF0\x9F\x8E\xB5", "\xE6?? \xF0??\xB5",
       u"\u661F \U0001F3B5"},
      // A C1 control in UTF-8 is no letter: its bytes are shown one by one.
      {"C1 control in UTF-8",
       "a\xC2\x9B"
       "b",
       "a\xC3\x82\xE2\x80\xBA"
       "b",
       "a\xC2?b", u"a\u00C2\u203Ab"},
      {"escape", "\x1b[2J", kStandIn + "[2J", "?[2J", u"\uFFFD[2J"},
      // Bytes that are no UTF-8 are the one-byte characters they always were.
      {"cut sequence", "\xC3", "\xC3\x83", "\xC3", u"\u00C3"},
      {"overlong", "\xC0\xAF", "\xC3\x80\xC2\xAF", "\xC0\xAF", u"\u00C0\u00AF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out;
    renderTypedForTerminal(c.typed.data(), c.typed.size(), true, &out);
    EXPECT_EQ(out, c.utf8);
    out.clear();
    renderTypedForTerminal(c.typed.data(), c.typed.size(), false, &out);
    EXPECT_EQ(out, c.other);
    std::u16string wide;
    renderTypedForConsole(c.typed.data(), c.typed.size(), &wide);
    EXPECT_EQ(wide, c.wide);
  }
}
