// The whole book, as the program's documentation driver (TMSWord) writes it
// through each server: landscape pages, the diagram alone on page 1, two
// columns with a line between them from page 2, the footer, one chapter per
// unit (heading, empty line, picture, source in 7-point Courier New, column
// break), and a table of contents whose page numbers are the headings'
// pages; saved as PDF, Word 97 and OpenDocument.

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/text/XDocumentIndexesSupplier.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextGraphicObjectsSupplier.hpp>
#include <com/sun/star/text/XTextSectionsSupplier.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <gtest/gtest.h>

#include <regex>

#include "office_fixture.h"
#include "settings/settings.h"
#include "word/clipboard.h"
#include "word/msword.h"
#include "word/office/office_session.h"
#include "word/office/uno_util.h"
#include "word/office/word97.h"
#include "word/office/writer_document.h"

namespace quillmap::test {
namespace {

using namespace quillmap::office;

// The program around the driver: the files it names, no questions.
class Programme : public TInterfaceWord {
 public:
  explicit Programme(std::string document) : document_(std::move(document)) {}
  void Message(const std::string& texte) override { messages.push_back(texte); }
  bool Question(const std::string& texte) override {
    messages.push_back(texte);
    return false;
  }
  void Information(const std::string& texte) override { messages.push_back(texte); }
  void BasculeWord() override { Parametres().MSWord95 = !Parametres().MSWord95; }
  std::string NomDiagramme() override { return DossierDeTest().path() + "/book-diagram.emf"; }
  std::string NomDocument() override { return document_; }
  void EcritDiagramme(const std::string& chemin) override { DossierDeTest().Write(chemin.substr(DossierDeTest().path().size() + 1), Diagramme()); }

  std::vector<std::string> messages;

 private:
  std::string document_;
};

struct Unite {
  std::string nom;
  std::string source;
  bool image;
};

// Three units: the second has a picture, the third a source in Windows-1252
// long enough to fill more than a column.
std::vector<Unite> Unites() {
  std::string longue = "unit Gamma;\r\n{ Caf\xE9 cr\xE8me }\r\ninterface\r\n";
  for (int i = 0; i < 150; ++i) longue += "  procedure Step" + std::to_string(i) + ";\r\n";
  longue += "end.\r\n";
  return {
      {"Alpha", "unit Alpha;\ninterface\nuses Beta;\nimplementation\nend.\n", false},
      {"Beta", "unit Beta;\r\ninterface\r\nconst Answer = 42;\r\nimplementation\r\nend.", true},
      {"Gamma", longue, false},
  };
}

class Livre : public ::testing::TestWithParam<bool> {
 protected:
  // Writes the book once per form, for every case of that form.
  static void Ecrit(bool word95, const std::string& pdf) {
    Parametres().MSWord95 = word95;
    Programme programme(pdf);
    TMSWord word(programme);
    ASSERT_TRUE(word.Charger());
    word.NouvelleDocumentation();
    for (const Unite& u : Unites()) {
      const std::string source = DossierDeTest().Write("book/" + u.nom + ".pas", u.source);
      const std::string image = DossierDeTest().path() + "/book/" + u.nom + ".BMP";
      if (u.image) DossierDeTest().Write("book/" + u.nom + ".BMP", Bitmap(40, 30));
      word.AjouteUnite(u.nom, image, source);
    }
    DeposeDiagramme(Diagramme());
    word.TermineDocumentation();
    EXPECT_TRUE(word.Ouvert) << (programme.messages.empty() ? "" : programme.messages.front());
    EXPECT_TRUE(programme.messages.empty()) << programme.messages.front();
  }

  static std::string Pdf(bool word95) { return DossierDeTest().path() + (word95 ? "/book95.pdf" : "/book97.pdf"); }

  static void SetUpTestSuite() {
    for (bool word95 : {false, true}) Ecrit(word95, Pdf(word95));
  }

  std::string pdf() const { return Pdf(GetParam()); }
};

TEST_P(Livre, HasLandscapePagesAndTheDiagramAloneOnPageOne) {
  const int pages = PagesPdf(pdf());
  ASSERT_GE(pages, 3);
  const std::string taille = TaillePagePdf(pdf());
  std::smatch m;
  ASSERT_TRUE(std::regex_search(taille, m, std::regex("([0-9.]+) x ([0-9.]+)"))) << taille;
  EXPECT_GT(std::stod(m[1]), std::stod(m[2])) << "landscape: " << taille;
  if (GetParam()) {
    EXPECT_NEAR(std::stod(m[1]), 841.89, 0.5) << "A4 landscape";
    EXPECT_NEAR(std::stod(m[2]), 595.28, 0.5) << "A4 landscape";
  }
  const std::string premiere = TextePdf(pdf(), 1, 1);
  for (const char* nom : {"Alpha", "Beta", "Gamma"}) EXPECT_EQ(premiere.find(nom), std::string::npos) << nom;
  EXPECT_NE(premiere.find("DiagramRoot"), std::string::npos) << "the diagram on page 1:\n" << premiere;
}

TEST_P(Livre, HasTheFooterOnEveryPage) {
  const int pages = PagesPdf(pdf());
  // "   mardi 15 décembre 2026 at 14:16. 9 pages.      3": the date in
  // French, the page number at the right edge.
  const std::regex pied("[a-z]+ [a-z\xC3\xA9\xBB]+ [0-9]{1,2} [0-9]{4} at [0-9]{2}:[0-9]{2}\\. ([0-9]+) pages\\.");
  for (int page = 1; page <= pages; ++page) {
    const std::string texte = TextePdf(pdf(), page, page, true);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(texte, m, pied)) << "page " << page << ":\n" << texte;
    EXPECT_EQ(std::stoi(m[1]), pages);
    // The Word 95 form numbers every page but the first.
    const bool numero = std::regex_search(texte, std::regex("pages\\. +" + std::to_string(page) + "\n"));
    EXPECT_EQ(numero, !(GetParam() && page == 1)) << "page " << page << ":\n" << texte;
  }
}

TEST_P(Livre, HasOneChapterPerUnitInTwoColumnsAndATableOfContentsWithTheirPages) {
  const int pages = PagesPdf(pdf());
  std::map<std::string, int> pageDe;
  for (int page = 2; page <= pages; ++page) {
    const std::string texte = TextePdf(pdf(), page, page);
    for (const char* nom : {"unit Alpha;", "unit Beta;", "unit Gamma;"}) {
      if (texte.find(nom) != std::string::npos && !pageDe.count(nom)) pageDe[nom] = page;
    }
  }
  ASSERT_EQ(pageDe.size(), 3u);
  const std::string tout = TextePdf(pdf());
  EXPECT_NE(tout.find("{ Caf\xC3\xA9 cr\xC3\xA8me }"), std::string::npos) << "Windows-1252 source";
  EXPECT_NE(tout.find("procedure Step149;"), std::string::npos);
  // The table, at the end: each heading with its page.
  const std::string derniere = TextePdf(pdf(), pages, pages);
  for (const auto& [ligne, page] : pageDe) {
    const std::string nom = ligne.substr(5, ligne.size() - 6);
    EXPECT_TRUE(std::regex_search(derniere, std::regex(nom + "[ .\t]*" + std::to_string(page) + "\\b")))
        << nom << " on page " << page << ", the table says:\n"
        << derniere;
  }
}

INSTANTIATE_TEST_SUITE_P(Formes, Livre, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Word95" : "Word97"; });

}  // namespace
}  // namespace quillmap::test
