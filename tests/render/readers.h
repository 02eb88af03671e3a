#pragma once
// What our PNG and PDF files say, read by readers other than the writers:
// the resolution a PNG stores, straight from its bytes, its pixels as
// ImageMagick decodes them, and every stroke of a PDF as MuPDF's `mutool
// trace` (Debian mupdf-tools) interprets the page.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace quillmap::test {

struct PngResolution {
  uint32_t x, y;  // pixels per metre
};

inline uint32_t GrosBoutiste(const std::string& s, size_t at) {
  return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8 |
         uint8_t(s[at + 3]);
}

// The pHYs chunk of a PNG file's bytes, when it has one in metres.
inline std::optional<PngResolution> ResolutionPng(const std::string& png) {
  for (size_t at = 8; at + 8 <= png.size();) {
    uint32_t longueur = GrosBoutiste(png, at);
    std::string type = png.substr(at + 4, 4);
    if (type == "pHYs" && longueur == 9 && at + 17 <= png.size()) {
      if (png[at + 16] != 1) return std::nullopt;  // 1: the unit is the metre
      return PngResolution{GrosBoutiste(png, at + 8), GrosBoutiste(png, at + 12)};
    }
    if (type == "IDAT" || type == "IEND") break;  // pHYs comes before the pixels
    at += 12 + size_t(longueur);
  }
  return std::nullopt;
}

// Every pixel of a PNG file as ImageMagick's `convert` decodes it (Debian
// imagemagick, which checks every chunk's CRC and the zlib stream): red,
// green and blue bytes, row after row. Fails the test, and gives nothing,
// when convert cannot run or refuses the file.
inline std::string PixelsImageMagick(const std::string& png) {
  std::string pixels;
  std::string commande = "convert 'png:" + png + "' -depth 8 rgb:- 2>/dev/null";
  FILE* sortie = popen(commande.c_str(), "r");
  if (sortie == nullptr) {
    ADD_FAILURE() << "cannot run convert";
    return pixels;
  }
  char bloc[65536];
  for (size_t n; (n = fread(bloc, 1, sizeof bloc, sortie)) > 0;) pixels.append(bloc, n);
  if (pclose(sortie) != 0) {
    ADD_FAILURE() << "convert cannot read " << png << " (scripts/setup installs imagemagick)";
    pixels.clear();
  }
  return pixels;
}

// The width of every line a PDF strokes, in points on the page: the line
// width of the stroke times the smaller scale of its transform, so a stretched
// page still counts the line's thinnest side. Fails the test when mutool
// cannot run.
inline std::vector<double> EpaisseursTraits(const std::string& pdf) {
  std::vector<double> epaisseurs;
  std::string commande = "mutool trace '" + pdf + "' 2>/dev/null";
  FILE* sortie = popen(commande.c_str(), "r");
  if (sortie == nullptr) {
    ADD_FAILURE() << "cannot run mutool";
    return epaisseurs;
  }
  std::string trace;
  char bloc[65536];
  for (size_t n; (n = fread(bloc, 1, sizeof bloc, sortie)) > 0;) trace.append(bloc, n);
  if (pclose(sortie) != 0) {
    ADD_FAILURE() << "mutool trace failed on " << pdf << " (scripts/setup installs mupdf-tools)";
    return epaisseurs;
  }
  // stroke_path, clip_stroke_path and stroke_text all carry linewidth.
  static const std::regex element(R"re(<\w+ [^>]*\blinewidth="([^"]+)"[^>]*\btransform="([^"]+)")re");
  for (auto it = std::sregex_iterator(trace.begin(), trace.end(), element); it != std::sregex_iterator(); ++it) {
    double largeur = std::stod((*it)[1]);
    double a, b, c, d;
    if (std::sscanf((*it)[2].str().c_str(), "%lf %lf %lf %lf", &a, &b, &c, &d) != 4) {
      ADD_FAILURE() << "unread transform " << (*it)[2];
      continue;
    }
    // The smaller singular value of the transform's linear part.
    double somme = a * a + b * b + c * c + d * d;
    double det = std::abs(a * d - b * c);
    double petite = std::sqrt(std::max(0.0, (somme - std::sqrt(std::max(0.0, somme * somme - 4 * det * det))) / 2));
    epaisseurs.push_back(largeur * petite);
  }
  return epaisseurs;
}

}  // namespace quillmap::test
