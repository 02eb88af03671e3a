#include "render/png_render.h"

#include <QImage>
#include <QString>
#include <algorithm>
#include <iterator>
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

// Consecutive bands drawn by the same thread: a text across two of them is
// rendered once, its glyphs then found in that thread's caches.
constexpr int kBandesParTour = 4;
// Tours a drawing thread may be ahead of the compressor.
constexpr int kToursAvance = 2;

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
  QByteArray png;
  bool refusee = false;  // in grey, a pixel was not grey
  bool queDesGris = true;
};

// One writing of the file in one colour type. The drawing threads take the
// bands kBandesParTour at a time (a tour), each the next tour left as soon
// as it is done with one. Each lays its bands out into cases of its own,
// kToursAvance tours of them, from which the compressing thread takes them
// in order: a thread waits for the compressor only when it is that many
// tours ahead of it.
class Passe {
 public:
  Passe(const DecoupeBandes& decoupe, bool gris, int fils, int pointsParMetreX, int pointsParMetreY)
      : decoupe_(decoupe),
        gris_(gris),
        fils_(fils),
        pointsParMetreX_(pointsParMetreX),
        pointsParMetreY_(pointsParMetreY),
        bandes_(decoupe.Bandes()),
        octetsLigne_(OctetsLignePng(decoupe.Taille().width(), gris)),
        casesDesBandes_(size_t(bandes_), nullptr),
        pretes_(new std::atomic<uint8_t>[size_t(bandes_)]()) {
    const size_t octetsCase = size_t(decoupe.LignesParBande()) * octetsLigne_;
    const size_t n = size_t(fils_ * kToursAvance * kBandesParTour);
    octets_ = std::make_unique_for_overwrite<uint8_t[]>(n * octetsCase);
    for (size_t k = 0; k < n; ++k) cases_.push_back(octets_.get() + k * octetsCase);
  }

  Resultat Ecrit() {
    std::vector<std::thread> fils;
    try {
      fils.emplace_back([this] { Comprime(); });
      for (int t = 1; t < fils_; ++t) fils.emplace_back([this, t] { Dessine(t); });
    } catch (const std::system_error&) {
      // Without the threads, the bands they were given would never come.
      Abandonne(std::current_exception());
    }
    if (!abandon_) Dessine(0);
    for (std::thread& f : fils) f.join();
    if (erreur_) std::rethrow_exception(erreur_);
    Resultat r;
    r.refusee = refusee_;
    r.queDesGris = ecarts_ == 0;
    r.png = std::move(png_);
    return r;
  }

 private:
  static constexpr uint8_t kAttendue = 0, kPrete = 1, kAbandonnee = 2;


  // Stops every thread wherever it waits. erreur: why, when it is a failure.
  void Abandonne(std::exception_ptr erreur) {
    {
      std::lock_guard verrou(m_);
      if (erreur && !erreur_) erreur_ = erreur;
    }
    abandon_ = true;
    for (int k = 0; k < bandes_; ++k) {
      uint8_t attendue = kAttendue;
      pretes_[size_t(k)].compare_exchange_strong(attendue, kAbandonnee);
      pretes_[size_t(k)].notify_all();
    }
    compressees_.store(bandes_);
    compressees_.notify_all();
  }

  void Dessine(int fil) {
    try {
      PinceauBandes pinceau(decoupe_);
      const int largeur = decoupe_.Taille().width();
      uint32_t ecarts = 0;
      // The last band of each of the thread's tours, kToursAvance back: its
      // cases are free again once that band is compressed.
      int dernieres[kToursAvance];
      std::fill(std::begin(dernieres), std::end(dernieres), -1);
      for (int n = 0, tour = prochainTour_++; tour * kBandesParTour < bandes_; ++n, tour = prochainTour_++) {
        int& derniere = dernieres[n % kToursAvance];
        for (int c = compressees_.load(std::memory_order_acquire); c <= derniere && !abandon_;
             c = compressees_.load(std::memory_order_acquire)) {
          compressees_.wait(c);
        }
        uint8_t* const* cases = &cases_[size_t((fil * kToursAvance + n % kToursAvance) * kBandesParTour)];
        for (int k = tour * kBandesParTour; k < std::min(bandes_, (tour + 1) * kBandesParTour); ++k) {
          if (abandon_) return;
          const uint32_t* pixels = pinceau.Dessine(k);
          uint8_t* sortie = cases[k % kBandesParTour];
          casesDesBandes_[size_t(k)] = sortie;
          derniere = k;
          for (int y = 0; y < decoupe_.Lignes(k); ++y, pixels += pinceau.ParLigne(), sortie += octetsLigne_) {
            if (!gris_) {
              ecarts |= LignePngCouleur(pixels, largeur, sortie);
            } else if (!LignePngGrise(pixels, largeur, sortie)) {
              refusee_ = true;
              Abandonne(nullptr);
              return;
            }
          }
          pretes_[size_t(k)].store(kPrete, std::memory_order_release);
          pretes_[size_t(k)].notify_all();
        }
      }
      ecarts_ |= ecarts;
    } catch (...) {
      Abandonne(std::current_exception());
    }
  }

  void Comprime() {
    try {
      FluxPng flux(decoupe_.Taille().width(), decoupe_.Taille().height(), gris_, pointsParMetreX_, pointsParMetreY_);
      for (int k = 0; k < bandes_; ++k) {
        uint8_t etat;
        while ((etat = pretes_[size_t(k)].load(std::memory_order_acquire)) == kAttendue) {
          pretes_[size_t(k)].wait(kAttendue);
        }
        if (etat == kAbandonnee) return;
        flux.Ajoute(casesDesBandes_[size_t(k)], size_t(decoupe_.Lignes(k)) * octetsLigne_, k + 1 == bandes_);
        compressees_.store(k + 1, std::memory_order_release);
        compressees_.notify_all();
      }
      png_ = flux.Termine();
    } catch (...) {
      Abandonne(std::current_exception());
    }
  }

  const DecoupeBandes& decoupe_;
  const bool gris_;
  const int fils_;
  const int pointsParMetreX_, pointsParMetreY_;
  const int bandes_;
  const size_t octetsLigne_;
  std::vector<uint8_t*> cases_;  // kToursAvance * kBandesParTour a thread, in octets_
  std::unique_ptr<uint8_t[]> octets_;
  std::vector<uint8_t*> casesDesBandes_;  // where each band is laid out
  std::unique_ptr<std::atomic<uint8_t>[]> pretes_;  // a band's case: kAttendue, kPrete, kAbandonnee
  std::atomic<int> prochainTour_{0};
  std::atomic<int> compressees_{0};                 // bands compressed, in order
  std::atomic<bool> abandon_{false};
  std::atomic<bool> refusee_{false};
  std::atomic<uint32_t> ecarts_{0};  // not 0 once a pixel is not grey
  std::mutex m_;
  std::exception_ptr erreur_;
  QByteArray png_;
};

}  // namespace

QByteArray PngDuDessin(const TMetafile& image, TTextMeasurer& mesure, QSize taille, int pointsParMetreX,
                       int pointsParMetreY, const std::string& echec, int fils) {
  try {
    const DecoupeBandes decoupe(image, mesure, taille, kLignesPngParBloc);
    if (!decoupe.Secable()) {
      QImage pixels = RenduImage(image, mesure, taille, echec);
      pixels.setDotsPerMeterX(pointsParMetreX);
      pixels.setDotsPerMeterY(pointsParMetreY);
      return OctetsPng(pixels, echec);
    }
    const int tours = (decoupe.Bandes() + kBandesParTour - 1) / kBandesParTour;
    if (fils <= 0) fils = std::clamp(int(std::thread::hardware_concurrency()), 1, kFilsDessinMax);
    fils = std::clamp(fils, 1, std::max(tours, 1));
    auto passe = [&](bool gris) { return Passe(decoupe, gris, fils, pointsParMetreX, pointsParMetreY).Ecrit(); };
    // The colour type is guessed from the picture's colours; pixels that
    // belie the guess (a colour drawn out of sight, text antialiased in
    // colours) make the file again in the other type, the one OctetsPng
    // would have chosen.
    if (CouleursGrises(image)) {
      Resultat r = passe(true);
      return r.refusee ? passe(false).png : std::move(r.png);
    }
    Resultat r = passe(false);
    if (!r.queDesGris) return std::move(r.png);
    Resultat g = passe(true);
    return g.refusee ? std::move(r.png) : std::move(g.png);
  } catch (const std::bad_alloc&) {
    throw IoError(echec + ": " +
                  QStringLiteral("not enough memory to compress a %1 x %2 image")
                      .arg(taille.width())
                      .arg(taille.height())
                      .toStdString());
  }
}

}  // namespace quillmap
