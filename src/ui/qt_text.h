#pragma once
// The model speaks Windows-1252 bytes, the windows QString: converted here,
// at the edge, and nowhere else.

#include <QString>
#include <string>

#include "platform/encoding.h"

namespace quillmap {

inline QString DeModele(const std::string& s) { return QString::fromStdString(Cp1252ToUtf8(s)); }
inline std::string VersModele(const QString& s) { return Utf8ToCp1252(s.toStdString()); }

}  // namespace quillmap
