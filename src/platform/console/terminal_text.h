// How bytes are shown on a terminal: tag texts and names come from files, so
// no byte of theirs may act on the terminal.
#ifndef QUAVRIX_PLATFORM_CONSOLE_TERMINAL_TEXT_H_
#define QUAVRIX_PLATFORM_CONSOLE_TERMINAL_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>

// Appends the terminal form of data[0..size) to *out, one column per byte.
// Tab, line end and printable ASCII pass unchanged; any other control byte
// becomes a visible stand-in (U+FFFD in UTF-8, else '?'). Bytes 0x80-0xFF are
// read as ID3v1 tags mean them (ISO-8859-1, CP1252 for 0x80-0x9F): with utf8
// they are encoded in UTF-8 (CP1252's unused slots become the stand-in);
// without, 0x80-0x9F become the stand-in, since they are C1 controls there, and
// 0xA0-0xFF pass.
void renderForTerminal(const char* data, size_t size, bool utf8,
                       std::string* out);

// The character a byte stands for on screen, by the rules above: the byte
// itself for tab, line end and printable ASCII, its ISO-8859-1 / CP1252
// meaning for 0x80-0xFF, U+FFFD for every control byte and unused slot.
uint16_t shownCodePoint(unsigned char b);

// Appends the UTF-16 form of data[0..size) to *out, one unit per byte, for a
// console that takes wide characters (the Windows console).
void renderForConsole(const char* data, size_t size, std::u16string* out);

// Outside text (a name or an option typed on the command line) as a message
// written to a stream may quote it: each C0 control, DEL and C1 control,
// raw (0x80-0x9F) or UTF-8-encoded (U+0080-U+009F), becomes '?', so that
// no name can send the terminal a command or break the message's line.
// Valid UTF-8 characters and the other bytes pass unchanged.
std::string withoutControls(const std::string& text);

// Appends the terminal form of text the user typed, which is in the
// terminal's own encoding: with utf8, every well-formed UTF-8 sequence of a
// printable character (U+00A0 up) passes unchanged; every other byte is
// rendered as renderForTerminal renders it. Without utf8 the bytes are the
// terminal's own and are rendered as renderForTerminal renders them.
void renderTypedForTerminal(const char* data, size_t size, bool utf8,
                            std::string* out);

// The same for a console that takes wide characters, where typed text is
// kept in UTF-8: each well-formed sequence of a printable character becomes
// its UTF-16 form, every other byte what renderForConsole makes of it.
void renderTypedForConsole(const char* data, size_t size, std::u16string* out);

// True when the user's locale (LC_CTYPE from the environment) uses UTF-8.
// Leaves the program's own locale as it was.
bool localeIsUtf8();

#endif  // QUAVRIX_PLATFORM_CONSOLE_TERMINAL_TEXT_H_
