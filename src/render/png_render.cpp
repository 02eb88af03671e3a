#include "render/png_render.h"

#include <QImage>
#include <QString>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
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

// The drawing threads, started as the PNG begins: each first warms its
// font engine up, then draws whatever it is given, as often as it is given
// something, until the team ends.
class Equipe {
 public:
  // fils threads in all, the calling one included.
  Equipe(int fils, const Echauffement& echauffement) {
    try {
      for (int t = 1; t < fils; ++t) {
        fils_.emplace_back([this, &echauffement] {
          try {
            echauffement.Dessine();
          } catch (...) {
            // Only time is lost: the first band makes the engine.
          }
          Attend();
        });
      }
    } catch (const std::system_error&) {
      // Fewer threads: the calling one does what is left.
    }
  }

  ~Equipe() {
    {
      std::lock_guard verrou(m_);
      fin_ = true;
    }
    attente_.notify_all();
    for (std::thread& f : fils_) f.join();
  }

  Equipe(const Equipe&) = delete;
  Equipe& operator=(const Equipe&) = delete;

  // Runs travail on every thread, the calling one too; returns once all
  // are done with it.
  void Travaille(const std::function<void()>& travail) {
    {
      std::lock_guard verrou(m_);
      travail_ = &travail;
      ++tour_;
      restants_ = fils_.size();
    }
    attente_.notify_all();
    travail();
    std::unique_lock verrou(m_);
    finis_.wait(verrou, [&] { return restants_ == 0; });
    travail_ = nullptr;
  }

 private:
  void Attend() {
    uint64_t vu = 0;
    for (;;) {
      const std::function<void()>* travail;
      {
        std::unique_lock verrou(m_);
        attente_.wait(verrou, [&] { return fin_ || tour_ != vu; });
        if (fin_) return;
        vu = tour_;
        travail = travail_;
      }
      (*travail)();
      {
        std::lock_guard verrou(m_);
        --restants_;
      }
      finis_.notify_all();
    }
  }

  std::vector<std::thread> fils_;
  std::mutex m_;
  std::condition_variable attente_, finis_;
  const std::function<void()>* travail_ = nullptr;
  uint64_t tour_ = 0;
  size_t restants_ = 0;
  bool fin_ = false;
};

// One writing of the file in one colour type. The image's pieces (each
// kLignesPngParMorceau rows, kBandesParMorceau bands) are drawn, laid out
// and compressed on the drawing threads, each taking the next piece left
// as soon as it is done with one.
class Passe {
 public:
  Passe(const DecoupeBandes& decoupe, bool gris)
      : decoupe_(decoupe),
        gris_(gris),
        morceaux_(size_t((decoupe.Bandes() + kBandesParMorceau - 1) / kBandesParMorceau)) {}

  Resultat Ecrit(Equipe& equipe) {
    equipe.Travaille([this] { Dessine(); });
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
      auto lignes = std::make_unique<uint8_t[]>(size_t(decoupe_.LignesParBande()) * octetsLigne + 4096);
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
    // As many threads as the machine has processors, up to one a piece.
    const int morceaux = (std::max(taille.height(), 1) + kLignesPngParMorceau - 1) / kLignesPngParMorceau;
    if (fils <= 0) fils = std::clamp(int(std::thread::hardware_concurrency()), 1, kFilsDessinMax);
    fils = std::clamp(fils, 1, morceaux);
    const Echauffement echauffement(image, mesure, taille);
    Equipe equipe(fils, echauffement);
    const DecoupeBandes decoupe(image, mesure, taille, kLignesPngParBloc);
    if (!decoupe.Secable()) {
      QImage pixels = RenduImage(image, mesure, taille, echec);
      pixels.setDotsPerMeterX(pointsParMetreX);
      pixels.setDotsPerMeterY(pointsParMetreY);
      const QByteArray png = OctetsPng(pixels, echec);
      ecrit(png.constData(), size_t(png.size()));
      return;
    }
    auto passe = [&](bool gris) { return Passe(decoupe, gris).Ecrit(equipe); };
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
