/*
 * Drives Word through late-bound calls to build one document from a drawing of the project: an
 * empty first page for the diagram, a section for each unit, then the diagram, a table of contents
 * and the save. GenereDocumentation sets the order: Charger connects, NouvelleDocumentation
 * prepares the pages, AjouteUnite is called through GenerateurWord while the drawing runs, and
 * TermineDocumentation completes the document. Each stage picks its Word 95 or Word 97 form from
 * the settings. Ouvert links them: it is set on connection and cleared by the first failure, after
 * which the remaining stages return at once. The selection in Word is shared state too, since each
 * step inserts where the previous one left it.
 */
#include "word/msword.h"

#include <cmath>
#include <cstdio>

#include "model/file.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/hooks.h"
#include "platform/module.h"
#include "settings/settings.h"
#include "word/clipboard.h"

namespace quillmap {

namespace {

constexpr const char* kWordBasic = "Word.Basic";
constexpr const char* kWordApplication = "Word.Application";

// Word's True, passed as a number.
const TVariant kVrai{int32_t(-1)};
const TVariant kFaux{false};

TVariant N(int32_t v) { return TVariant(v); }

// A dotted path read one property after the other.
TVariant Chemin(TVariant objet, std::initializer_list<const char*> noms) {
  // Each name is looked up on the object the previous one returned, so {"Content", "PageSetup"}
  // reads Content on the document, then PageSetup on that. An empty list gives back objet itself.
  for (const char* nom : noms) objet = Lit(objet, nom);
  return objet;
}

// "while inserting %s :"
std::string ContexteUnite(const std::string& nom) { return "while inserting " + nom + " :"; }

}  // namespace

// One centimetre is about 28.35 points, so a left margin of 1.5 cm becomes 42.525. The product is
// made in double and rounded once, to the 4-byte real that automation values carry.
float CentimetresEnPoints(double cm) { return float(cm * 28.35); }

TMSWord* MSWord = nullptr;

TMSWord::TMSWord(TInterfaceWord& interface) : interface_(interface) {}

// Read again at every use rather than kept, because Word's selection belongs to whichever window
// is active. That is why the stages activate Document before they work through it.
TVariant TMSWord::Selection() { return Lit(WordApplication, "Selection"); }
TVariant TMSWord::ActiveWindow() { return Lit(WordApplication, "ActiveWindow"); }

// ---------------------------------------------------------------------------
// The connection

bool TMSWord::Charger() {
  // A connection left open by an earlier generation is used again. If that Word has since gone,
  // the first stage fails, TraiteExplosion clears Ouvert, and the next call here connects afresh.
  if (Ouvert) return true;
  try {
    if (Parametres().MSWord95) {
      Open95();
    } else {
      Open97();
    }
  } catch (const FatalError&) {
    // The order of the handlers matters: a FatalError must leave before the general handler can
    // turn it into a message, and a ModuleError must be caught before it to keep its reason.
    throw;
  } catch (const ModuleError& e) {
    // The servers themselves are missing: the reason is the user's to know.
    interface_.Message(std::string("Unable to execute Microsoft Word(tm).\r\n") + e.what());
  } catch (const std::exception&) {
    interface_.Message("Unable to execute Microsoft Word(tm).");
  }
  return Ouvert;
}

void TMSWord::Open95() {
  try {
    try {
      WordBasic = GetActiveOleObject(kWordBasic);
    } catch (const AutomationError&) {
      // Only a refusal to attach leads here. If creating the instance fails as well, that error
      // goes to the outer handlers and may end in the offer of Word 97.
      WordBasic = CreateOleObject(kWordBasic);
    }
    // A Word 95 that is not French rejects this French statement.
    Appelle(WordBasic, "FenAppAfficher");
    // Set only after the French statement has been accepted, so a Word that rejects it never
    // counts as open.
    Ouvert = true;
  } catch (const FatalError&) {
    throw;
  } catch (const ModuleError&) {
    // No edition of the word processor can start without its servers.
    throw;
  } catch (const std::exception&) {
    if (!interface_.Question("Apparently, french version of Microsoft Word 95 is not installed.\r\n"
                             "Do you want to try with Microsoft Word 97 ?")) {
      // Refusing the offer passes the original error on to Charger, which shows its message and
      // returns false.
      throw;
    }
    // The switch comes before the connection because the stages choose their form from
    // Parametres().MSWord95, not from the object that was opened. Without it they would send
    // WordBasic statements although Word 97 was connected.
    interface_.BasculeWord();
    Open97();
  }
}

void TMSWord::Open97() {
  try {
    WordApplication = GetActiveOleObject(kWordApplication);
  } catch (const AutomationError&) {
    WordApplication = CreateOleObject(kWordApplication);
  }
  // An instance created by automation starts hidden, so it is shown explicitly. Setting this on a
  // Word that was already visible changes nothing.
  Ecrit(WordApplication, "Visible", kVrai);
  Ouvert = true;
}

// Works on the template and then on the whole text, which it leaves selected. A caller must move
// the selection before typing, or the typed text could replace the document.
void TMSWord::DesactiveCorrectionGrammaire() {
  // 1024: text that needs no proofing; source code would be marked all over.
  Ecrit(Lit(Document, "AttachedTemplate"), "LanguageID", N(1024));
  Appelle(Selection(), "WholeStory");
  Ecrit(Selection(), "LanguageID", N(1024));
}

void TMSWord::TraiteExplosion(const std::exception& e, const std::string& contexte) {
  // Once the connection is marked closed nothing more is reported, so one failure gives one
  // message however many units are still to come.
  if (!Ouvert) return;
  interface_.Information("A problem has occurred while generating document " + contexte + "\r\n     " + e.what());
  Ouvert = false;
  if (Parametres().MSWord95) {
    // Word comes to the front with the partial document; a Word that has
    // gone away cannot, and the failure has been told already.
    try {
      Appelle(WordBasic, "FenAppAfficher");
    } catch (const std::exception&) {
    }
  }
}

// ---------------------------------------------------------------------------
// The three stages

void TMSWord::NouvelleDocumentation() {
  if (!Ouvert) return;
  try {
    if (Parametres().MSWord95) {
      NouvelleDocumentation95();
    } else {
      NouvelleDocumentation97();
    }
  } catch (const FatalError&) {
    // A FatalError passes through; other standard exceptions stop here, so that trouble in Word
    // does not interrupt the drawing that calls these stages.
    throw;
  } catch (const std::exception& e) {
    TraiteExplosion(e, "while initializing new document :");
  }
}

// Appends one unit at the end of the document. NouvelleDocumentation must have run first, since
// the Word 97 form needs the Document and StylePascal it creates.
void TMSWord::AjouteUnite(const std::string& Nom, const std::string& Image, const std::string& NomComplet) {
  if (!Ouvert) return;
  try {
    if (Parametres().MSWord95) {
      AjouteUnite95(Nom, Image, NomComplet);
    } else {
      AjouteUnite97(Nom, Image, NomComplet);
    }
  } catch (const FatalError&) {
    throw;
  } catch (const std::exception& e) {
    TraiteExplosion(e, ContexteUnite(Nom));
  }
}

void TMSWord::TermineDocumentation() {
  if (!Ouvert) return;
  try {
    if (Parametres().MSWord95) {
      TermineDocumentation95();
    } else {
      TermineDocumentation97();
    }
  } catch (const FatalError&) {
    throw;
  } catch (const std::exception& e) {
    TraiteExplosion(e, "while finishing document");
  }
}

// ---------------------------------------------------------------------------
// Word 97: the object model

void TMSWord::NouvelleDocumentation97() {
  ProcessMessages();
  TVariant D = Lit(WordApplication, "Documents");
  AfficheEtat("Creating new document");
  Document = Appelle(D, "Add");
  AfficheEtat("Tuning page setup");
  Appelle(Document, "Activate");
  DesactiveCorrectionGrammaire();
  // Kept in a member because AjouteUnite97 applies this same style object to each inserted source.
  StylePascal = Appelle(Lit(Document, "Styles"), "Add", {}, {{"Name", "Pascal code"}, {"Type", N(2)}});
  Ecrit(Lit(StylePascal, "Font"), "Name", "Courier New");
  Ecrit(Lit(StylePascal, "Font"), "Size", N(7));
  // Page 1 stays empty for the diagram.
  Appelle(Selection(), "EndKey", {}, {{"Unit", N(6)}});
  Appelle(Selection(), "InsertBreak", {N(7)});
  Appelle(Selection(), "Collapse", {}, {{"Direction", N(0)}});
  ProcessMessages();

  TVariant P = Chemin(Document, {"Content", "PageSetup"});
  // The orientation is set before the margins because Word turns the margins along with the page;
  // set earlier, they would end up on other sides.
  Ecrit(P, "Orientation", N(1));
  for (auto [nom, cm] : {std::pair{"TopMargin", 0.42}, std::pair{"BottomMargin", 1.0}, std::pair{"LeftMargin", 1.5},
                         std::pair{"RightMargin", 0.4}, std::pair{"Gutter", 0.0}, std::pair{"HeaderDistance", 0.0},
                         std::pair{"FooterDistance", 0.45}}) {
    Ecrit(P, nom, TVariant(CentimetresEnPoints(cm)));
  }

  // Two columns from the start of page 2 to the end.
  Appelle(Selection(), "Collapse", {}, {{"Direction", N(0)}});
  Appelle(Selection(), "GoTo", {}, {{"What", N(1)}, {"Which", N(1)}, {"Count", N(2)}});
  Appelle(Selection(), "EndKey", {}, {{"Unit", N(6)}, {"Extend", N(1)}});
  TVariant E = Chemin(Document, {"Content", "End"});
  TVariant S = Lit(Selection(), "Start");
  // S is the start of the extended selection, at page 2, and E the end of the text, so the range
  // given two columns leaves out the page kept for the diagram.
  TVariant R = Appelle(Document, "Range", {S, E});
  TVariant C = Chemin(R, {"PageSetup", "TextColumns"});
  Appelle(C, "SetCount", {N(2)});
  Ecrit(C, "EvenlySpaced", kVrai);
  Ecrit(C, "LineBetween", kVrai);
  Appelle(Selection(), "Collapse", {}, {{"Direction", N(0)}});

  AfficheEtat("Defining page footer");
  Appelle(Document, "Activate");
  // A special pane that is already open would get in the way of the footer, so it is closed first.
  if (Chemin(ActiveWindow(), {"View", "SplitSpecial"}).Entier() != 0) {
    Appelle(Appelle(Lit(ActiveWindow(), "Panes"), "Item", {N(2)}), "Close");
  }
  const int32_t type = Chemin(ActiveWindow(), {"ActivePane", "View", "Type"}).Entier();
  // SeekView acts on the page layout, so views 1, 2 and 5 give way to view 3; any other is left as
  // it is.
  if (type == 1 || type == 2 || type == 5) Ecrit(Chemin(ActiveWindow(), {"ActivePane", "View"}), "Type", N(3));
  Ecrit(Chemin(ActiveWindow(), {"ActivePane", "View"}), "SeekView", N(10));
  ProcessMessages();
  Appelle(Selection(), "TypeText", {"   "});
  // The letters j and a are the French codes for day and year. With InsertAsField false the date
  // is plain text and stays that of the generation, whenever the document is opened.
  Appelle(Selection(), "InsertDateTime", {}, {{"DateTimeFormat", "jjjj MMMM j aaaa"}, {"InsertAsField", kFaux}});
  Appelle(Selection(), "TypeText", {" at "});
  Appelle(Selection(), "InsertDateTime", {}, {{"DateTimeFormat", "HH:mm"}, {"InsertAsField", kFaux}});
  Appelle(Selection(), "TypeText", {". "});
  TVariant F = Lit(Selection(), "Range");
  // The page count has to be a field: the document is still almost empty here, and the number must
  // follow the units added later.
  Appelle(Lit(Selection(), "Fields"), "Add", {}, {{"Range", F}, {"Type", N(26)}});
  Appelle(Selection(), "TypeText", {" pages. "});
  Appelle(Chemin(Selection(), {"HeaderFooter", "PageNumbers"}), "Add", {},
          {{"PageNumberAlignment", N(2)}, {"FirstPage", kVrai}});
  // Leaves the footer for the main text; otherwise the units would be inserted into the footer.
  Ecrit(Chemin(ActiveWindow(), {"ActivePane", "View"}), "SeekView", N(0));
  if (Chemin(ActiveWindow(), {"View", "SplitSpecial"}).Entier() == 0) {
    Ecrit(Chemin(ActiveWindow(), {"ActivePane", "View"}), "Type", N(1));
  } else {
    Ecrit(Lit(ActiveWindow(), "View"), "Type", N(1));
  }
  ProcessMessages();
}

void TMSWord::AjouteUnite97(const std::string& Nom, const std::string& Image, const std::string& NomComplet) {
  Appelle(Document, "Activate");
  Appelle(Selection(), "EndKey", {}, {{"Unit", N(6)}});
  // Two paragraph ends: the first becomes the centred heading, the second
  // stays empty.
  AfficheEtat("Inserting title");
  const std::string T = "\r\r";
  Appelle(Selection(), "TypeText", {T});
  // Typing two paragraph ends left the caret two lines below the first, so moving up by two
  // returns to it. Extend 0 moves without selecting.
  Appelle(Selection(), "MoveUp", {}, {{"Unit", N(5)}, {"Count", N(2)}, {"Extend", N(0)}});
  TVariant R = Lit(Selection(), "Range");
  // A built-in style given by number does not depend on the language of Word. It is this heading
  // style that lets the table of contents find the unit through UseHeadingStyles.
  Ecrit(R, "Style", N(-2));
  Appelle(R, "InsertAfter", {Nom});
  Ecrit(Appelle(Lit(R, "Paragraphs"), "Item", {N(1)}), "Alignment", N(1));
  Appelle(Selection(), "EndKey", {}, {{"Unit", N(6)}});

  // A unit without a picture file goes straight from its heading to its source.
  if (FichierExiste(Image)) {
    // The picture is anchored to a two-blank paragraph of its own.
    AfficheEtat("Inserting associated picture");
    Appelle(Document, "Activate");
    Appelle(Selection(), "TypeText", {"\r"});
    TVariant S = Lit(Selection(), "Start");
    Appelle(Selection(), "TypeText", {"  "});
    TVariant E = Lit(Selection(), "Start");
    // S and E frame the two blanks: if S is 120, E is 122, and the range between them becomes the
    // anchor.
    Appelle(Appelle(Document, "Range", {}, {{"Start", S}, {"End", E}}), "Select");
    TVariant A = Lit(Selection(), "Range");
    TVariant G = Appelle(Lit(Document, "Shapes"), "AddPicture", {}, {{"Anchor", A}, {"FileName", Image}});
    // Locked before the width is set, so that the height follows: a picture of 400 by 200 in a
    // column of 300 becomes 300 by 150.
    Ecrit(G, "LockAspectRatio", kVrai);
    Ecrit(G, "LockAnchor", kVrai);
    TVariant colonne = Appelle(Chemin(Selection(), {"Sections", "First", "PageSetup", "TextColumns"}), "Item", {N(1)});
    Ecrit(G, "Width", Lit(colonne, "Width"));
    // Typing over a selection can replace it, so the selection is collapsed first to keep the
    // anchor's blanks.
    Appelle(Selection(), "Collapse", {}, {{"Direction", N(0)}});
    Appelle(Selection(), "TypeText", {"\r"});
  }

  // The whole source, but its final paragraph end, in the "Pascal code" style.
  AfficheEtat("Inserting pascal file");
  Appelle(Document, "Activate");
  // Noted before the insertion, which moves the caret past the inserted text; afterwards the start
  // of the source could no longer be read from the selection.
  TVariant S = Lit(Selection(), "Start");
  // Word is another process with its own current folder, hence the expanded path rather than the
  // name as received.
  Appelle(Selection(), "InsertFile", {}, {{"FileName", ExpandeChemin(NomComplet)}});
  Appelle(Selection(), "TypeText", {"\r"});
  Appelle(Selection(), "EndKey", {}, {{"Unit", N(6)}});
  // Steps back over one character, so that E falls before the last paragraph end and the style
  // stops with the source.
  Appelle(Selection(), "MoveLeft", {}, {{"Unit", N(1)}, {"Count", N(1)}, {"Extend", N(0)}});
  TVariant E = Lit(Selection(), "Start");
  Appelle(Appelle(Document, "Range", {}, {{"Start", S}, {"End", E}}), "Select");
  Ecrit(Selection(), "Style", StylePascal);
  Appelle(Selection(), "EndKey", {}, {{"Unit", N(6)}});
  // Each unit therefore starts in a new column, like the InsertionSautColonne of the Word 95 form,
  // and so does the table of contents after the last one.
  Appelle(Selection(), "InsertBreak", {}, {{"Type", N(8)}});
  Appelle(Selection(), "Collapse", {}, {{"Direction", N(0)}});
}

void TMSWord::TermineDocumentation97() {
  Appelle(Document, "Activate");
  // Done a second time because the sources were inserted after the first call, and text brings its
  // own language setting with it.
  DesactiveCorrectionGrammaire();
  Appelle(Selection(), "GoTo", {}, {{"What", N(1)}, {"Which", N(2)}, {"Name", "1"}});
  const std::string nom_diagramme = interface_.NomDiagramme();
  // An empty name leaves out the diagram only; the table of contents and the save still follow.
  if (!nom_diagramme.empty()) {
    AfficheEtat("Inserting diagram");
    Appelle(Document, "Activate");
    // The file must be written before AddPicture reads it on the next line.
    interface_.EcritDiagramme(nom_diagramme);
    TVariant G = Appelle(Lit(Document, "Shapes"), "AddPicture", {nom_diagramme});
    Appelle(Selection(), "MoveLeft", {}, {{"Unit", N(2)}, {"Count", N(1)}, {"Extend", N(0)}});
    Appelle(Appelle(Lit(Selection(), "Words"), "Item", {N(1)}), "Select");
    Ecrit(Appelle(Lit(Selection(), "Paragraphs"), "Item", {N(1)}), "Alignment", N(1));
    Ecrit(G, "LockAspectRatio", kVrai);
    ProcessMessages();
    Ecrit(G, "Left", TVariant(0.0f));
    Ecrit(G, "Top", TVariant(0.0f));
    TVariant P = Chemin(Document, {"Sections", "First", "PageSetup"});
    // The width between the margins: on a page 842 points wide, with margins of 0.4 and 1.5 cm,
    // 842 - 11.34 - 42.525 gives about 788.
    Ecrit(G, "Width", TVariant(Lit(P, "PageWidth").Reel() - Lit(P, "RightMargin").Reel() - Lit(P, "LeftMargin").Reel()));
    Ecrit(G, "Height",
          TVariant(Lit(P, "PageHeight").Reel() - Lit(P, "BottomMargin").Reel() - Lit(P, "TopMargin").Reel()));
    Appelle(Selection(), "Collapse", {}, {{"Direction", N(0)}});
  }

  AfficheEtat("Inserting table of contents");
  Appelle(Document, "Activate");
  Appelle(Selection(), "Collapse", {}, {{"Direction", N(0)}});
  // The work on page 1 moved the selection, so it returns to the end, where the table of contents
  // goes.
  Appelle(Selection(), "EndKey", {N(6)});
  TVariant R = Lit(Selection(), "Range");
  Appelle(Lit(Document, "TablesOfContents"), "Add", {},
          {{"Range", R},
           {"UseHeadingStyles", kVrai},
           {"UpperHeadingLevel", N(1)},
           {"LowerHeadingLevel", N(3)},
           {"UseFields", kFaux},
           {"RightAlignPageNumbers", kVrai},
           {"IncludePageNumbers", kVrai}});

  AfficheEtat("Saving document");
  Appelle(Document, "Activate");
  const std::string M = interface_.NomDocument();
  if (M.empty()) {
    // Without a name nothing is saved, and the document stays open in Word for the user.
    Ecrit(WordApplication, "Visible", kVrai);
  } else {
    Appelle(Document, "SaveAs", {},
            {{"FileName", M},
             {"FileFormat", N(0)},
             {"LockComments", kFaux},
             {"Password", ""},
             {"AddToRecentFiles", kVrai},
             {"WritePassword", ""},
             {"ReadOnlyRecommended", kFaux},
             {"EmbedTrueTypeFonts", kFaux},
             {"SaveNativePictureFormat", kFaux},
             {"SaveFormsData", kFaux},
             {"SaveAsAOCELetter", kFaux}});
  }
  ProcessMessages();
}

// ---------------------------------------------------------------------------
// Word 95: French WordBasic statements (names in Windows-1252)

void TMSWord::NouvelleDocumentation95() {
  Appelle(WordBasic, "FenAppAfficher");
  AfficheEtat("Creating new document");
  Appelle(WordBasic, "FichierNouveau");
  // A paragraph end and a page break: page 1 stays empty for the diagram,
  // and the two columns start on page 2.
  AfficheEtat("Tuning page setup");
  Appelle(WordBasic, "Insertion", {"\r\f"});
  Appelle(WordBasic, "FormatColonnes", {}, {{"Colonnes", N(2)}, {"AppliquerColsA", N(1)}, {"ColLigne", N(1)}});
  ProcessMessages();
  // French WordBasic takes measures as text with a decimal comma. They repeat the margins of the
  // Word 97 form, and the page, 29,7 cm wide by 21 cm high, is already given lying down.
  Appelle(WordBasic, "FichierMiseEnPage", {},
          {{"Orientation", N(1)},
           {"AppliquerPropsA", N(4)},
           {"LargeurPage", "29,7 cm"},
           {"HauteurPage", "21 cm"},
           {"MargeHaut", "0,42 cm"},
           {"MargeBas", "1 cm"},
           {"MargeGauche", "1,5 cm"},
           {"MargeDroite", "0,4 cm"},
           {"MargeReliure", "0 cm"},
           {"DistanceEnT\xEAte", "0 cm"},
           {"DistancePiedPg", "0,45 cm"},
           {"Onglet", N(0)}});
  AfficheEtat("Defining page footer");
  Appelle(WordBasic, "AffichagePiedPage");
  Appelle(WordBasic, "Insertion", {"   "});
  Appelle(WordBasic, "InsertionDateHeure", {}, {{"ImageDateHeure", "jjjj MMMM j aaaa at HH:mm"}});
  Appelle(WordBasic, "Insertion", {". "});
  Appelle(WordBasic, "InsertionChamp", {}, {{"Champ", "NBPAGES"}});
  Appelle(WordBasic, "Insertion", {" pages. "});
  Appelle(WordBasic, "InsertionNumPage", {}, {{"Type", N(1)}, {"Position", N(2)}, {"Premi\xE8rePage", N(0)}});
  Appelle(WordBasic, "FermerAffichageEnT\xEAtePiedPg");
  Appelle(WordBasic, "AffichageNormal");
  ProcessMessages();
}

void TMSWord::AjouteUnite95(const std::string& Nom, const std::string& Image, const std::string& NomComplet) {
  Appelle(WordBasic, "FenAppAfficher");
  AfficheEtat("Inserting title");
  Appelle(WordBasic, "Insertion", {Nom + "\r"});
  // The caret stands after the paragraph end just typed, so it goes back before the heading is
  // selected and styled.
  Appelle(WordBasic, "MotGauche");
  Appelle(WordBasic, "S\xE9lectionnerMotCour");
  Appelle(WordBasic, "Style", {"Titre 1"});
  Appelle(WordBasic, "FormatParagraphes", {}, {{"Alignement", N(1)}});
  Appelle(WordBasic, "LigneVersBas");
  // The literal is cut in two because a hexadecimal escape takes every hexadecimal digit that
  // follows: written in one piece, the b would be read as part of the character code. The same
  // goes before f, but not before l or r.
  Appelle(WordBasic, "D\xE9" "butLigne");
  Appelle(WordBasic, "Insertion", {"\r"});
  Appelle(WordBasic, "LigneVersBas");
  Appelle(WordBasic, "D\xE9" "butLigne");

  if (FichierExiste(Image)) {
    AfficheEtat("Inserting associated picture");
    Appelle(WordBasic, "InsertionImage", {}, {{"Nom", Image}});
    Appelle(WordBasic, "MotGauche");
    Appelle(WordBasic, "S\xE9lectionnerMotCour");
    Appelle(WordBasic, "FormatParagraphes", {}, {{"Alignement", N(1)}});
    TVariant C = Chemin(WordBasic, {"CurValues", "FormatColonnes"});
    // Two calls are needed: this one sets the width from the column, and only then does CurValues
    // hold the scale that resulted. If the width gives an EchelleX of 60%, the next call sets
    // EchelleY to 60% too.
    Appelle(WordBasic, "FormatImage", {}, {{"D\xE9" "finirTaille", N(1)}, {"TailleX", Lit(C, "LargeurColonne")}});
    // The picture keeps its proportions as the diagram does: its vertical
    // scale becomes the horizontal one the width gave it.
    TVariant I = Chemin(WordBasic, {"CurValues", "FormatImage"});
    Appelle(WordBasic, "FormatImage", {}, {{"D\xE9" "finirTaille", N(0)}, {"EchelleY", Lit(I, "EchelleX")}});
    Appelle(WordBasic, "FinLigne");
    Appelle(WordBasic, "Insertion", {"\r  \r"});
  }

  // The inserted source, selected exactly, in 7-point Courier New.
  AfficheEtat("Inserting pascal file");
  Appelle(WordBasic, "LigneVersBas");
  Appelle(WordBasic, "D\xE9" "butLigne");
  TVariant S = Appelle(WordBasic, "LitPosD\xE9" "bS\xE9l");
  Appelle(WordBasic, "InsertionFichier", {}, {{"Nom", ExpandeChemin(NomComplet)}});
  TVariant E = Appelle(WordBasic, "LitPosD\xE9" "bS\xE9l");
  // S was read before the insertion and E after it, so the selection covers the inserted file and
  // leaves the heading and picture untouched.
  Appelle(WordBasic, "D\xE9" "finirEtendueS\xE9l", {S, E});
  Appelle(WordBasic, "StyleNormal");
  // The font comes after the Normal style, as direct formatting on top of it.
  Appelle(WordBasic, "FormatCaract\xE8res", {}, {{"Points", N(7)}, {"Police", "Courier New"}});
  Appelle(WordBasic, "FinDocument");
  Appelle(WordBasic, "InsertionSautColonne");
}

void TMSWord::TermineDocumentation95() {
  Appelle(WordBasic, "FenAppAfficher");
  ProcessMessages();
  // The paste below goes where the selection stands, so page 1 has to be reached first.
  Appelle(WordBasic, "EditionAtteindre", {}, {{"Destination", "p1"}});
  // The main window has just put the diagram on the clipboard.
  AfficheEtat("Inserting diagram");
  Appelle(WordBasic, "EditionColler");
  ProcessMessages();
  Appelle(WordBasic, "MotGauche");
  Appelle(WordBasic, "S\xE9lectionnerMotCour");
  Appelle(WordBasic, "FormatParagraphes", {}, {{"Alignement", N(1)}});
  Appelle(WordBasic, "FormatImage", {},
          {{"D\xE9" "finirTaille", N(1)},
           {"TailleX", Lit(Chemin(WordBasic, {"CurValues", "FormatColonnes"}), "LargeurColonne")}});
  // EchelleX is read when this call is prepared, after the width above has been applied; merging
  // the two calls would copy the old scale.
  Appelle(WordBasic, "FormatImage", {},
          {{"D\xE9" "finirTaille", N(0)}, {"EchelleY", Lit(Chemin(WordBasic, {"CurValues", "FormatImage"}), "EchelleX")}});

  AfficheEtat("Inserting table of contents");
  Appelle(WordBasic, "FinDocument");
  ProcessMessages();
  // Collects heading levels 1 to 3, among them the "Titre 1" headings of AjouteUnite95, as the
  // Word 97 form does with its own.
  Appelle(WordBasic, "InsertionTableMati\xE8res", {},
          {{"Plan", N(1)}, {"De", N(1)}, {"A", N(3)}, {"Champs", N(0)}, {"AlignerDroiteNumPages", N(1)}, {"Remplacer", N(1)}});

  AfficheEtat("Saving document");
  const std::string M = interface_.NomDocument();
  if (M.empty()) {
    Appelle(WordBasic, "FenAppAfficher");
  } else {
    Appelle(WordBasic, "FichierEnregistrerSous", {}, {{"Nom", M}});
  }
  ProcessMessages();
  Appelle(WordBasic, "FenAppAfficher");
}

// ---------------------------------------------------------------------------
// The generation command

void GenereDocumentation(TMSWord& word, const std::function<void()>& dessine) {
  AfficheEtat("Loading MS Word(tm)");
  // Its result is not tested: a word processor out of reach has been told
  // of, and every stage below then does nothing, so the command ends as a
  // plain redrawing.
  word.Charger();
  GenerationWord = true;
  // The sink in place before is kept and put back at the end, so this generation leaves no pointer
  // to word behind.
  TDocumentationSink* precedent = GenerateurWord;
  GenerateurWord = &word;
  // Shared by the normal and the failing exit, so that neither leaves the program in generation
  // mode or the status on "Generating document".
  auto fin = [&] {
    GenerationWord = false;
    GenerateurWord = precedent;
    AfficheEtat("Ready");
  };
  try {
    AfficheEtat("Generating document");
    word.NouvelleDocumentation();
    // A drawing that fails part-way still finishes the document with what
    // was drawn.
    try {
      dessine();
    } catch (...) {
      // If Word itself has already failed, Ouvert is false and this does nothing. If finishing
      // throws in turn, that exception replaces the drawing's, and the outer handler still
      // restores the state.
      word.TermineDocumentation();
      throw;
    }
    word.TermineDocumentation();
  } catch (...) {
    fin();
    throw;
  }
  fin();
}

}  // namespace quillmap
