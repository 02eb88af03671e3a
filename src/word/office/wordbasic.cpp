#include "word/office/wordbasic.h"

#include <cmath>
#include <ctime>

#include "platform/encoding.h"
#include "word/clipboard.h"
#include "word/office/word_texts.h"
#include "word/office/writer_document.h"
#include "word/office/writer_pictures.h"

namespace quillmap::office {

namespace {

TVariant Objet(std::shared_ptr<TObjetGenerique> o) { return TVariant(std::shared_ptr<TDispatch>(std::move(o))); }

// A length given as a text ("29,7 cm") or a number of points.
double Longueur(const TVariant& v) {
  if (v.Type() != TVariant::Sorte::Texte) return v.Reel();
  std::optional<double> points = PointsDeTexte(v.Texte());
  if (!points) throw AutomationError("Invalid measurement \"" + Cp1252ToUtf8(v.Texte()) + "\".");
  return *points;
}

std::tm Maintenant() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

}  // namespace

TWordBasic::TWordBasic(std::shared_ptr<TOfficeSession> session, bool francaise) : TObjetOffice(session) {
  if (francaise) DeclareStatements();
}

TVariant TWordBasic::Appelle(const std::string& nom, const TArguments& arguments) {
  if (EgauxSansCasse(nom, "EditionColler")) presse_ = Programme().DiagrammeDepose();
  return TObjetOffice::Appelle(nom, arguments);
}

void TWordBasic::DeclareStatements() {
  const std::shared_ptr<TOfficeSession> session = SessionPartagee();
  auto doc = [session]() -> TWriterDocument& { return session->DocumentActif(); };
  using P = const TParametres&;

  // The application and its documents.
  DeclareMethode("FenAppAfficher", {}, [session](P) {
    session->RendVisible();
    return TVariant();
  });
  DeclareMethode("FichierNouveau", {"Mod\xE8le", "NouveauMod\xE8le"}, [session](P p) {
    if (!p.Texte(0).empty() && !EgauxSansCasse(p.Texte(0), "Normal")) {
      throw AutomationError("Documents based on a template are not supported.");
    }
    session->NouveauDocument();
    return TVariant();
  });
  DeclareMethode("FichierEnregistrerSous", {"Nom", "Format"}, [doc](P p) {
    const std::string nom = p.Exige(0).Texte();
    doc().EnregistreSous(nom, FormatPour(nom, p.Entier(1, 0)));
    return TVariant();
  });
  DeclareMethode("AffichageNormal", {}, [doc](P) {
    doc().DefinitTypeDeVue(1);
    return TVariant();
  });

  // Typing and inserting at the selection.
  DeclareMethode("Insertion", {"Texte"}, [doc](P p) {
    doc().Tape(Ou(p.Exige(0).Texte()));
    return TVariant();
  });
  DeclareMethode("InsertionSautColonne", {}, [doc](P) {
    doc().Saut(css::style::BreakType_COLUMN_BEFORE);
    return TVariant();
  });
  DeclareMethode("InsertionFichier", {"Nom", "Plage", "ConfirmerConversions", "Lien"}, [doc](P p) {
    if (!p.Texte(1).empty()) throw AutomationError("Parts of files cannot be inserted.");
    doc().InsereFichier(p.Exige(0).Texte());
    return TVariant();
  });
  DeclareMethode("InsertionDateHeure", {"ImageDateHeure", "Ins\xE9rerCommeChamp"}, [doc](P p) {
    if (p.Booleen(1, false)) throw AutomationError("Dates are only inserted as text.");
    doc().Tape(Ou(ImageDate(p.Texte(0, "jj/MM/aa"), Maintenant())));
    return TVariant();
  });
  DeclareMethode("InsertionImage", {"Nom", "LierAuFichier", "Nouveau"}, [doc](P p) {
    if (p.Booleen(1, false)) throw AutomationError("Linked pictures are not available.");
    TWriterDocument& d = doc();
    d.InsereImage(p.Exige(0).Texte(), d.Selection(), true);
    return TVariant();
  });
  DeclareMethode("EditionColler", {}, [this, doc](P) {
    if (presse_.empty()) throw AutomationError("The clipboard holds no picture to paste.");
    TWriterDocument& d = doc();
    d.InsereImage(presse_, "the clipboard's picture", d.Selection(), true);
    return TVariant();
  });

  // The footer.
  DeclareMethode("AffichagePiedPage", {}, [doc](P) {
    doc().OuvrePiedDePage();
    return TVariant();
  });
  DeclareMethode("FermerAffichageEnT\xEAtePiedPg", {}, [doc](P) {
    doc().FermePiedDePage();
    return TVariant();
  });
  DeclareMethode("InsertionChamp", {"Champ"}, [doc](P p) {
    const std::string champ = MajusculesAscii(p.Exige(0).Texte());
    TPieceDePied piece;
    if (champ == "NBPAGES" || champ == "NUMPAGES") {
      piece.sorte = TPieceDePied::Sorte::NombreDePages;
    } else if (champ == "PAGE") {
      piece.sorte = TPieceDePied::Sorte::NumeroDePage;
    } else {
      throw AutomationError("The field " + Cp1252ToUtf8(champ) + " is not available.");
    }
    doc().AjouteAuPied(piece);
    return TVariant();
  });
  DeclareMethode("InsertionNumPage", {"Type", "Position", "Premi\xE8rePage"}, [doc](P p) {
    if (p.Entier(0, 1) != 1) throw AutomationError("Page numbers are only available in the footer.");
    if (p.Entier(1, 2) != 2) throw AutomationError("Only page numbers at the right are available.");
    TWriterDocument& d = doc();
    const bool ouvert = d.DansPiedDePage();
    if (!ouvert) d.OuvrePiedDePage();
    d.AjouteAuPied({TPieceDePied::Sorte::NumeroDePage, OUString(), p.Entier(2, 1) != 0});
    if (!ouvert) d.FermePiedDePage();
    return TVariant();
  });

  // Moves and selection.
  DeclareMethode("MotGauche", {"Nombre", "S\xE9lection"}, [doc](P p) {
    doc().Mots(-p.Entier(0, 1), p.Booleen(1, false));
    return TVariant();
  });
  DeclareMethode("S\xE9lectionnerMotCour", {}, [doc](P) {
    doc().SelectionneMot();
    return TVariant();
  });
  DeclareMethode("LigneVersBas", {"Nombre", "S\xE9lection"}, [doc](P p) {
    doc().Lignes(p.Entier(0, 1), p.Booleen(1, false));
    return TVariant();
  });
  DeclareMethode("D\xE9" "butLigne", {"S\xE9lection"}, [doc](P p) {
    doc().DebutDeLigne(p.Booleen(0, false));
    return TVariant();
  });
  DeclareMethode("FinLigne", {"S\xE9lection"}, [doc](P p) {
    doc().FinDeLigne(p.Booleen(0, false));
    return TVariant();
  });
  DeclareMethode("FinDocument", {"S\xE9lection"}, [doc](P p) {
    doc().VaALaFin(p.Booleen(0, false));
    return TVariant();
  });
  DeclareMethode("EditionAtteindre", {"Destination"}, [doc](P p) {
    const std::string destination = p.Exige(0).Texte();
    if (destination.size() < 2 || (destination[0] != 'p' && destination[0] != 'P')) {
      throw AutomationError("Only pages (\"p1\") can be gone to.");
    }
    doc().VaALaPage(TVariant(destination.substr(1)).Entier());
    return TVariant();
  });
  DeclareMethode("LitPosD\xE9" "bS\xE9l", {}, [doc](P) {
    TWriterDocument& d = doc();
    return TVariant(d.Position(d.Selection()->getStart()));
  });
  DeclareMethode("D\xE9" "finirEtendueS\xE9l", {"D\xE9" "but", "Fin"}, [doc](P p) {
    TWriterDocument& d = doc();
    Reference<css::text::XTextCursor> plage = d.Plage(p.Exige(0).Entier(), p.Exige(1).Entier());
    d.Selectionne(plage, plage);
    return TVariant();
  });

  // Formats.
  DeclareMethode("Style", {"Nom"}, [doc](P p) {
    TWriterDocument& d = doc();
    const OUString demande = Ou(p.Exige(0).Texte());
    OUString nom = TWriterDocument::StyleIntegre(demande);
    if (nom.isEmpty()) nom = demande;
    d.Style(nom, false);
    d.StyleDeParagraphe(d.Selection(), nom);
    return TVariant();
  });
  DeclareMethode("StyleNormal", {}, [doc](P) {
    TWriterDocument& d = doc();
    d.StyleDeParagraphe(d.Selection(), "Standard");
    return TVariant();
  });
  DeclareMethode("FormatParagraphes", {"Alignement", "RetraitGauche", "RetraitDroit", "Avant", "Apr\xE8s"}, [doc](P p) {
    TWriterDocument& d = doc();
    if (p.Donne(0)) d.Alignement(d.Selection(), p.Entier(0, 0));
    return TVariant();
  });
  DeclareMethode("FormatCaract\xE8res", {"Points", "Police", "Gras", "Italique"}, [doc](P p) {
    TWriterDocument& d = doc();
    d.Police(d.Selection(), Ou(p.Texte(1)), p.Reel(0, 0));
    return TVariant();
  });
  DeclareMethode("FormatColonnes", {"Colonnes", "AppliquerColsA", "ColLigne", "ColonnesEgales"}, [doc](P p) {
    TWriterDocument& d = doc();
    Reference<css::text::XTextCursor> s = d.Selection();
    Reference<css::beans::XPropertySet> porteur;
    switch (p.Entier(1, 0)) {
      case 0:  // this section
        porteur = d.ColonnesEn(s);
        break;
      case 1: {  // from this point on
        Reference<css::text::XTextCursor> fin = d.Corps()->createTextCursor();
        fin->gotoEnd(false);
        porteur = d.ColonnesDe(s, fin);
        break;
      }
      case 4: {  // the whole document
        Reference<css::text::XTextCursor> tout = d.Corps()->createTextCursor();
        tout->gotoStart(false);
        tout->gotoEnd(true);
        porteur = d.ColonnesDe(tout, tout);
        break;
      }
      default:
        throw AutomationError("AppliquerColsA " + std::to_string(p.Entier(1, 0)) + " is not available.");
    }
    if (p.Donne(0)) TWriterDocument::DefinitColonnes(porteur, p.Entier(0, 1));
    if (p.Donne(2)) TWriterDocument::LigneEntreColonnes(porteur, p.Entier(2, 0) != 0);
    return TVariant();
  });
  DeclareMethode("FichierMiseEnPage",
                 {"Onglet", "LargeurPage", "HauteurPage", "Orientation", "AppliquerPropsA", "MargeHaut", "MargeBas",
                  "MargeGauche", "MargeDroite", "MargeReliure", "DistanceEnT\xEAte", "DistancePiedPg"},
                 [doc](P p) {
                   TWriterDocument& d = doc();
                   const int32_t applique = p.Entier(4, 4);
                   if (applique != 4 && applique != 0) {
                     throw AutomationError("AppliquerPropsA " + std::to_string(applique) + " is not available.");
                   }
                   if (p.Donne(1) || p.Donne(2)) {
                     d.DefinitTaillePage(p.Donne(1) ? Longueur(*p[1]) : d.LargeurPage(),
                                         p.Donne(2) ? Longueur(*p[2]) : d.HauteurPage());
                   }
                   if (p.Donne(3)) d.DefinitPaysage(p.Entier(3, 0) == 1);
                   TMarges m = d.Marges();
                   double* champs[] = {&m.Haut, &m.Bas, &m.Gauche, &m.Droite, &m.Reliure, &m.EnTete, &m.PiedDePage};
                   for (size_t i = 0; i < std::size(champs); ++i) {
                     if (p.Donne(5 + i)) *champs[i] = Longueur(*p[5 + i]);
                   }
                   d.DefinitMarges(m);
                   return TVariant();
                 });

  // The selected picture, and the dialogs' current values.
  DeclareMethode("FormatImage", {"D\xE9" "finirTaille", "TailleX", "TailleY", "EchelleX", "EchelleY"}, [doc](P p) {
    std::shared_ptr<TImage> image = doc().ImageSelectionnee();
    if (p.Entier(0, 1) != 0) {
      if (p.Donne(1)) image->DefinitLargeur(Longueur(*p[1]));
      if (p.Donne(2)) image->DefinitHauteur(Longueur(*p[2]));
    } else {
      if (p.Donne(3)) image->DefinitLargeur(image->LargeurOrigine() * p.Reel(3, 100) / 100);
      if (p.Donne(4)) image->DefinitHauteur(image->HauteurOrigine() * p.Reel(4, 100) / 100);
    }
    return TVariant();
  });
  DeclarePropriete("CurValues", [session, doc] {
    auto valeurs = std::make_shared<TObjetGenerique>(session);
    valeurs->DeclarePropriete("FormatColonnes", [session, doc] {
      TWriterDocument& d = doc();
      Reference<css::beans::XPropertySet> porteur = d.ColonnesEn(d.Selection());
      const int32_t colonnes = TWriterDocument::NombreDeColonnes(porteur);
      const std::string largeur = TexteDePoints(d.LargeurColonne(porteur, 0));
      const int32_t ligne = TWriterDocument::LigneEntreColonnes(porteur) ? 1 : 0;
      auto r = std::make_shared<TObjetGenerique>(session);
      r->DeclarePropriete("Colonnes", [colonnes] { return TVariant(colonnes); });
      r->DeclarePropriete("LargeurColonne", [largeur] { return TVariant(largeur); });
      r->DeclarePropriete("EspacementColonnes", [] { return TVariant(TexteDePoints(1.27 * kPointsParCm)); });
      r->DeclarePropriete("ColLigne", [ligne] { return TVariant(ligne); });
      return Objet(r);
    });
    valeurs->DeclarePropriete("FormatImage", [session, doc] {
      std::shared_ptr<TImage> image = doc().ImageSelectionnee();
      const std::string largeur = TexteDePoints(image->Largeur());
      const std::string hauteur = TexteDePoints(image->Hauteur());
      const int32_t echelleX = int32_t(std::lround(image->Largeur() * 100 / image->LargeurOrigine()));
      const int32_t echelleY = int32_t(std::lround(image->Hauteur() * 100 / image->HauteurOrigine()));
      auto r = std::make_shared<TObjetGenerique>(session);
      r->DeclarePropriete("TailleX", [largeur] { return TVariant(largeur); });
      r->DeclarePropriete("TailleY", [hauteur] { return TVariant(hauteur); });
      r->DeclarePropriete("EchelleX", [echelleX] { return TVariant(echelleX); });
      r->DeclarePropriete("EchelleY", [echelleY] { return TVariant(echelleY); });
      return Objet(r);
    });
    return Objet(valeurs);
  });
  DeclareMethode("InsertionTableMati\xE8res",
                 {"Plan", "De", "A", "Champs", "AlignerDroiteNumPages", "Remplacer", "NumPages"}, [doc](P p) {
                   if (p.Entier(0, 1) == 0 || p.Entier(3, 0) != 0 || p.Entier(4, 1) == 0 || p.Entier(6, 1) == 0) {
                     throw AutomationError("Only tables of headings with page numbers at the right are available.");
                   }
                   TWriterDocument& d = doc();
                   d.TableDesMatieres(d.Selection(), p.Entier(1, 1), p.Entier(2, 9), p.Entier(5, 0) != 0);
                   return TVariant();
                 });
}

}  // namespace quillmap::office
