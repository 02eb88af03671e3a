#pragma once
// Small helpers shared by the office servers: texts between the program's
// Windows-1252 bytes and the office's UTF-16, property access by name, and
// the one place where the office's exceptions become automation errors.

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/uno/Any.hxx>
#include <com/sun/star/uno/Reference.hxx>
#include <com/sun/star/uno/Sequence.hxx>
#include <rtl/ustring.hxx>

#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>

namespace quillmap::office {

namespace css = com::sun::star;
using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using rtl::OUString;

// A reference as one of its interface's bases: the SDK's references do not
// convert by themselves (Comme<css::text::XTextRange>(curseur)).
template <class B, class T>
Reference<B> Comme(const Reference<T>& r) {
  return Reference<B>(static_cast<B*>(r.get()));
}

// A text range given as any of the office's text objects that are ranges
// (a cursor, the view cursor, a paragraph), as functions take them.
class TextRange : public Reference<css::text::XTextRange> {
 public:
  TextRange() = default;
  template <class T, std::enable_if_t<std::is_base_of_v<css::text::XTextRange, T>, int> = 0>
  TextRange(const Reference<T>& r) : Reference<css::text::XTextRange>(static_cast<css::text::XTextRange*>(r.get())) {}
};

// Windows-1252 bytes (the model's texts) to the office's text, and back;
// characters Windows-1252 cannot hold come back as "?".
OUString Ou(const std::string& cp1252);
std::string Cp1252(const OUString& texte);
// UTF-8 (system paths, the office's messages in our errors).
OUString OuUtf8(const std::string& utf8);
std::string Utf8(const OUString& texte);

// The URL of a system path, as the office names files.
OUString UrlDeFichier(const std::string& chemin);

// A property of an object that has properties; throws the office's exception
// when the object has no such property.
Any Propriete(const Reference<css::uno::XInterface>& objet, const char* nom);
void DefinitPropriete(const Reference<css::uno::XInterface>& objet, const char* nom, const Any& valeur);
template <class T>
T ProprieteDe(const Reference<css::uno::XInterface>& objet, const char* nom) {
  T v{};
  Propriete(objet, nom) >>= v;
  return v;
}

// The arguments of a call that takes property values: {{"Hidden", Any(true)}}.
Sequence<css::beans::PropertyValue> Valeurs(std::initializer_list<std::pair<const char*, Any>> valeurs);

// The message of an exception of the office, without the source location
// the office appends to it (" at ./sw/source/...").
std::string MessageOffice(const css::uno::Exception& e);

}  // namespace quillmap::office
