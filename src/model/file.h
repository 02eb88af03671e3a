#pragma once
// TFile: one unit name met while a project is loaded (the root, every unit a
// uses clause names, found or not), with what the resolution of its name
// decided, its two dependency lists, its level, where its label was last drawn
// and the user's simplification mark. The project table (file_array.h) creates
// and owns every TFile; the dependency lists only refer to them.
//
// TUBase is the one pseudo-unit standing for all basic units together: the
// band drawn across the bottom of the diagram. Its title and mark live in the
// settings ("Unités de base" / "Titre", "Cacher").

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rect.h"

namespace quillmap {

class TAnalyseur;
class TAnalyseurConditionnel;
class TCanvas;
class TFileArray;
class TFile;
struct TLectureSource;

// What the model knows of a unit's source window (the desktop program's
// TfEditeur): a unit brings its window forward, and tells it when the unit
// goes away (a reload frees every unit while their windows may stay open).
class TFenetreSource {
 public:
  virtual ~TFenetreSource() = default;
  virtual void Montre() = 0;
  // The unit is being freed: the window must forget it (its Fichier).
  virtual void OublieUnite() = 0;
};

// Makes, shows and returns the source window of unite, its text loaded from
// unite.NomComplet and its link back set; installed by the desktop program.
// Throws IoError when the file cannot be read. Empty: units cannot be edited.
using TCreateurEditeur = std::function<TFenetreSource*(TFile& unite)>;
extern TCreateurEditeur CreateurEditeur;

// Hosted in an IDE: asks the IDE to open a unit's file (its full name) in
// the IDE's own editor; true when it did. Installed by the IDE expert; empty
// in the desktop program.
using TOuvreDansIDE = std::function<bool(const std::string& nomComplet)>;
extern TOuvreDansIDE OuvreDansIDE;

class TFile {
 public:
  // Resolves nom (with the path of an in-clause, possibly empty) to a source
  // file through the locations and the basic unit names; see file.cpp.
  TFile(const std::string& nom, const std::string& chemin);
  virtual ~TFile();
  TFile(const TFile&) = delete;
  TFile& operator=(const TFile&) = delete;

  bool EstUnite = false;
  bool EstCharge = false;
  std::string NomComplet;  // as found on disk; empty unless Trouve
  int32_t Localisation = -1;
  uint16_t IndexBase = 0;
  std::string Nom;
  std::unique_ptr<TFileArray> ListeInterface;
  std::unique_ptr<TFileArray> ListeImplementation;
  uint16_t Niveau = 0;
  int32_t XLien = 0;
  int32_t YLien = 0;
  TRect Cadre;
  uint16_t Ecart = 0;
  TFenetreSource* Editeur = nullptr;  // not owned; told when this unit goes
  bool Aere = false;
  bool Trouve = false;
  // A unit the search found only compiled (a .ppu or .dcu, under the
  // compiler's rules): that file. Such a unit joins the basic units: there
  // is no source to analyse, as for the run-time library they mostly are.
  std::string FichierCompile;
  // Position in the sorted project table, kept by the sort so that ordering
  // the dependency lists does not search the table for every comparison.
  uint16_t IndexTrie = 0xFFFF;

  // Scans the source once (uses clauses, whether it is a unit) and computes
  // the level. A second call does nothing. A file that cannot be read throws
  // IoError, which ends the load.
  void Charge();
  // Reads one uses clause, the analyser standing just after "USES", up to and
  // including its ";" or to the end of the text, appending each unit to liste.
  // trace, when given, receives each entry as it is met.
  void AnalyseUses(TAnalyseur& analyseur, TFileArray& liste, TLectureSource* trace = nullptr);
  // The same over the text the compiler reads (the load evaluates the
  // directives).
  void AnalyseUses(TAnalyseurConditionnel& analyseur, TFileArray& liste, TLectureSource* trace = nullptr);
  // 1 + the highest level among both lists (1 when both are empty).
  void UpdateNiveau();

  // The other files of this unit's name in active locations, which the
  // search of its name meets besides the one that won (the file in use, or
  // the one in an inactive or basic location that made the unit not found
  // or basic): the copies the diagram does not use, full paths in the
  // order of the search (the current directory first, then the locations
  // from the last to the first). Asks the file system, relative to the
  // current directory as the load left it; a unit no location holds has
  // none.
  std::vector<std::string> FichiersMasques() const;

  // Draws the label in Q (widened to the left when its links need room) and
  // records where it lies; a marked label whose drawing the options remove
  // keeps its previous place. S is the step between link columns.
  void DrawName(TCanvas& DC, const TRect& Q, uint16_t S);
  // Draws the label's links to the units it uses.
  void DrawLines(TCanvas& DC);
  // Where the documentation looks for this unit's picture.
  std::string NomImage() const;
  // The names the documentation is saved under: the unit's name with ".DOC"
  // or ".EMF" in the folder of its location. When that file exists already,
  // DemandeNomFichier chooses (empty when the user cancels); without one,
  // the existing file is replaced. Empty for a unit without a location.
  std::string DocFile() const;
  std::string EMFFile() const;

  // Opens the unit's source for editing: nothing when it was not found; its
  // window brought forward when it has one; otherwise a new one.
  void Edite();

 protected:
  // For TUBase: no lists, no resolution.
  TFile();

 private:
  void Resous(const std::string& chemin);
  // The search of the locations for a unit's source under the load's
  // rules: true when found (NomComplet, Localisation and the name it was
  // found under set).
  bool CherchePortees(const std::vector<std::string>& noms, const std::vector<std::string>& extensions);
  void ChercheCompile(const std::vector<std::string>& noms, const std::string& extension);
  // Reads the source's uses clauses, or takes them from the load's scan memo
  // (scan_memo.h) when this load has already read that file.
  void Scanne();
  // The scan proper, over either analyser.
  template <class Analyseur>
  void LitClauses(Analyseur& a, TLectureSource* trace);
  template <class Analyseur>
  void AnalyseUsesDe(Analyseur& a, TFileArray& liste, TLectureSource* trace);
  void Rejoue(const TLectureSource& lue);

  // The name the uses clause wrote, which the search of FichiersMasques
  // starts from again; empty for the root and for a name with a path.
  std::string NomEcrit;
};

class TUBase : public TFile {
 public:
  // Reads the title and the mark from the settings.
  TUBase();
  // Writes the current title and mark back to the settings.
  ~TUBase() override;
};

// Asks the user for the name to save a documentation file under, proposing
// propose (which exists): extension is ".DOC" or ".EMF". Returns the chosen
// name, empty when cancelled. Installed by the desktop program.
using TDemandeNomFichier = std::function<std::string(const std::string& propose, const std::string& extension)>;
extern TDemandeNomFichier DemandeNomFichier;

// The next root file created without a path takes the opened file's
// extension (ExtensionProjet) instead of ".PAS"; cleared by that creation.
extern bool ProjetDPR;
extern std::string ExtensionProjet;

}  // namespace quillmap
