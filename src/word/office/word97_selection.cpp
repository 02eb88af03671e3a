// The selection, ranges, their paragraphs and words, fields and the
// footer's page numbers.

#include <com/sun/star/text/XTextRangeCompare.hpp>

#include <ctime>

#include "word/office/word97.h"
#include "word/office/word_texts.h"
#include "word/office/writer_document.h"

namespace quillmap::office {

namespace text = css::text;

namespace {

using Session = std::shared_ptr<TOfficeSession>;
using Document = std::shared_ptr<TWriterDocument>;

constexpr int32_t kCaractere = 1, kMot = 2, kLigne = 5, kRecit = 6;

TVariant Objet(std::shared_ptr<TObjetGenerique> o) { return TVariant(std::shared_ptr<TDispatch>(std::move(o))); }

[[noreturn]] void UniteRefusee(int32_t unite) {
  throw AutomationError("The unit " + std::to_string(unite) + " is not available for this move.");
}

std::tm Maintenant() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

// A copy of a range that follows the text as the text changes around it.
Reference<text::XTextCursor> Copie(const TextRange& plage) {
  return plage->getText()->createTextCursorByRange(plage);
}

// The footer's page numbers (a header's are not served).
TVariant PageNumbers(const Session& session, const Document& document) {
  auto o = std::make_shared<TObjetGenerique>(session);
  o->DeclareMethode("Add", {"PageNumberAlignment", "FirstPage"}, [document](const TParametres& p) {
    if (p.Entier(0, 2) != 2) throw AutomationError("Only page numbers aligned right are available.");
    document->AjouteAuPied({TPieceDePied::Sorte::NumeroDePage, OUString(), p.Booleen(1, true)});
    return TVariant();
  });
  return Objet(o);
}

TVariant Fields(const Session& session, const Document& document) {
  auto o = std::make_shared<TObjetGenerique>(session);
  o->DeclareMethode("Add", {"Range", "Type", "Text", "PreserveFormatting"}, [document](const TParametres& p) {
    // Fields go in the footer, where the range stands at its end: the
    // main text's positions count characters, which a field is not.
    if (!document->DansPiedDePage()) throw AutomationError("Fields are only available in the footer.");
    switch (p.Entier(1, -1)) {
      case 26:  // the number of pages
        document->AjouteAuPied({TPieceDePied::Sorte::NombreDePages, OUString(), true});
        break;
      case 33:  // the page number
        document->AjouteAuPied({TPieceDePied::Sorte::NumeroDePage, OUString(), true});
        break;
      default:
        throw AutomationError("The field type " + std::to_string(p.Entier(1, -1)) + " is not available.");
    }
    return TVariant();
  });
  return Objet(o);
}

TVariant Paragraph(const Session& session, const Document& document, const TextRange& plage) {
  auto o = std::make_shared<TObjetGenerique>(session);
  Reference<text::XTextCursor> paragraphe = document->Paragraphe(plage);
  o->DeclarePropriete("Range", [session, document, paragraphe] { return Range97(session, document, paragraphe); });
  o->DeclarePropriete(
      "Alignment",
      [paragraphe] {
        const int16_t a = ProprieteDe<int16_t>(paragraphe, "ParaAdjust");
        // Writer's left, right, justified, centre.
        static const int32_t kWord[] = {0, 2, 3, 1};
        return TVariant(a >= 0 && a < 4 ? kWord[a] : int32_t(0));
      },
      [document, paragraphe](const TVariant& v) { document->Alignement(paragraphe, v.Entier()); });
  return Objet(o);
}

// The first paragraph or word of a range; the collections reach no further.
TVariant Premier(const Session& session, const Document& document, const TextRange& plage,
                 bool mots) {
  auto o = std::make_shared<TObjetGenerique>(session);
  o->DeclareMethode("Item", {"Index"}, [session, document, plage, mots](const TParametres& p) {
    if (p.Exige(0).Entier() != 1) throw AutomationError("Only the first item of this collection is available.");
    if (mots) return Range97(session, document, document->Mot(plage->getStart()));
    return Paragraph(session, document, plage);
  });
  o->DeclarePropriete("First", [session, document, plage, mots] {
    if (mots) return Range97(session, document, document->Mot(plage->getStart()));
    return Paragraph(session, document, plage);
  });
  return Objet(o);
}

}  // namespace

TVariant Paragraphs97(const Session& session, const Document& document, const TextRange& plage) {
  return Premier(session, document, plage, false);
}

void AppliqueStyle97(TWriterDocument& document, const TextRange& plage, const TVariant& style) {
  switch (style.Type()) {
    case TVariant::Sorte::Objet: {
      const OUString nom = Ou(Lit(style, "NameLocal").Texte());
      if (Lit(style, "Type").Entier() == 2) {
        document.StyleDeCaracteres(plage, nom);
      } else {
        document.StyleDeParagraphe(plage, nom);
      }
      return;
    }
    case TVariant::Sorte::Texte: {
      OUString nom = TWriterDocument::StyleIntegre(Ou(style.Texte()));
      if (nom.isEmpty()) nom = Ou(style.Texte());
      document.Style(nom, false);
      document.StyleDeParagraphe(plage, nom);
      return;
    }
    default: {
      const OUString nom = TWriterDocument::StyleIntegre(style.Entier());
      if (nom.isEmpty()) throw AutomationError("The built-in style " + std::to_string(style.Entier()) + " is not available.");
      document.StyleDeParagraphe(plage, nom);
      return;
    }
  }
}

TVariant Range97(const Session& session, const Document& document, const TextRange& plage) {
  auto o = std::make_shared<TObjetGenerique>(session);
  Reference<text::XTextCursor> r = Copie(plage);
  o->DeclarePropriete("Start", [document, r] { return TVariant(document->Position(r->getStart())); });
  o->DeclarePropriete("End", [document, r] { return TVariant(document->Position(r->getEnd())); });
  o->DeclarePropriete("Style", nullptr, [document, r](const TVariant& v) { AppliqueStyle97(*document, r, v); });
  o->DeclareMethode("InsertAfter", {"Text"}, [document, r](const TParametres& p) {
    document->InsereApres(r, Ou(p.Exige(0).Texte()));
    return TVariant();
  });
  o->DeclareMethode("Select", {}, [document, r](const TParametres&) {
    document->Selectionne(r, r);
    return TVariant();
  });
  o->DeclarePropriete("Paragraphs", [session, document, r] { return Paragraphs97(session, document, r); });
  o->DeclarePropriete("PageSetup", [session, document, r] { return PageSetup97(session, document, r, r); });
  o->DeclarePropriete("Text", [r] { return TVariant(Cp1252(r->getString())); });
  return Objet(o);
}

TVariant Selection97(const Session& session, const Document& document) {
  auto o = std::make_shared<TObjetGenerique>(session);
  o->DeclareMethode("EndKey", {"Unit", "Extend"}, [document](const TParametres& p) {
    const int32_t unite = p.Entier(0, kLigne);
    if (unite == kRecit) {
      document->VaALaFin(p.Booleen(1, false));
    } else if (unite == kLigne) {
      document->FinDeLigne(p.Booleen(1, false));
    } else {
      UniteRefusee(unite);
    }
    return TVariant();
  });
  o->DeclareMethode("InsertBreak", {"Type"}, [document](const TParametres& p) {
    switch (p.Entier(0, 7)) {
      case 7:
        document->Saut(css::style::BreakType_PAGE_BEFORE);
        break;
      case 8:
        document->Saut(css::style::BreakType_COLUMN_BEFORE);
        break;
      default:
        throw AutomationError("The break type " + std::to_string(p.Entier(0, 7)) + " is not available.");
    }
    return TVariant();
  });
  o->DeclareMethode("Collapse", {"Direction"}, [document](const TParametres& p) {
    document->Reduit(p.Entier(0, 1) == 0);
    return TVariant();
  });
  o->DeclareMethode("GoTo", {"What", "Which", "Count", "Name"}, [session, document](const TParametres& p) {
    if (p.Entier(0, 1) != 1) throw AutomationError("Only pages can be gone to.");
    int32_t page;
    if (p.Donne(3) && !p.Texte(3).empty()) {
      page = p[3]->Entier();
    } else {
      const int32_t compte = p.Entier(2, 1);
      switch (p.Entier(1, 2)) {
        case 1:  // absolute
          page = compte;
          break;
        case 2:  // next
          page = document->PageCourante() + compte;
          break;
        case 3:  // previous
          page = document->PageCourante() - compte;
          break;
        case -1:  // last
          page = 32767;
          break;
        default:
          throw AutomationError("Invalid GoTo direction " + std::to_string(p.Entier(1, 2)) + ".");
      }
    }
    document->VaALaPage(page);
    return Range97(session, document, document->Selection());
  });
  o->DeclareMethode("MoveUp", {"Unit", "Count", "Extend"}, [document](const TParametres& p) {
    if (p.Entier(0, kLigne) != kLigne) UniteRefusee(p.Entier(0, kLigne));
    document->Lignes(-p.Entier(1, 1), p.Booleen(2, false));
    return TVariant(p.Entier(1, 1));
  });
  o->DeclareMethode("MoveLeft", {"Unit", "Count", "Extend"}, [document](const TParametres& p) {
    const int32_t unite = p.Entier(0, kCaractere);
    if (unite == kCaractere) {
      document->Caracteres(-p.Entier(1, 1), p.Booleen(2, false));
    } else if (unite == kMot) {
      document->Mots(-p.Entier(1, 1), p.Booleen(2, false));
    } else {
      UniteRefusee(unite);
    }
    return TVariant(p.Entier(1, 1));
  });
  o->DeclareMethode("TypeText", {"Text"}, [document](const TParametres& p) {
    document->Tape(Ou(p.Exige(0).Texte()));
    return TVariant();
  });
  o->DeclareMethode("InsertDateTime",
                    {"DateTimeFormat", "InsertAsField", "InsertAsFullWidth", "DateLanguage", "CalendarType"},
                    [document](const TParametres& p) {
                      if (p.Booleen(1, true)) throw AutomationError("Dates are only inserted as text.");
                      document->Tape(Ou(ImageDate(p.Texte(0, "jj/MM/aa"), Maintenant())));
                      return TVariant();
                    });
  o->DeclareMethode("InsertFile", {"FileName", "Range", "ConfirmConversions", "Link", "Attachment"},
                    [document](const TParametres& p) {
                      if (p.Donne(1) && !p.Texte(1).empty()) throw AutomationError("Parts of files cannot be inserted.");
                      document->InsereFichier(p.Exige(0).Texte());
                      return TVariant();
                    });
  o->DeclareMethode("WholeStory", {}, [document](const TParametres&) {
    document->VaAuDebut(false);
    document->VaALaFin(true);
    return TVariant();
  });
  o->DeclarePropriete("Range", [session, document] { return Range97(session, document, document->Selection()); });
  o->DeclarePropriete("Start", [document] {
    if (document->DansPiedDePage()) throw AutomationError("Positions are counted in the main text only.");
    return TVariant(document->Position(document->Selection()->getStart()));
  });
  o->DeclarePropriete("End", [document] {
    if (document->DansPiedDePage()) throw AutomationError("Positions are counted in the main text only.");
    return TVariant(document->Position(document->Selection()->getEnd()));
  });
  o->DeclarePropriete("Style", nullptr,
                      [document](const TVariant& v) { AppliqueStyle97(*document, document->Selection(), v); });
  o->DeclarePropriete("LanguageID", nullptr,
                      [document](const TVariant& v) { document->Langue(document->Selection(), v.Entier()); });
  o->DeclarePropriete("Fields", [session, document] { return Fields(session, document); });
  o->DeclarePropriete("HeaderFooter", [session, document] {
    if (!document->DansPiedDePage()) throw AutomationError("The selection is not in a header or footer.");
    auto hf = std::make_shared<TObjetGenerique>(session);
    hf->DeclarePropriete("PageNumbers", [session, document] { return PageNumbers(session, document); });
    return Objet(hf);
  });
  o->DeclarePropriete("Words", [session, document] {
    return Premier(session, document, Copie(document->Selection()), true);
  });
  o->DeclarePropriete("Paragraphs", [session, document] {
    return Paragraphs97(session, document, Copie(document->Selection()));
  });
  o->DeclarePropriete("Sections", [session, document] {
    return Sections97(session, document, Copie(document->Selection()->getStart()));
  });
  return Objet(o);
}

}  // namespace quillmap::office
