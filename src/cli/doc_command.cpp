#include "cli/doc_command.h"

#include <filesystem>

#include "cli/list_command.h"
#include "model/diagram.h"
#include "model/file_array.h"
#include "platform/emf_writer.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/font_metrics.h"
#include "platform/metafile.h"
#include "settings/settings.h"
#include "settings/simplification.h"
#include "word/clipboard.h"
#include "word/msword.h"

namespace quillmap {

namespace {

// The command line answers every question itself and writes the rest on
// stderr.
class InterfaceWordCli : public TInterfaceWord {
 public:
  InterfaceWordCli(std::ostream& err, const TMetafile& mf, FontMetrics& mesure, std::string document)
      : err_(err), mf_(mf), mesure_(mesure), document_(std::move(document)) {}

  void Message(const std::string& texte) override { Ecrit(texte); }
  bool Question(const std::string& texte) override {
    Ecrit(texte + " No.");
    return false;
  }
  void Information(const std::string& texte) override { Ecrit(texte); }
  void BasculeWord() override { Parametres().MSWord95 = !Parametres().MSWord95; }

  // The book, and in the Word 97 form the diagram's picture beside it.
  std::string NomDocument() override { return document_; }
  std::string NomDiagramme() override {
    std::string d = document_;
    size_t point = d.rfind('.');
    if (point != std::string::npos && d.find('/', point) == std::string::npos) d.erase(point);
    return d + ".EMF";
  }
  void EcritDiagramme(const std::string& chemin) override {
    EmfOptions options;
    options.Measurer = &mesure_;
    EcritEmf(mf_, NomSysteme(chemin), options);
  }

 private:
  void Ecrit(const std::string& texte) {
    std::string t = Cp1252ToUtf8(texte);
    for (size_t p; (p = t.find("\r\n")) != std::string::npos;) t.replace(p, 2, "\n");
    err_ << "quillmap-cli: " << t << '\n';
  }

  std::ostream& err_;
  const TMetafile& mf_;
  FontMetrics& mesure_;
  std::string document_;
};

}  // namespace

int ExecuteDocumentation(const CliOptions& options, std::ostream& out, std::ostream& err, bool terminal) {
  (void)out;
  // Named from where the command started; the load moves the current
  // directory to the project's folder.
  std::string sortie;
  if (!options.sortie.empty()) {
    sortie = Utf8ToCp1252(std::filesystem::absolute(options.sortie).lexically_normal().string());
  }
  ChargementCli chargement(options, err, terminal);
  if (!chargement.Charge()) return 1;
  ChargeOptionsAeration();
  if (options.edition != CliOptions::Edition::Reglage) {
    Parametres().MSWord95 = options.edition == CliOptions::Edition::Word95;
  }
  if (sortie.empty() && Fichiers != nullptr) sortie = Fichiers->DocFile();
  if (sortie.empty()) {
    err << "quillmap-cli: " << options.fichier << ": the project has no folder to write its book in; use -o OUT\n";
    return 1;
  }

  FontMetrics mesure;
  TMetafile mf(mesure);
  InterfaceWordCli interface(err, mf, mesure, sortie);
  TMSWord word(interface);
  GenereDocumentation(word, [&] {
    ComposeDiagramme(mf);
    EmfOptions emf;
    emf.Measurer = &mesure;
    DeposeDiagramme(EmfBytes(mf, emf));
  });
  // A failure inside the word processor has closed the connection and
  // been told; the book is then incomplete or missing.
  if (!word.Ouvert) return 1;
  if (!FichierExiste(sortie)) {
    err << "quillmap-cli: the word processor did not write " << Cp1252ToUtf8(sortie) << '\n';
    return 1;
  }
  return 0;
}

}  // namespace quillmap
