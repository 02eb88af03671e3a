#pragma once
// Two PNG files compared by what they hold. Their compressed bytes may
// differ: for the same rows, ISA-L now and then picks another of two equal
// earlier copies of the same bytes (another distance, the same data; seen on
// a processor with AVX-512, after Qt has drawn on the same thread), so a
// file is the same as another when its header, its resolution and every
// pixel are.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <cstring>

namespace quillmap::test {

inline ::testing::AssertionResult MemeImagePng(const QByteArray& a, const QByteArray& b) {
  // The signature and the IHDR chunk: size, depth, colour type.
  constexpr qsizetype kEntete = 8 + 25;
  if (a.size() < kEntete || b.size() < kEntete) return ::testing::AssertionFailure() << "not a PNG file";
  if (a.left(kEntete) != b.left(kEntete)) return ::testing::AssertionFailure() << "the headers differ";
  const QImage ia = QImage::fromData(a, "PNG"), ib = QImage::fromData(b, "PNG");
  if (ia.isNull() || ib.isNull()) return ::testing::AssertionFailure() << "a file does not decode";
  if (ia.format() != ib.format() || ia.size() != ib.size()) return ::testing::AssertionFailure() << "the images differ";
  if (ia.dotsPerMeterX() != ib.dotsPerMeterX() || ia.dotsPerMeterY() != ib.dotsPerMeterY()) {
    return ::testing::AssertionFailure() << "the resolutions differ";
  }
  const qsizetype octets = qsizetype(ia.width()) * ia.depth() / 8;
  for (int y = 0; y < ia.height(); ++y) {
    if (std::memcmp(ia.constScanLine(y), ib.constScanLine(y), size_t(octets)) != 0) {
      return ::testing::AssertionFailure() << "row " << y << " differs";
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace quillmap::test
