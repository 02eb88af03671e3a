#include "render/png_render.h"

#include <QImage>
#include <QString>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/errors.h"
#include "render/band_render.h"
#include "render/image_render.h"
#include "render/png_writer.h"

namespace quillmap {
namespace {

// A piece of the file is that many bands, drawn by one thread: a text
// across two of them is rendered once, its glyphs then found in that
// thread's caches.
constexpr int kBandesParMorceau = kLignesPngParMorceau / kLignesPngParBloc;

bool Gris(TColor c) { return GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c); }

// Whether every pen, brush and text of the picture is a grey (the stock
// objects are): drawn on white, its pixels are then greys too.
bool CouleursGrises(const TMetafile& image) {
  using Type = TEnregistrement::Type;
  for (const TEnregistrement& e : image.Enregistrements()) {
    if ((e.type == Type::CreatePen && !Gris(TColor(e.c))) ||
        ((e.type == Type::CreateBrush || e.type == Type::SetTextColor) && !Gris(TColor(e.a)))) {
      return false;
    }
  }
  return true;
}

struct Resultat {
  std::vector<MorceauPng> morceaux;
  bool refusee = false;  // in grey, a pixel was not grey
  bool queDesGris = true;
};

// One writing of the file in one colour type. The image's pieces (each
// kLignesPngParMorceau rows, kBandesParMorceau bands) are drawn, laid out
// and compressed on the drawing threads, each taking the next piece left
// as soon as it is done with one.
class Passe {
 public:
  Passe(const DecoupeBandes& decoupe, bool gris, int fils)
      : decoupe_(decoupe),
        gris_(gris),
        fils_(fils),
        morceaux_(size_t((decoupe.Bandes() + kBandesParMorceau - 1) / kBandesParMorceau)) {}

  Resultat Ecrit() {
    std::vector<std::thread> fils;
    try {
      for (int t = 1; t < fils_; ++t) fils.emplace_back([this] { Dessine(); });
    } catch (const std::system_error&) {
      // Fewer threads: the calling one does what is left.
    }
    Dessine();
    for (std::thread& f : fils) f.join();
    if (erreur_) std::rethrow_exception(erreur_);
    Resultat r;
    r.refusee = refusee_;
    r.queDesGris = ecarts_ == 0;
    r.morceaux = std::move(morceaux_);
    return r;
  }

 private:
  void Dessine() {
    try {
      PinceauBandes pinceau(decoupe_);
      CompresseurPng compresseur;
      const int largeur = decoupe_.Taille().width(), bandes = decoupe_.Bandes();
      const size_t octetsLigne = OctetsLignePng(largeur, gris_);
      auto lignes = std::make_unique_for_overwrite<uint8_t[]>(size_t(decoupe_.LignesParBande()) * octetsLigne);
      uint32_t ecarts = 0;
      for (size_t m = prochain_++; m < morceaux_.size() && !abandon_; m = prochain_++) {
        const int debut = int(m) * kBandesParMorceau, fin = std::min(bandes, debut + kBandesParMorceau);
        for (int k = debut; k < fin; ++k) {
          if (abandon_) return;
          const uint32_t* pixels = pinceau.Dessine(k);
          uint8_t* sortie = lignes.get();
          for (int y = 0; y < decoupe_.Lignes(k); ++y, pixels += pinceau.ParLigne(), sortie += octetsLigne) {
            if (!gris_) {
              ecarts |= LignePngCouleur(pixels, largeur, sortie);
            } else if (!LignePngGrise(pixels, largeur, sortie)) {
              refusee_ = true;
              abandon_ = true;
              return;
            }
          }
          compresseur.Ajoute(lignes.get(), size_t(sortie - lignes.get()));
        }
        morceaux_[m] = compresseur.Termine(fin == bandes);
      }
      ecarts_ |= ecarts;
    } catch (...) {
      std::lock_guard verrou(m_);
      if (!erreur_) erreur_ = std::current_exception();
      abandon_ = true;
    }
  }

  const DecoupeBandes& decoupe_;
  const bool gris_;
  const int fils_;
  std::vector<MorceauPng> morceaux_;  // each written by the thread that compressed it
  std::atomic<size_t> prochain_{0};   // the next piece to take
  std::atomic<bool> abandon_{false};
  std::atomic<bool> refusee_{false};
  std::atomic<uint32_t> ecarts_{0};  // not 0 once a pixel is not grey
  std::mutex m_;
  std::exception_ptr erreur_;
};

}  // namespace

void PngDuDessin(const TMetafile& image, TTextMeasurer& mesure, QSize taille, int pointsParMetreX,
                 int pointsParMetreY, const std::string& echec, const EcritOctets& ecrit, int fils) {
  try {
    const DecoupeBandes decoupe(image, mesure, taille, kLignesPngParBloc);
    if (!decoupe.Secable()) {
      QImage pixels = RenduImage(image, mesure, taille, echec);
      pixels.setDotsPerMeterX(pointsParMetreX);
      pixels.setDotsPerMeterY(pointsParMetreY);
      const QByteArray png = OctetsPng(pixels, echec);
      ecrit(png.constData(), size_t(png.size()));
      return;
    }
    const int morceaux = (decoupe.Bandes() + kBandesParMorceau - 1) / kBandesParMorceau;
    if (fils <= 0) fils = std::clamp(int(std::thread::hardware_concurrency()), 1, kFilsDessinMax);
    fils = std::clamp(fils, 1, std::max(morceaux, 1));
    auto passe = [&](bool gris) { return Passe(decoupe, gris, fils).Ecrit(); };
    // The colour type is guessed from the picture's colours; pixels that
    // belie the guess (a colour drawn out of sight, text antialiased in
    // colours) make the file again in the other type, the one OctetsPng
    // would have chosen.
    bool gris = CouleursGrises(image);
    Resultat r = passe(gris);
    if (gris ? r.refusee : r.queDesGris) {
      Resultat autre = passe(!gris);
      if (!autre.refusee) {
        r = std::move(autre);
        gris = !gris;
      }
    }
    FluxPng fichier(ecrit, taille.width(), taille.height(), gris, pointsParMetreX, pointsParMetreY);
    for (const MorceauPng& m : r.morceaux) fichier.Ajoute(m);
    fichier.Termine();
  } catch (const std::bad_alloc&) {
    throw IoError(echec + ": " +
                  QStringLiteral("not enough memory to compress a %1 x %2 image")
                      .arg(taille.width())
                      .arg(taille.height())
                      .toStdString());
  }
}

QByteArray PngDuDessin(const TMetafile& image, TTextMeasurer& mesure, QSize taille, int pointsParMetreX,
                       int pointsParMetreY, const std::string& echec, int fils) {
  QByteArray png;
  PngDuDessin(
      image, mesure, taille, pointsParMetreX, pointsParMetreY, echec,
      [&](const char* octets, size_t n) { png.append(octets, qsizetype(n)); }, fils);
  return png;
}

}  // namespace quillmap
