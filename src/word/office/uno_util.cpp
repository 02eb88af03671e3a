#include "word/office/uno_util.h"

#include <osl/file.hxx>
#include <rtl/textenc.h>

#include "platform/encoding.h"

namespace quillmap::office {

OUString OuUtf8(const std::string& utf8) {
  return OUString(utf8.data(), sal_Int32(utf8.size()), RTL_TEXTENCODING_UTF8);
}

std::string Utf8(const OUString& texte) {
  const rtl::OString o = rtl::OUStringToOString(texte, RTL_TEXTENCODING_UTF8);
  return std::string(o.getStr(), size_t(o.getLength()));
}

OUString Ou(const std::string& cp1252) { return OuUtf8(Cp1252ToUtf8(cp1252)); }

std::string Cp1252(const OUString& texte) { return Utf8ToCp1252(Utf8(texte)); }

OUString UrlDeFichier(const std::string& chemin) {
  OUString url;
  osl::FileBase::getFileURLFromSystemPath(OuUtf8(chemin), url);
  return url;
}

Any Propriete(const Reference<css::uno::XInterface>& objet, const char* nom) {
  Reference<css::beans::XPropertySet> p(objet, UNO_QUERY_THROW);
  return p->getPropertyValue(OUString::createFromAscii(nom));
}

void DefinitPropriete(const Reference<css::uno::XInterface>& objet, const char* nom, const Any& valeur) {
  Reference<css::beans::XPropertySet> p(objet, UNO_QUERY_THROW);
  p->setPropertyValue(OUString::createFromAscii(nom), valeur);
}

Sequence<css::beans::PropertyValue> Valeurs(std::initializer_list<std::pair<const char*, Any>> valeurs) {
  Sequence<css::beans::PropertyValue> s(sal_Int32(valeurs.size()));
  auto* p = s.getArray();
  for (const auto& [nom, valeur] : valeurs) {
    p->Name = OUString::createFromAscii(nom);
    p->Value = valeur;
    ++p;
  }
  return s;
}

std::string MessageOffice(const css::uno::Exception& e) {
  std::string m = Utf8(e.Message);
  if (size_t at = m.find(" at ./"); at != std::string::npos) m.erase(at);
  if (m.empty()) m = "the office reported an error without a message";
  return m;
}

}  // namespace quillmap::office
