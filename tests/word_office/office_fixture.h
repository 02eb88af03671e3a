#pragma once
// What the tests of the office servers share: one office for the whole
// program, started by the test environment with a private pipe and profile
// under a temporary folder, and ended when the program ends; a private
// settings folder; and the readers the tests check documents with.

#include <memory>
#include <set>
#include <string>

#include "support/test_support.h"
#include "word/automation.h"
#include "word/office/office_process.h"

namespace quillmap::office {
class TWriterDocument;
}

namespace quillmap::test {

// The settings the environment's office runs with.
const office::OfficeSettings& ReglagesDeTest();
// A temporary folder for the whole program (the files tests write).
const ScopedTempDir& DossierDeTest();

// A new document of "Word.Application" (the running office), with the
// application it belongs to.
struct Word97 {
  TVariant application;
  TVariant document;
};
Word97 NouveauDocument97();
// "Word.Basic" with a new document made by FichierNouveau.
TVariant NouveauDocument95();

// The Writer document the servers made last (the active one).
office::TWriterDocument& ActiveWriter();
// The main text's paragraphs, one a line: "[style|font size|break] text",
// the selection marked with "|" where it starts and ends.
std::string Paragraphes(office::TWriterDocument& document);

// Opens a saved document in the test's office, as a reader would, and
// exports it as PDF beside it (same name, ".reopened.pdf"), which it returns.
std::string RouvreEnPdf(const std::string& fichier);

// What a command prints on its standard output ("" when it fails).
std::string Sortie(const std::string& commande);
// The text of a PDF (pages first to last, 0 for all), as pdftotext reads it
// in its reading order, or with the page's layout (a line across the page
// stays one line).
std::string TextePdf(const std::string& pdf, int premiere = 0, int derniere = 0, bool disposition = false);
int PagesPdf(const std::string& pdf);
// The page size in points, "841.89 x 595.28".
std::string TaillePagePdf(const std::string& pdf);

// The pages (from 1) of the bitmaps a PDF holds, one entry per bitmap.
std::multiset<int> PagesDesImages(const std::string& pdf);

// A picture as a unit's picture file holds it: a 24-bit BMP of that size in
// pixels, with the resolution of 96 DPI.
std::string Bitmap(int largeur, int hauteur);
// A diagram as an Enhanced Metafile: a frame 2700 by 2000 units with the
// label "DiagramRoot" in it.
std::string Diagramme();

}  // namespace quillmap::test
