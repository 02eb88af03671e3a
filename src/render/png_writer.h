#pragma once
// A drawn image as the bytes of a PNG file. Written for speed on large
// diagrams: pixels stored unfiltered, compressed at ISA-L's fastest level a
// few rows at a time, and as one grey byte a pixel when the image has no
// other colour than greys (a diagram in black on white). Every reader
// decodes the same pixels as the image holds.

#include <QByteArray>
#include <QImage>
#include <string>

namespace quillmap {

// The image's pixels, opaque (an alpha channel is dropped), with its
// resolution in a pHYs chunk when it has one. When memory runs short,
// throws IoError "<echec>: not enough memory to compress a W x H image";
// echec says what the image was for ("Cannot write /tmp/a.png").
QByteArray OctetsPng(const QImage& image, const std::string& echec);

}  // namespace quillmap
