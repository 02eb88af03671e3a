#include "bugreport/mail_message.h"

#include <cctype>

namespace quillmap {

namespace {

// RFC 5322: a line holds at most 998 octets before its CR LF.
constexpr size_t kLongueurLigneMax = 998;
// RFC 2045: an encoded line holds at most 76 characters, "=" of a soft
// break included.
constexpr size_t kLongueurLigneQp = 76;

std::string_view SansBlancs(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool EgalSansCasse(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// The lines of a text, whatever its line ends (CR LF, LF or CR); a text that
// ends with a line end has no empty line after it.
std::vector<std::string_view> Lignes(std::string_view texte) {
  std::vector<std::string_view> lignes;
  size_t debut = 0;
  size_t i = 0;
  while (i < texte.size()) {
    char c = texte[i];
    if (c == '\r' || c == '\n') {
      lignes.push_back(texte.substr(debut, i - debut));
      i += (c == '\r' && i + 1 < texte.size() && texte[i + 1] == '\n') ? 2 : 1;
      debut = i;
    } else {
      ++i;
    }
  }
  if (debut < texte.size()) lignes.push_back(texte.substr(debut));
  return lignes;
}

bool EstAscii(std::string_view s) {
  for (unsigned char c : s) {
    if (c >= 0x80) return false;
  }
  return true;
}

void AjouteQuotedPrintable(std::string& sortie, std::string_view ligne) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  size_t colonne = 0;
  for (size_t i = 0; i < ligne.size(); ++i) {
    const auto c = static_cast<unsigned char>(ligne[i]);
    const bool derniere = i + 1 == ligne.size();
    // A blank at the end of a line would be dropped on the way: encoded.
    const bool tel_quel = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !derniere);
    const size_t largeur = tel_quel ? 1 : 3;
    if (colonne + largeur > kLongueurLigneQp - 1) {
      sortie += "=\r\n";
      colonne = 0;
    }
    if (tel_quel) {
      sortie += static_cast<char>(c);
    } else {
      sortie += '=';
      sortie += kHex[c >> 4];
      sortie += kHex[c & 15];
    }
    colonne += largeur;
  }
}

}  // namespace

std::optional<ServeurSmtp> AnalyseServeur(std::string_view texte, int port_par_defaut) {
  texte = SansBlancs(texte);
  ServeurSmtp serveur;
  serveur.Port = port_par_defaut;
  std::string_view port;
  if (!texte.empty() && texte.front() == '[') {
    const size_t fin = texte.find(']');
    if (fin == std::string_view::npos) return std::nullopt;
    serveur.Hote = std::string(texte.substr(1, fin - 1));
    std::string_view reste = texte.substr(fin + 1);
    if (!reste.empty()) {
      if (reste.front() != ':') return std::nullopt;
      port = reste.substr(1);
      if (port.empty()) return std::nullopt;
    }
  } else {
    const size_t deux_points = texte.find(':');
    if (deux_points != std::string_view::npos && texte.find(':', deux_points + 1) == std::string_view::npos) {
      serveur.Hote = std::string(texte.substr(0, deux_points));
      port = texte.substr(deux_points + 1);
      if (port.empty()) return std::nullopt;
    } else {
      serveur.Hote = std::string(texte);
    }
  }
  if (serveur.Hote.empty()) return std::nullopt;
  if (!port.empty()) {
    if (port.size() > 5) return std::nullopt;
    int valeur = 0;
    for (char c : port) {
      if (c < '0' || c > '9') return std::nullopt;
      valeur = valeur * 10 + (c - '0');
    }
    if (valeur < 1 || valeur > 65535) return std::nullopt;
    serveur.Port = valeur;
  }
  return serveur;
}

bool ContientControle(std::string_view texte) {
  for (unsigned char c : texte) {
    if (c < 32 || c == 127) return true;
  }
  return false;
}

std::string AdresseDe(std::string_view valeur) {
  const size_t ouvre = valeur.rfind('<');
  if (ouvre != std::string_view::npos) {
    const size_t ferme = valeur.find('>', ouvre);
    if (ferme != std::string_view::npos) valeur = valeur.substr(ouvre + 1, ferme - ouvre - 1);
  }
  return std::string(SansBlancs(valeur));
}

std::vector<std::string> AdressesDe(std::string_view valeur) {
  std::vector<std::string> adresses;
  bool guillemets = false;
  int chevrons = 0;
  size_t debut = 0;
  for (size_t i = 0; i <= valeur.size(); ++i) {
    const char c = i < valeur.size() ? valeur[i] : ',';
    if (c == '"') guillemets = !guillemets;
    if (!guillemets && c == '<') ++chevrons;
    if (!guillemets && c == '>' && chevrons > 0) --chevrons;
    if (c == ',' && ((!guillemets && chevrons == 0) || i == valeur.size())) {
      std::string adresse = AdresseDe(valeur.substr(debut, i - debut));
      if (!adresse.empty()) adresses.push_back(std::move(adresse));
      debut = i + 1;
    }
  }
  return adresses;
}

CodageCorps CodagePour(std::string_view corps) {
  if (!EstAscii(corps)) return CodageCorps::QuotedPrintable;
  for (std::string_view ligne : Lignes(corps)) {
    if (ligne.size() > kLongueurLigneMax || ligne.find('\0') != std::string_view::npos) {
      return CodageCorps::QuotedPrintable;
    }
  }
  return CodageCorps::SeptBits;
}

std::string CorpsTransmis(std::string_view corps, CodageCorps codage) {
  std::string sortie;
  sortie.reserve(corps.size() + corps.size() / 16 + 8);
  for (std::string_view ligne : Lignes(corps)) {
    const size_t debut = sortie.size();
    if (codage == CodageCorps::QuotedPrintable) {
      AjouteQuotedPrintable(sortie, ligne);
    } else {
      sortie += ligne;
    }
    sortie += "\r\n";
    // The server takes a line holding a lone "." for the end of the data:
    // every line that starts with one gets another, which it removes. A
    // soft break may start a line too, so the lines are those just written.
    for (size_t i = debut; i < sortie.size();) {
      if (sortie[i] == '.') {
        sortie.insert(i, 1, '.');
        ++i;
      }
      const size_t fin = sortie.find("\r\n", i);
      i = fin + 2;
    }
  }
  return sortie;
}

bool NomEnTeteValide(std::string_view nom) {
  if (nom.empty()) return false;
  for (unsigned char c : nom) {
    if (c <= 32 || c >= 127 || c == ':') return false;
  }
  return true;
}

std::string EnTetesTransmis(const EnTetes& entetes, std::string_view date, CodageCorps codage, bool corps_ascii) {
  auto donne = [&entetes](std::string_view nom) {
    for (const auto& [n, v] : entetes) {
      if (EgalSansCasse(n, nom)) return true;
    }
    return false;
  };
  std::string sortie;
  for (const auto& [nom, valeur] : entetes) {
    sortie += nom;
    sortie += valeur.empty() ? ":" : ": ";
    sortie += valeur;
    sortie += "\r\n";
  }
  auto ajoute = [&](std::string_view nom, std::string_view valeur) {
    if (donne(nom)) return;
    sortie += nom;
    sortie += ": ";
    sortie += valeur;
    sortie += "\r\n";
  };
  ajoute("Date", date);
  ajoute("MIME-Version", "1.0");
  ajoute("Content-Type", corps_ascii ? "text/plain; charset=US-ASCII" : "text/plain; charset=UTF-8");
  ajoute("Content-Transfer-Encoding", codage == CodageCorps::QuotedPrintable ? "quoted-printable" : "7bit");
  sortie += "\r\n";
  return sortie;
}

}  // namespace quillmap
