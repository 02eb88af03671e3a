#pragma once
// The model speaks Windows-1252 bytes, the windows QString: converted here,
// at the edge, and nowhere else.

#include <QString>
#include <string>

#include "platform/encoding.h"
#include "platform/errors.h"

namespace quillmap {

inline QString DeModele(const std::string& s) { return QString::fromStdString(Cp1252ToUtf8(s)); }
inline std::string VersModele(const QString& s) { return Utf8ToCp1252(s.toStdString()); }

// A file or folder name chosen on the desktop, as a model name. Throws
// IoError when it holds a character Windows-1252 has not: the model could
// neither find that file again nor show its name.
inline std::string VersModeleNom(const QString& nom) {
  std::string modele = VersModele(nom);
  if (DeModele(modele) != nom) {
    throw IoError("Quillmap cannot use " + nom.toStdString() +
                  ": its name holds characters outside the Western European (Windows-1252) set");
  }
  return modele;
}

}  // namespace quillmap
