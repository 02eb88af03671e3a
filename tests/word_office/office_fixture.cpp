/*
 * Runs one office for the whole test program and gives the tests ways to make documents and read
 * back what was written. main registers the environment, whose SetUp makes the folders, then
 * configures and starts the office; the document makers and ActiveWriter reach it through
 * automation objects. Results are checked in two ways: Paragraphes walks the live document through
 * its session, while the PDF readers run command-line tools and pick values out of what they
 * print. Bitmap and Diagramme build picture bytes in memory.
 */
#include "office_fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <regex>
#include <sstream>

#include "platform/emf_writer.h"
#include "platform/metafile.h"
#include "word/office/office_servers.h"
#include "word/office/office_session.h"
#include "word/office/uno_util.h"
#include "word/office/word97.h"
#include "word/office/writer_document.h"

#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/style/BreakType.hpp>
#include <com/sun/star/text/XTextSection.hpp>

namespace quillmap::test {

namespace {

// The office and the folders of the whole program.
class OfficeEnvironment : public ::testing::Environment {
 public:
  // The folders come first because the profile lies in one of them, and the settings are defined
  // before CreateOleObject starts the office that runs with them.
  void SetUp() override {
    dossier_ = std::make_unique<ScopedTempDir>();
    config_ = std::make_unique<ScopedConfigDir>();
    reglages_ = office::ReglagesOffice();
    // The process id in the pipe name keeps two test programs running at once from reaching each
    // other's office.
    reglages_.Tube = "quillmap-office-test-" + std::to_string(getpid());
    reglages_.Profil = dossier_->MakeDir("office-profile");
    reglages_.SansFenetre = true;
    DefinitReglagesOffice(reglages_);
    EnregistreServeursOffice();
    // Started once here, so that every case attaches to it.
    CreateOleObject("Word.Application");
  }
  // The office ends before the folder that holds its profile is deleted.
  void TearDown() override {
    TermineServeursOffice();
    config_.reset();
    dossier_.reset();
  }

  std::unique_ptr<ScopedTempDir> dossier_;
  std::unique_ptr<ScopedConfigDir> config_;
  office::OfficeSettings reglages_;
};

// Null until main sets it, and its folder exists only after SetUp, so the accessors below are for
// use while tests run.
OfficeEnvironment* environnement = nullptr;

}  // namespace

const office::OfficeSettings& ReglagesDeTest() { return environnement->reglages_; }
const ScopedTempDir& DossierDeTest() { return *environnement->dossier_; }

Word97 NouveauDocument97() {
  Word97 w;
  w.application = CreateOleObject("Word.Application");
  w.document = Appelle(Lit(w.application, "Documents"), "Add");
  // Activated so that ActiveWriter, which asks for "ActiveDocument", finds this document.
  Appelle(w.document, "Activate");
  return w;
}

TVariant NouveauDocument95() {
  TVariant basic = CreateOleObject("Word.Basic");
  Appelle(basic, "FichierNouveau");
  return basic;
}

office::TWriterDocument& ActiveWriter() {
  TVariant document = Lit(CreateOleObject("Word.Application"), "ActiveDocument");
  return office::ObjetDe<office::TDocument97>(document).Writer();
}

std::string Paragraphes(office::TWriterDocument& document) {
  using namespace quillmap::office;
  namespace text = css::text;
  return document.Session().Appel([&] {
    std::string sortie;
    const int32_t debut = document.Position(document.Selection()->getStart());
    const int32_t fin = document.Position(document.Selection()->getEnd());
    // Offset where the current paragraph starts, counted as Position counts: after "Hello" the
    // next paragraph starts at 6, five characters and one for the paragraph end.
    int32_t position = 0;
    Reference<css::container::XEnumerationAccess> acces(document.Corps(), UNO_QUERY_THROW);
    Reference<css::container::XEnumeration> e = acces->createEnumeration();
    while (e->hasMoreElements()) {
      Reference<text::XTextRange> p(e->nextElement(), UNO_QUERY);
      // The enumeration can also yield text tables, which are not text ranges; they are left out
      // and do not advance position.
      if (!p.is()) continue;
      Reference<css::beans::XPropertySet> props(p, UNO_QUERY_THROW);
      const OUString texte = p->getString();
      // Offsets count UTF-16 units but the mark goes into UTF-8, so the prefix is converted and
      // its bytes counted: offset 4 in "Café" becomes byte 5. The end is marked before the start,
      // since inserting the earlier mark first would shift the later place. A collapsed selection
      // shows as "||".
      std::string ligne = Utf8(texte);
      // The selection's ends, in this paragraph.
      for (int32_t at : {fin, debut}) {
        if (at >= position && at <= position + texte.getLength()) {
          ligne.insert(Utf8(texte.copy(0, at - position)).size(), "|");
        }
      }
      const auto saut = ProprieteDe<css::style::BreakType>(props, "BreakType");
      sortie += "[" + Utf8(ProprieteDe<OUString>(props, "ParaStyleName")) + "|" +
                Utf8(ProprieteDe<OUString>(props, "CharFontName")) + "|" +
                std::to_string(int(ProprieteDe<float>(props, "CharHeight"))) +
                (saut == css::style::BreakType_PAGE_BEFORE     ? "|page"
                 : saut == css::style::BreakType_COLUMN_BEFORE ? "|column"
                                                               : "") +
                (ProprieteDe<Reference<text::XTextSection>>(props, "TextSection").is() ? "|section" : "") + "] " +
                ligne + "\n";
      position += texte.getLength() + 1;
    }
    return sortie;
  });
}

std::string RouvreEnPdf(const std::string& fichier) {
  using namespace quillmap::office;
  const std::string pdf = fichier + ".reopened.pdf";
  // Borrows the session of the active document, so a document must be open before this is called.
  TOfficeSession& session = ActiveWriter().Session();
  session.Appel([&] {
    Reference<css::frame::XComponentLoader> chargeur(session.Bureau(), UNO_QUERY_THROW);
    Reference<css::lang::XComponent> document =
        chargeur->loadComponentFromURL(UrlDeFichier(fichier), "_blank", 0, Valeurs({{"Hidden", Any(true)}}));
    Reference<css::frame::XStorable>(document, UNO_QUERY_THROW)
        ->storeToURL(UrlDeFichier(pdf), Valeurs({{"FilterName", Any(OUString("writer_pdf_Export"))}}));
    Reference<css::util::XCloseable>(document, UNO_QUERY_THROW)->close(true);
  });
  return pdf;
}

std::string Sortie(const std::string& commande) {
  std::string sortie;
  FILE* f = popen(commande.c_str(), "r");
  if (f == nullptr) return sortie;
  std::array<char, 4096> tampon;
  size_t n;
  while ((n = fread(tampon.data(), 1, tampon.size(), f)) > 0) sortie.append(tampon.data(), n);
  pclose(f);
  return sortie;
}

std::string TextePdf(const std::string& pdf, int premiere, int derniere, bool disposition) {
  std::string pages = disposition ? " -layout" : "";
  // A first page of 0 reads the whole file and ignores derniere; 2 and 3 give " -f 2 -l 3".
  if (premiere > 0) pages += " -f " + std::to_string(premiere) + " -l " + std::to_string(derniere);
  return Sortie("pdftotext -enc UTF-8" + pages + " '" + pdf + "' - 2>/dev/null");
}

int PagesPdf(const std::string& pdf) {
  std::smatch m;
  const std::string info = Sortie("pdfinfo '" + pdf + "' 2>/dev/null");
  // Without a page count in the output, as when the file is missing, the answer is 0, which a
  // caller can test for.
  if (!std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)"))) return 0;
  return std::stoi(m[1]);
}

std::string TaillePagePdf(const std::string& pdf) {
  std::smatch m;
  const std::string info = Sortie("pdfinfo '" + pdf + "' 2>/dev/null");
  if (!std::regex_search(info, m, std::regex("Page size:\\s+([0-9.]+ x [0-9.]+)"))) return "";
  return m[1];
}

std::multiset<int> PagesDesImages(const std::string& pdf) {
  std::multiset<int> pages;
  std::istringstream lignes(Sortie("pdfimages -list '" + pdf + "' 2>/dev/null"));
  std::string ligne;
  std::smatch m;
  while (std::getline(lignes, ligne)) {
    // Keeps the rows whose type is "image", which passes over the table's heading and the soft
    // masks listed beside pictures. A page with two bitmaps is inserted twice.
    if (std::regex_search(ligne, m, std::regex("^\\s*([0-9]+)\\s+[0-9]+\\s+image"))) pages.insert(std::stoi(m[1]));
  }
  return pages;
}

std::string Bitmap(int largeur, int hauteur) {
  // BMP rows are padded to a multiple of four bytes: 40 pixels take 120 bytes and need none, 41
  // take 123 and become 124. The pixels start at 54, after a 14-byte file header and a 40-byte
  // information header.
  const int ligne = (largeur * 3 + 3) / 4 * 4;
  const int taille = 54 + ligne * hauteur;
  std::string b(size_t(taille), '\0');
  // Writes the low n bytes of v, lowest first, as BMP fields are stored whatever the machine's
  // byte order.
  auto ecrit = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
  };
  b[0] = 'B';
  b[1] = 'M';
  ecrit(2, uint32_t(taille), 4);
  ecrit(10, 54, 4);
  ecrit(14, 40, 4);
  ecrit(18, uint32_t(largeur), 4);
  // A positive height means the rows are stored from the bottom up, so y = 0 below is the lowest
  // row of the picture.
  ecrit(22, uint32_t(hauteur), 4);
  ecrit(26, 1, 2);
  ecrit(28, 24, 2);
  ecrit(34, uint32_t(ligne * hauteur), 4);
  ecrit(38, 3780, 4);  // 96 DPI in pixels a metre
  ecrit(42, 3780, 4);
  for (int y = 0; y < hauteur; ++y) {
    for (int x = 0; x < largeur; ++x) {
      const size_t at = 54 + size_t(y * ligne + x * 3);
      // Blue grows to the right and green upwards, in the blue, green, red order of a 24-bit BMP.
      // At a width of 40 the last column gets 39 * 255 / 40 = 248.
      b[at] = char(x * 255 / largeur);
      b[at + 1] = char(y * 255 / hauteur);
      b[at + 2] = char(0x80);
    }
  }
  return b;
}

std::string Diagramme() {
  FakeMeasurer mesure;
  TMetafile mf(mesure);
  mf.Width = 2700;
  mf.Height = 2000;
  mf.Rectangle(0, 0, 2700, 2000);
  TLogFont f;
  f.Height = 120;
  f.FaceName = "Times New Roman";
  HGDIOBJ police = mf.CreateFontIndirect(f);
  // The font must be selected before TextOut, which draws with the current one.
  mf.SelectObject(police);
  mf.TextOut(1000, 900, "DiagramRoot");
  return EmfBytes(mf);
}

}  // namespace quillmap::test

// A main of its own, because the environment has to be registered before RUN_ALL_TESTS.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // GoogleTest takes ownership of a registered environment and deletes it, so there is no delete
  // here.
  auto* e = new quillmap::test::OfficeEnvironment();
  quillmap::test::environnement = e;
  ::testing::AddGlobalTestEnvironment(e);
  return RUN_ALL_TESTS();
}
