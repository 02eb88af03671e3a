#pragma once
// A drawn image as the bytes of a PNG file, for the PNG output and the
// clipboard alike. Written for speed on large diagrams: pixels stored
// unfiltered, compressed at libdeflate's fastest level, and as one grey
// byte a pixel when the image has no other colour than greys (a diagram in
// black on white). Every reader decodes the same pixels as the image holds.

#include <QByteArray>
#include <QImage>
#include <string>

namespace quillmap {

// The image's pixels, opaque (an alpha channel is dropped), with its
// resolution in a pHYs chunk when it has one. image is taken by value so
// that a caller which moves its image in frees those pixels as soon as they
// are read, before the compressed bytes are made. When memory runs short,
// throws IoError "<echec>: not enough memory to compress a W x H image";
// echec says what the image was for ("Cannot write /tmp/a.png").
QByteArray OctetsPng(QImage image, const std::string& echec);

}  // namespace quillmap
