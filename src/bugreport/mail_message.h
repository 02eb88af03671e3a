#pragma once
// The bytes of a mail as the SMTP control hands them to the server, and the
// small texts it reads from what the window gives: the server to reach, the
// envelope addresses. Plain functions over UTF-8 bytes, no sockets, so that
// every rule of the message's form is tested on its own.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillmap {

// "host", "host:port", "[v6 address]" or "[v6 address]:port"; a bare IPv6
// address (two colons or more) names no port. Blanks around are ignored.
struct ServeurSmtp {
  std::string Hote;
  int Port = 25;
};
// nullopt when the host is empty or the port is not a number from 1 to 65535.
std::optional<ServeurSmtp> AnalyseServeur(std::string_view texte, int port_par_defaut);

// True when the text holds a control character (CR, LF, NUL, tab and the
// rest of 0-31, DEL): such a text would end a header or a command line early
// and let what follows be read as another header or command.
bool ContientControle(std::string_view texte);

// The address of a header such as "From": the part between "<" and ">" when
// there is one, else the whole text; blanks trimmed.
std::string AdresseDe(std::string_view valeur);
// The addresses of a list header ("To", "CC"): comma-separated, empty items
// skipped. Commas inside quotes or angle brackets do not separate.
std::vector<std::string> AdressesDe(std::string_view valeur);

using EnTetes = std::vector<std::pair<std::string, std::string>>;

// How a body is carried: as it is when it is ASCII with no line longer than
// the 998 octets a mail line may hold, else quoted-printable.
enum class CodageCorps { SeptBits, QuotedPrintable };
CodageCorps CodagePour(std::string_view corps);

// The body as it goes after DATA: line ends made CR LF (a lone LF or CR
// counts as one), encoded as codage says, every line that starts with "."
// given a second one. Ends with CR LF unless empty; the terminating ".\r\n"
// is not part of it.
std::string CorpsTransmis(std::string_view corps, CodageCorps codage);

// The header lines, each "Name: value\r\n", in the order given, followed by
// the headers a mail needs and that were not given: Date (date, already in
// RFC 5322 form), MIME-Version, Content-Type (text/plain with the charset the
// body needs) and Content-Transfer-Encoding; then the empty line.
std::string EnTetesTransmis(const EnTetes& entetes, std::string_view date, CodageCorps codage, bool corps_ascii);

// Names a header may have: printable ASCII other than ":" and blanks.
bool NomEnTeteValide(std::string_view nom);

}  // namespace quillmap
