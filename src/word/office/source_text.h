#pragma once
// A unit's source as the book shows it, decoded from the file's bytes the way
// the program's source window decodes them: UTF-8 when every byte belongs to
// valid UTF-8 and some are not ASCII, else Windows-1252 (the sources' own
// code page). A UTF-8 byte order mark at the start is dropped (the window
// shows nothing for it). CR LF, LF and CR each end a line. A NUL, and every
// other control character but the tab, becomes U+FFFD, the replacement
// character: the window shows nothing legible for them, and the book's files
// cannot hold them.

#include <string>
#include <string_view>

namespace quillmap::office {

// The text in UTF-16, each line end a '\r' (the word processor's paragraph
// end); a last line without a line end has none.
std::u16string TexteSource(std::string_view octets);

}  // namespace quillmap::office
