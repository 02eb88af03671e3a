#include "word/office/word_texts.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace quillmap::office {

namespace {

constexpr const char* kJoursFr[] = {"dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"};
constexpr const char* kJoursEn[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr const char* kMoisFr[] = {"janvier", "f\xE9vrier", "mars",      "avril",   "mai",      "juin",
                                   "juillet", "ao\xFBt",    "septembre", "octobre", "novembre", "d\xE9" "cembre"};
constexpr const char* kMoisEn[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

std::string Nombre(int v, int chiffres) {
  char tampon[16];
  std::snprintf(tampon, sizeof tampon, "%0*d", chiffres, v);
  return tampon;
}

// The short name: the first three letters, with a period in French.
std::string Court(const char* nom, bool francais) {
  std::string s(nom);
  if (s.size() <= 4) return s;
  return s.substr(0, francais ? 4 : 3) + (francais ? "." : "");
}

}  // namespace

std::string ImageDate(std::string_view image, const std::tm& t) {
  const bool francais = image.find_first_of("ja") != std::string_view::npos ||
                        image.find_first_of("dy") == std::string_view::npos;
  const char* const* jours = francais ? kJoursFr : kJoursEn;
  const char* const* mois = francais ? kMoisFr : kMoisEn;
  std::string sortie;
  size_t i = 0;
  while (i < image.size()) {
    const char c = image[i];
    if (c == '\'') {
      const size_t fin = image.find('\'', i + 1);
      sortie += image.substr(i + 1, (fin == std::string_view::npos ? image.size() : fin) - i - 1);
      i = fin == std::string_view::npos ? image.size() : fin + 1;
      continue;
    }
    if (image.substr(i, 5) == "AM/PM" || image.substr(i, 5) == "am/pm") {
      const bool apres = t.tm_hour >= 12;
      sortie += c == 'A' ? (apres ? "PM" : "AM") : (apres ? "pm" : "am");
      i += 5;
      continue;
    }
    size_t n = 1;
    while (i + n < image.size() && image[i + n] == c) ++n;
    const int heure12 = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
    switch (c) {
      case 'j':
      case 'd':
        sortie += n >= 4 ? std::string(jours[t.tm_wday])
                  : n == 3 ? Court(jours[t.tm_wday], francais)
                           : Nombre(t.tm_mday, int(n));
        break;
      case 'M':
        sortie += n >= 4 ? std::string(mois[t.tm_mon]) : n == 3 ? Court(mois[t.tm_mon], francais) : Nombre(t.tm_mon + 1, int(n));
        break;
      case 'a':
      case 'y':
        if (n == 1) {
          sortie += c;  // not a code alone: the "a" of "at"
        } else {
          sortie += n >= 3 ? Nombre(t.tm_year + 1900, 4) : Nombre(t.tm_year % 100, 2);
        }
        break;
      case 'H':
        sortie += Nombre(t.tm_hour, int(std::min<size_t>(n, 2)));
        break;
      case 'h':
        sortie += Nombre(heure12, int(std::min<size_t>(n, 2)));
        break;
      case 'm':
        sortie += Nombre(t.tm_min, int(std::min<size_t>(n, 2)));
        break;
      case 's':
        sortie += Nombre(t.tm_sec, int(std::min<size_t>(n, 2)));
        break;
      default:
        sortie.append(n, c);
        break;
    }
    i += n;
  }
  return sortie;
}

std::optional<double> PointsDeTexte(std::string_view texte) {
  std::string nombre;
  size_t i = 0;
  while (i < texte.size() && texte[i] == ' ') ++i;
  if (i < texte.size() && (texte[i] == '-' || texte[i] == '+')) nombre += texte[i++];
  bool chiffres = false;
  bool separateur = false;
  for (; i < texte.size(); ++i) {
    const char c = texte[i];
    if (c >= '0' && c <= '9') {
      nombre += c;
      chiffres = true;
    } else if ((c == ',' || c == '.') && !separateur) {
      nombre += '.';
      separateur = true;
    } else {
      break;
    }
  }
  if (!chiffres) return std::nullopt;
  while (i < texte.size() && texte[i] == ' ') ++i;
  std::string unite(texte.substr(i));
  while (!unite.empty() && unite.back() == ' ') unite.pop_back();
  for (char& c : unite) c = char(std::tolower((unsigned char)c));
  const double v = std::strtod(nombre.c_str(), nullptr);
  if (unite.empty() || unite == "cm") return v * kPointsParCm;
  if (unite == "mm") return v * kPointsParCm / 10;
  if (unite == "pt") return v;
  if (unite == "pi" || unite == "li") return v * 12;
  if (unite == "po" || unite == "in" || unite == "\"") return v * 72;
  return std::nullopt;
}

std::string TexteDePoints(double points) {
  char tampon[32];
  std::snprintf(tampon, sizeof tampon, "%.2f", std::round(points / kPointsParCm * 100) / 100);
  std::string s(tampon);
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  for (char& c : s) {
    if (c == '.') c = ',';
  }
  return s + " cm";
}

}  // namespace quillmap::office
