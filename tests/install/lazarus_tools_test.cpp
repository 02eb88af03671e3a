// The tool entry in the Lazarus IDE's environment options, edited on copies
// of files that Debian's Lazarus 2.2.6 wrote itself: lazbuild's first file
// (no tools yet), and the IDE's own after a session with two tools
// (tests/fixtures/install/README.md). Everything but the tool list stays.

#include "install/lazarus_tools.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/errors.h"
#include "support/test_support.h"

namespace quillmap {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::ScopedTempDir;

// The space in "my tools" shows that the path goes into Filename as it stands, without quotes or
// escapes.
constexpr const char* kProgramme = "/opt/my tools/bin/quillmap";

std::string Fixture(const std::string& nom) {
  return std::string(QUILLMAP_FIXTURES_DIR) + "/install/" + nom + "/environmentoptions.xml";
}

// The document with its tool list taken out, as libxml2 writes it: two files
// give the same text exactly when they agree on everything else.
std::string SansOutils(const std::string& texte) {
  // "x.xml" only names the text in libxml2's messages, and XML_PARSE_NONET keeps the parser from
  // fetching anything over the network.
  xmlDoc* doc = xmlReadMemory(texte.data(), int(texte.size()), "x.xml", nullptr, XML_PARSE_NONET);
  if (!doc) return "(not XML)";
  // The search compares names alone, which is enough to step over the blank text nodes between
  // elements. Without an EnvironmentOptions element, options ends null and the loop below does
  // nothing, so the document is dumped whole.
  xmlNode* options = xmlDocGetRootElement(doc)->children;
  while (options && xmlStrcmp(options->name, BAD_CAST "EnvironmentOptions") != 0) options = options->next;
  for (xmlNode* n = options ? options->children : nullptr; n; n = n->next) {
    if (xmlStrcmp(n->name, BAD_CAST "ExternalTools") == 0) {
      // With the blanks that put the list on a line of its own.
      if (n->prev && xmlIsBlankNode(n->prev)) {
        // If the list is the last element, its neighbours are "\n    " before and "\n  " after.
        // Taking out the list alone would leave both blanks, and the text would differ from that
        // of a file that never had a list.
        xmlNode* blanc = n->prev;
        xmlUnlinkNode(blanc);
        xmlFreeNode(blanc);
      }
      // xmlFreeNode does not detach a node from its siblings, so unlinking comes first. The loop
      // must then stop, since its step would read n->next from freed memory.
      xmlUnlinkNode(n);
      xmlFreeNode(n);
      break;
    }
  }
  xmlChar* octets = nullptr;
  int taille = 0;
  xmlDocDumpMemory(doc, &octets, &taille);
  // The string copies the dump before xmlFree releases the buffer, which libxml2 allocated and the
  // caller owns.
  std::string s(reinterpret_cast<const char*>(octets), size_t(taille));
  xmlFree(octets);
  xmlFreeDoc(doc);
  return s;
}

// The element at path under ExternalTools ("Tool2/Filename"), and its
// attribute, read back as the IDE reads them.
std::string Attribut(const std::string& texte, const std::string& chemin, const char* attribut = "Value") {
  xmlDoc* doc = xmlReadMemory(texte.data(), int(texte.size()), "x.xml", nullptr, XML_PARSE_NONET);
  if (!doc) return "(not XML)";
  std::string complet = "EnvironmentOptions/ExternalTools" + (chemin.empty() ? "" : "/" + chemin);
  xmlNode* n = xmlDocGetRootElement(doc);
  // Each round goes one element deeper. For "EnvironmentOptions/ExternalTools", debut is 0, then
  // 19, and fin is 18, then 32, the length. Then debut becomes 33 and the loop ends. A name that
  // is not found makes n null, which ends it early.
  for (size_t debut = 0; n && debut <= complet.size();) {
    size_t fin = complet.find('/', debut);
    if (fin == std::string::npos) fin = complet.size();
    const std::string nom = complet.substr(debut, fin - debut);
    // Takes the first child element of that name. The type is tested first, so blanks and comments
    // between the tools are passed over.
    xmlNode* c = n->children;
    while (c && (c->type != XML_ELEMENT_NODE || nom != reinterpret_cast<const char*>(c->name))) c = c->next;
    n = c;
    debut = fin + 1;
  }
  std::string v = "(absent)";
  if (n) {
    // xmlGetProp returns a copy that the caller must free, or null when the attribute is missing,
    // in which case v keeps "(absent)".
    if (xmlChar* p = xmlGetProp(n, BAD_CAST attribut)) {
      v = reinterpret_cast<const char*>(p);
      xmlFree(p);
    }
  }
  xmlFreeDoc(doc);
  return v;
}

// Gives each test its own folder, so the edits touch a copy and never the fixture. A test calls
// Copie first, because that is what sets fichier_, the path the install and remove calls work on.
class LazarusToolsTest : public ::testing::Test {
 protected:
  std::string Copie(const std::string& fixture) {
    fichier_ = dir_.path() + "/environmentoptions.xml";
    fs::copy_file(Fixture(fixture), fichier_, fs::copy_options::overwrite_existing);
    return ReadFile(fichier_);
  }
  // Checks entry i, counted from 1 as the IDE's Tool elements are. WorkingDirectory must be
  // missing altogether: an empty element would read as "" and fail.
  void AttendOutil(const std::string& texte, int i) {
    const std::string outil = "Tool" + std::to_string(i);
    EXPECT_EQ(Attribut(texte, outil + "/Title"), "Quillmap on current file");
    EXPECT_EQ(Attribut(texte, outil + "/Filename"), kProgramme);
    // The parser has already decoded the attribute, so the quotes around $EdFile() appear here as
    // plain characters, however the file escapes them.
    EXPECT_EQ(Attribut(texte, outil + "/CmdLineParams"), "\"$EdFile()\" $SaveAll()");
    EXPECT_EQ(Attribut(texte, outil + "/WorkingDirectory"), "(absent)") << "the IDE's choice";
  }

  ScopedTempDir dir_;
  std::string fichier_;
};

TEST_F(LazarusToolsTest, FirstToolGoesIntoLazbuildsFileAndEveryOtherSettingStays) {
  const std::string avant = Copie("lazbuild");
  EXPECT_FALSE(OutilLazarusPresent(fichier_, kProgramme));

  InstalleOutilLazarus(fichier_, kProgramme);
  const std::string apres = ReadFile(fichier_);
  EXPECT_TRUE(OutilLazarusPresent(fichier_, kProgramme));
  EXPECT_EQ(Attribut(apres, "", "Count"), "1");
  EXPECT_EQ(Attribut(apres, "", "Version"), "3");
  AttendOutil(apres, 1);
  EXPECT_EQ(SansOutils(apres), SansOutils(avant));
  // Laid out as the IDE lays out its file: the tool list on lines of its own.
  EXPECT_NE(apres.find("\n    </Debugger>\n    <ExternalTools Version=\"3\" Count=\"1\">\n      <Tool1>\n"
                       "        <Title Value=\"Quillmap on current file\"/>\n"),
            std::string::npos)
      << apres;

  // The second call must find the entry by its program and rewrite it. A second entry, a changed
  // count or a shifted blank would show in the comparison of the whole text.
  InstalleOutilLazarus(fichier_, kProgramme);
  EXPECT_EQ(ReadFile(fichier_), apres) << "checking twice writes the same entry";

  // The list is empty again, so Count must disappear rather than become "0". Only the rest of the
  // file is compared with avant here.
  RetireOutilLazarus(fichier_, kProgramme);
  const std::string fin = ReadFile(fichier_);
  EXPECT_FALSE(OutilLazarusPresent(fichier_, kProgramme));
  EXPECT_EQ(Attribut(fin, "", "Count"), "(absent)") << "as the IDE writes an empty list";
  EXPECT_EQ(Attribut(fin, "Tool1"), "(absent)");
  EXPECT_EQ(SansOutils(fin), SansOutils(avant));
}

TEST_F(LazarusToolsTest, ToolAfterTheIdesOwnGoesAndLeavesTheFileAsTheIdeWroteIt) {
  const std::string avant = Copie("lazarus-ide");
  // The IDE's file already holds two tools, so the new one becomes Tool3 and the first two keep
  // their numbers.
  InstalleOutilLazarus(fichier_, kProgramme);
  const std::string apres = ReadFile(fichier_);
  EXPECT_EQ(Attribut(apres, "", "Count"), "3");
  AttendOutil(apres, 3);
  EXPECT_EQ(Attribut(apres, "Tool1/Title"), "Grep sources");
  EXPECT_EQ(Attribut(apres, "Tool2/Title"), "Make");
  EXPECT_EQ(SansOutils(apres), SansOutils(avant));

  RetireOutilLazarus(fichier_, kProgramme);
  EXPECT_EQ(ReadFile(fichier_), avant) << "byte for byte";
}

TEST_F(LazarusToolsTest, EntryAmongTheIdesIsRewrittenInPlaceAndRemovedWithoutGap) {
  Copie("lazarus-ide");
  {
    // Only the program of the grep entry changes; its title and parameters stay grep's, so the
    // install below has something to rewrite. If the fixture lost this line, find would give npos
    // and replace would throw, failing the test at once.
    std::string texte = ReadFile(fichier_);
    const std::string grep = "<Filename Value=\"/usr/bin/grep\"/>";
    texte.replace(texte.find(grep), grep.size(), "<Filename Value=\"" + std::string(kProgramme) + "\"/>");
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // next read.
    std::ofstream(fichier_, std::ios::binary | std::ios::trunc) << texte;
  }
  const std::string avant = ReadFile(fichier_);
  // The entry still has grep's title here, so it is recognised by its Filename alone.
  EXPECT_TRUE(OutilLazarusPresent(fichier_, kProgramme));

  InstalleOutilLazarus(fichier_, kProgramme);
  const std::string apres = ReadFile(fichier_);
  EXPECT_EQ(Attribut(apres, "", "Count"), "2") << "in place: the count stays";
  AttendOutil(apres, 1);
  EXPECT_EQ(Attribut(apres, "Tool1/Scanners", "Count"), "1") << "the user's own settings of the entry stay";
  EXPECT_EQ(Attribut(apres, "Tool2/Title"), "Make");
  EXPECT_EQ(Attribut(apres, "Tool3/Title"), "(absent)");
  EXPECT_EQ(SansOutils(apres), SansOutils(avant));

  // Make moves from Tool2 to Tool1 with its own settings, such as ShowConsole, and no Tool2
  // remains.
  RetireOutilLazarus(fichier_, kProgramme);
  const std::string fin = ReadFile(fichier_);
  EXPECT_EQ(Attribut(fin, "", "Count"), "1");
  EXPECT_EQ(Attribut(fin, "Tool1/Title"), "Make");
  EXPECT_EQ(Attribut(fin, "Tool1/ShowConsole"), "True");
  EXPECT_EQ(Attribut(fin, "Tool2"), "(absent)");
  EXPECT_EQ(SansOutils(fin), SansOutils(avant));
}

TEST_F(LazarusToolsTest, FileThatIsNotLazarusOptionsIsToldAndLeftAsItIs) {
  struct Cas {
    const char* quoi;
    std::string contenu;
    std::string message;  // part of the error's text besides the file's name
  };
  const Cas cas[] = {
      {"cut short", "<?xml version=\"1.0\"?>\n<CONFIG>\n  <EnvironmentOptions>\n", ":4: "},
      {"not XML", "[Desktop]\nx=1\n", ":1: "},
      {"another root", "<?xml version=\"1.0\"?>\n<html/>\n", "not a Lazarus options file"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    const std::string fichier = dir_.Write("environmentoptions.xml", c.contenu);
    // Both functions have the same signature, which lets the braced list deduce a single pointer
    // type.
    for (auto edit : {&InstalleOutilLazarus, &RetireOutilLazarus}) {
      try {
        edit(fichier, kProgramme);
        // Reached only if edit returns normally. ADD_FAILURE does not throw, so the remaining
        // cases still run.
        ADD_FAILURE() << "no IoError";
      } catch (const IoError& e) {
        EXPECT_NE(std::string(e.what()).find(fichier), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      }
    }
    EXPECT_THROW(OutilLazarusPresent(fichier, kProgramme), IoError);
    EXPECT_EQ(ReadFile(fichier), c.contenu);
  }
  // A missing file is an error too, and the attempt must not create it.
  EXPECT_THROW(InstalleOutilLazarus(dir_.path() + "/missing.xml", kProgramme), IoError);
  EXPECT_FALSE(fs::exists(dir_.path() + "/missing.xml"));
}

TEST(FichierOptionsLazarus, IsInTheHomesLazarusFolder) {
  test::ScopedEnv home("HOME", "/home/someone");
  EXPECT_EQ(FichierOptionsLazarus(), "/home/someone/.lazarus/environmentoptions.xml");
  // Without HOME the result is empty, not a path such as "/.lazarus/environmentoptions.xml" at the
  // root of the disk.
  test::ScopedEnv sans("HOME", nullptr);
  EXPECT_EQ(FichierOptionsLazarus(), "");
}

}  // namespace
}  // namespace quillmap
