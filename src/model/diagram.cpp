// The staircase diagram: layout (PreDraw), drawing (Draw, DrawName,
// DrawLines) and hit test (ItemAtPos) of the sorted project table.

#include "model/diagram.h"

#include <algorithm>
#include <cmath>

#include "model/file.h"
#include "model/file_array.h"
#include "platform/files.h"
#include "platform/metafile.h"
#include "platform/hooks.h"
#include "settings/locations.h"
#include "settings/settings.h"
#include "settings/simplification.h"

namespace quillmap {

uint16_t Rayon = 1;
bool GenerationWord = false;
TDocumentationSink* GenerateurWord = nullptr;

TLogFont PoliceModele() {
  TLogFont f;
  f.Height = 52;
  f.Width = 20;
  f.Weight = 400;
  f.CharSet = 0;
  f.Quality = PROOF_QUALITY;
  f.PitchAndFamily = VARIABLE_PITCH | FF_ROMAN;
  f.FaceName = "Times New Roman";
  return f;
}

namespace {

// Rows never get lower than this, so that a large table stays legible.
constexpr int32_t kHauteurMinimale = 12;
// Columns between links never get narrower than this.
constexpr int32_t kEcartMinimal = 2;

uint16_t NbLiens(const TFile& f) {
  return uint16_t((f.ListeInterface ? f.ListeInterface->Nombre : 0) +
                  (f.ListeImplementation ? f.ListeImplementation->Nombre : 0));
}

bool Contient(const TRect& r, int32_t x, int32_t y) {
  return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

struct Grille {
  int32_t LargeurNom;
  int32_t Ecart;
};

// The staircase over a width: twice the average name length times the width
// available per character for the names, the rest shared among the links.
Grille Calcule(int32_t largeur, uint16_t C, uint16_t D, uint16_t W) {
  Grille g;
  g.LargeurNom = (C / D) * 2 * (largeur / C);
  g.Ecart = (largeur - g.LargeurNom) / W;
  return g;
}

// The smallest width above the area's for which each character still gets
// two units and each link column two units: where a large table would
// otherwise collapse to nothing.
int32_t LargeurSuffisante(int32_t largeur, uint16_t C, uint16_t D, uint16_t W) {
  const int64_t nom = 2 * int64_t(C / D);
  for (int64_t k = 2;; ++k) {
    int64_t w = std::max({k * C, nom * k + kEcartMinimal * int64_t(W), int64_t(largeur) + 1});
    if (w <= k * C + C - 1 && w / C == k) return int32_t(w);
    if (k > 1000000) return int32_t(std::min<int64_t>(w, INT32_MAX));
  }
}

// The length of the longest name written in a box: the staircase's units
// and the units not found; the basic units share the band.
size_t PlusLongNom(const TFileArray& table) {
  size_t n = 0;
  for (uint16_t i = 0; i < table.Nombre; ++i) {
    if (table.Elements[i]->Localisation != -2) n = std::max(n, table.Elements[i]->Nom.size());
  }
  return n;
}

// Below, with the drawing of the links.
void Surligne(TCanvas& DC, const std::vector<DiagramLink>& liens);

}  // namespace

void TFileArray::PreDraw(TRect& A) {
  if (Nombre == 0) return;
  NbNonTrouves = 0;
  NbBase = 0;
  for (uint16_t i = 0; i < Nombre; ++i) {
    if (Elements[i]->Localisation == -1) ++NbNonTrouves;
    if (Elements[i]->Localisation == -2) ++NbBase;
  }
  NbSpeciaux = uint16_t(NbBase + NbNonTrouves);
  NbLignes = uint16_t(Nombre - NbBase);

  // A table of basic units alone has no row: the band takes the whole area.
  const int32_t lignes = std::max<int32_t>(NbLignes, 1);
  bool agrandie = false;
  if ((A.Bottom - A.Top) / lignes < kHauteurMinimale) {
    A.Bottom = A.Top + kHauteurMinimale * lignes;
    agrandie = true;
  }
  HauteurLigne = (A.Bottom - A.Top) / lignes + 1;

  const uint16_t D = uint16_t(Nombre - NbSpeciaux);
  if (D == 0) {
    LargeurNom = A.Right;
    Ecart = 0;
    Rayon = 1;
    return;
  }
  uint16_t W = 0, C = 0;
  for (uint16_t i = NbSpeciaux; i < Nombre; ++i) {
    const TFile& f = *Elements[i];
    W = uint16_t(W + NbLiens(f) + 2);
    C = uint16_t(C + f.Nom.size());
  }
  C = std::max<uint16_t>(C, 1);
  W = std::max<uint16_t>(W, 1);
  int32_t largeur = A.Right - A.Left;
  Grille g;
  if (D < 3) {
    // One or two boxes: the staircase formula would give them the whole
    // width and nothing to the links; each box takes an equal share instead.
    g.LargeurNom = largeur / (D + 1);
    g.Ecart = (largeur - g.LargeurNom) / W;
    if (g.Ecart < kEcartMinimal) {
      largeur = g.LargeurNom + kEcartMinimal * W;
      g.Ecart = kEcartMinimal;
    }
  } else {
    g = Calcule(largeur, C, D, W);
    if (largeur / C < 2 || g.Ecart < kEcartMinimal) {
      largeur = LargeurSuffisante(largeur, C, D, W);
      g = Calcule(largeur, C, D, W);
      agrandie = true;
    }
  }
  LargeurNom = g.LargeurNom;
  Ecart = g.Ecart;
  // An enlarged area keeps rows and link columns legible, but its names
  // still share what the average name gets: in low rows that leaves a few
  // units of text. The name column widens so that the longest name can be
  // written with characters half a row wide.
  if (agrandie) {
    const int64_t large = int64_t(PlusLongNom(*this)) * HauteurLigne / 2;
    LargeurNom = int32_t(std::clamp<int64_t>(large, LargeurNom, INT32_MAX / 2));
  }
  A.Right = A.Left + LargeurNom + W * Ecart;
  A.Bottom = A.Top + (NbLignes + 1) * HauteurLigne;
  Rayon = uint16_t(std::max<int32_t>(Ecart / 2, 1));
}

void TFileArray::Draw(TCanvas& C, const TRect& A, const std::vector<DiagramLink>* surlignes) {
  if (Nombre > 0) {
    const TOptionsAeration& options = OptionsAeration();
    if (UBase) {
      if (NbBase < 1) {
        UBase->Cadre = TRect{};
      } else if (!(UBase->Aere && options.cbVignette)) {
        UBase->Cadre = A;
        UBase->Cadre.Top = NbLignes * HauteurLigne;
        HGDIOBJ avant = C.SelectObject(C.GetStockObject(WHITE_BRUSH));
        DessineCadre(C, UBase->Cadre, UBase->Nom, kCentreCentre);
        C.SelectObject(avant);
      }
    }
    TRect q{0, 0, LargeurNom, HauteurLigne};
    q.Top += (Nombre - NbSpeciaux) * HauteurLigne;
    q.Bottom += (Nombre - NbSpeciaux) * HauteurLigne;
    for (uint16_t i = NbSpeciaux; i < Nombre; ++i) {
      TFile& u = *Elements[i];
      const int32_t dx = (NbLiens(u) + 2) * Ecart;
      q.Left += dx;
      q.Right += dx;
      q.Top -= HauteurLigne;
      q.Bottom -= HauteurLigne;
      u.DrawName(C, q, uint16_t(Ecart));
    }
    for (int k = int(NbSpeciaux) - 1; k >= NbBase; --k) {
      const int32_t bas = (Nombre - k - 1) * HauteurLigne;
      Elements[k]->DrawName(C, TRect{0, bas, LargeurNom, HauteurLigne + bas}, uint16_t(Ecart));
    }
    for (uint16_t i = 0; i < Nombre; ++i) Elements[i]->DrawLines(C);
    if (surlignes) Surligne(C, *surlignes);
  }
  AfficheElement("");
}

TFile* TFileArray::ItemAtPos(int32_t x, int32_t y) const {
  if (Nombre == 0) return nullptr;
  for (uint16_t i = uint16_t(std::max<int32_t>(NbBase, 0)); i < Nombre; ++i) {
    if (Contient(Elements[i]->Cadre, x, y) && !Elements[i]->Aere) return Elements[i];
  }
  if (UBase && Contient(UBase->Cadre, x, y)) return UBase;
  return nullptr;
}

TRect ComposeDiagramme(TMetafile& mf, const std::vector<DiagramLink>* surlignes) {
  mf.Vide();
  TRect zone = kZoneDiagramme;
  if (Fichiers) Fichiers->PreDraw(zone);
  // The band and the root's box end on the area's last unit; the picture
  // keeps one more on the right and bottom, so that a reader that rounds
  // its edges otherwise still draws those lines.
  mf.Width = zone.Right + 1;
  mf.Height = zone.Bottom + 1;
  mf.SelectObject(mf.GetStockObject(BLACK_PEN));
  mf.SelectObject(mf.GetStockObject(BLACK_BRUSH));
  if (Fichiers) Fichiers->Draw(mf, zone, surlignes);
  return zone;
}

std::string TFile::NomImage() const {
  return ExpandeChemin(Parametres().RepertoireImages + "/" + Nom + ".BMP");
}

void TFile::DrawName(TCanvas& DC, const TRect& Q, uint16_t S) {
  AfficheElement(Nom);
  const TOptionsAeration& options = OptionsAeration();
  if (GenerationWord && GenerateurWord && Localisation >= 0 && !(Aere && options.cbDoc)) {
    GenerateurWord->AjouteUnite(Nom, NomImage(), NomComplet);
  }
  if (Aere && options.cbVignette) return;
  Cadre = Q;
  Ecart = S;
  if (ListeInterface) ListeInterface->Ecart = S;
  if (ListeImplementation) ListeImplementation->Ecart = S;
  const int32_t n = NbLiens(*this);
  if (Cadre.Right - n * S < Cadre.Left) Cadre.Left = std::max<int32_t>(Cadre.Right - (n + 2) * S, 0);

  int mode = DC.SetBkMode(TRANSPARENT);
  HGDIOBJ brosse = DC.SelectObject(DC.GetStockObject(WHITE_BRUSH));
  HGDIOBJ crayon = CrayonLocalisation(Localisation, DC);
  HGDIOBJ ancien = DC.SelectObject(crayon);
  DessineCadre(DC, Cadre, Nom, kCentreCentre);
  DC.SelectObject(brosse);
  DC.SelectObject(ancien);
  DC.SetBkMode(mode);
  DC.DeleteObject(crayon);

  XLien = Cadre.Right;
  YLien = (Cadre.Top + Cadre.Bottom) / 2;
}

namespace {

// The colour of a part of a link: its location's, or the highlight's, with
// a pen that many units wide.
struct Encre {
  int Localisation;
  bool Surligne = false;
  int32_t Largeur = 0;

  HGDIOBJ Crayon(TCanvas& DC) const {
    return Surligne ? DC.CreatePen(PS_SOLID, Largeur, kCouleurLienSurligne) : CrayonLocalisation(Localisation, DC);
  }
  HGDIOBJ Brosse(TCanvas& DC) const {
    return Surligne ? DC.CreateSolidBrush(kCouleurLienSurligne) : BrosseLocalisation(Localisation, DC);
  }
};

// A line from (x1, y1) to (x2, y2).
void Trait(TCanvas& DC, const Encre& encre, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  HGDIOBJ crayon = encre.Crayon(DC);
  HGDIOBJ ancien = DC.SelectObject(crayon);
  DC.MoveTo(x1, y1);
  DC.LineTo(x2, y2);
  DC.SelectObject(ancien);
  DC.DeleteObject(crayon);
}

// A shape, outline and fill.
template <typename Dessin>
void Plein(TCanvas& DC, const Encre& encre, Dessin dessin) {
  HGDIOBJ crayon = encre.Crayon(DC);
  HGDIOBJ brosse = encre.Brosse(DC);
  HGDIOBJ ancien_crayon = DC.SelectObject(crayon);
  HGDIOBJ ancienne_brosse = DC.SelectObject(brosse);
  dessin();
  DC.SelectObject(ancien_crayon);
  DC.SelectObject(ancienne_brosse);
  DC.DeleteObject(crayon);
  DC.DeleteObject(brosse);
}

// The link from U, at column c under its box (y), to the unit V it uses;
// highlighted, every part of it takes the highlight's colour.
void Lien(TCanvas& DC, const TFile& U, int32_t c, int32_t y, const TFile& V, bool surligne = false) {
  const TOptionsAeration& options = OptionsAeration();
  if (V.Aere && options.cbAmont) return;
  // A third of the step between link columns: thick enough to be found at
  // a glance, thin enough to keep the neighbouring links apart.
  const Encre de{U.Localisation, surligne, U.Ecart / 3};
  const Encre vers{V.Localisation, surligne, U.Ecart / 3};
  if (V.Localisation == -2) {
    if (UBase && UBase->Aere && options.cbAmont) return;
    Trait(DC, de, c, y, c, UBase ? UBase->Cadre.Top : y);
    return;
  }
  Trait(DC, de, c, y, c, V.YLien);
  Trait(DC, vers, c, V.YLien, V.XLien, V.YLien);
  Plein(DC, vers, [&] { DC.Ellipse(c - Rayon, V.YLien - Rayon, c + Rayon, V.YLien + Rayon); });
}

int32_t Taille(const std::unique_ptr<TFileArray>& liste) { return liste ? liste->Nombre : 0; }

// The links of one kind under U's box, each with its column: the interface
// links first from the left, then the implementation links.
template <typename Action>
void PourChaqueLien(const TFile& U, UseKind genre, Action action) {
  const int32_t NI = Taille(U.ListeInterface);
  const int32_t NM = Taille(U.ListeImplementation);
  const int32_t S = U.Ecart;
  const int32_t X = U.Cadre.Right - (NI + NM) * S;
  if (genre == UseKind::Interface) {
    for (int32_t i = 0; i < NI; ++i) action(X + i * S, *U.ListeInterface->Elements[i]);
  } else {
    for (int32_t i = 0; i < NM; ++i) action(X + (NI + i) * S, *U.ListeImplementation->Elements[i]);
  }
}

// The highlighted links, drawn over everything else.
void Surligne(TCanvas& DC, const std::vector<DiagramLink>& liens) {
  for (const DiagramLink& l : liens) {
    if (l.De == nullptr || l.Vers == nullptr) continue;
    const TFile& U = *l.De;
    if (U.Aere && OptionsAeration().cbAval) continue;
    PourChaqueLien(U, l.Genre, [&](int32_t c, const TFile& V) {
      if (&V == l.Vers) Lien(DC, U, c, U.Cadre.Bottom, V, true);
    });
  }
}

}  // namespace

void TFile::DrawLines(TCanvas& DC) {
  if (Aere && OptionsAeration().cbAval) return;
  const int32_t NI = Taille(ListeInterface);
  const int32_t NM = Taille(ListeImplementation);
  if (NI + NM == 0) return;
  const int32_t Y = Cadre.Bottom;
  const int32_t S = Ecart;
  const int32_t X = Cadre.Right - (NI + NM) * S;
  const Encre encre{Localisation};
  auto lien = [&](int32_t c, const TFile& V) { Lien(DC, *this, c, Y, V); };
  Plein(DC, encre, [&] { DC.Rectangle(X - S, Y - S, X + (NI - 1) * S + S / 2, Y); });
  PourChaqueLien(*this, UseKind::Interface, lien);
  Trait(DC, encre, X + NI * S - S / 2, Y, X + (NI + NM) * S, Y);
  PourChaqueLien(*this, UseKind::Implementation, lien);
}

void DessineCadre(TCanvas& DC, const TRect& Q, const std::string& texte, uint16_t alignement) {
  DC.Rectangle(Q.Left, Q.Top, Q.Right, Q.Bottom);
  EcritDansCadre(DC, Q, texte, alignement);
}

void EcritDansCadre(TCanvas& DC, const TRect& Q0, const std::string& texte, uint16_t alignement) {
  const TRect Q{Q0.Left + 2, Q0.Top + 2, Q0.Right - 2, Q0.Bottom - 2};
  TLogFont f = PoliceModele();
  const int32_t cible_l = int32_t(std::lround(Remplissage * (Q.Right - Q.Left)));
  const int32_t cible_h = int32_t(std::lround(Remplissage * (Q.Bottom - Q.Top)));
  // Neither side goes below 1: a font 0 high or wide asks for the reader's
  // default size, and a long name would then spill far out of its box.
  f.Width = std::max(1, texte.empty() ? cible_l : cible_l / int32_t(texte.size()));
  f.Height = std::max(1, cible_h);
  if (f.Height < 2 * f.Width) {
    f.Width = std::max(1, f.Height / 2);
  } else {
    f.Height = 2 * f.Width;
  }
  // Shrink one unit at a time; a side that fits (or reached 1) is settled
  // for good even if the other side's shrinking changes it later.
  TSize e = DC.ExtentAvec(f, texte);
  bool largeur_faite = false, hauteur_faite = false;
  while (!(largeur_faite && hauteur_faite)) {
    if (!largeur_faite) {
      if (e.cx > cible_l && f.Width > 1) {
        --f.Width;
      } else {
        largeur_faite = true;
      }
    }
    if (!hauteur_faite) {
      if (e.cy > cible_h && f.Height > 1) {
        --f.Height;
      } else {
        hauteur_faite = true;
      }
    }
    e = DC.ExtentAvec(f, texte);
  }

  HGDIOBJ police = DC.CreateFontIndirect(f);
  HGDIOBJ avant = DC.SelectObject(police);
  uint32_t align = TA_LEFT;
  int32_t x = Q.Left;
  switch (alignement & 0xFF) {
    case 2:
      align = TA_CENTER;
      x = (Q.Left + Q.Right) / 2;
      break;
    case 4:
      align = TA_RIGHT;
      x = Q.Right;
      break;
  }
  int32_t y = Q.Top;
  switch (alignement >> 8) {
    case 2:
      y = (Q.Top + Q.Bottom - f.Height) / 2;
      break;
    case 4:
      align |= TA_BOTTOM;
      y = Q.Bottom;
      break;
  }
  uint32_t align_avant = DC.SetTextAlign(align);
  DC.TextOut(x, y, texte);
  DC.SetTextAlign(align_avant);
  DC.SelectObject(avant);
  DC.DeleteObject(police);
}

}  // namespace quillmap
