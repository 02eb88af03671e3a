#include "project/xml_tree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "platform/errors.h"
#include "support/test_support.h"

namespace quillmap {
namespace {

TEST(XmlTree, KeepsNamesAttributesTextAndLines) {
  const auto racine = LitXmlTexte(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<CONFIG>\n"
      "  <ProjectOptions>\n"
      "    <SearchPaths>\n"
      "      <OtherUnitFiles Value=\"src;../lib &amp; more\"/>\n"
      "    </SearchPaths>\n"
      "    <Title>caf\xC3\xA9 &#x41;</Title>\n"
      "  </ProjectOptions>\n"
      "</CONFIG>\n",
      "p.lpi");
  EXPECT_EQ(racine->Nom, "CONFIG");
  const TNoeudXml* autres = racine->Chemin("projectoptions/SearchPaths/OtherUnitFiles");
  ASSERT_NE(autres, nullptr);
  ASSERT_NE(autres->Attribut("Value"), nullptr);
  EXPECT_EQ(*autres->Attribut("Value"), "src;../lib & more");
  EXPECT_EQ(autres->Attribut("value"), nullptr) << "attributes are compared exactly";
  EXPECT_EQ(autres->Ligne, 5);
  EXPECT_EQ(racine->Chemin("ProjectOptions/Title")->Texte, "caf\xC3\xA9 A");
  EXPECT_EQ(racine->Chemin("ProjectOptions/Nothing"), nullptr);
  EXPECT_EQ(racine->Enfant("ProjectOptions")->EnfantsNommes("searchpaths").size(), 1u);
}

// Each refusal names the file and the line where it was met.
TEST(XmlTree, RefusesBadOrHostileDocumentsNamingFileAndLine) {
  struct Cas {
    const char* texte;
    long ligne;
    const char* dit;
  } const cas[] = {
      {"<a>\n<b>\n</a>\n", 3, "mismatched tag"},
      {"<a>\n<b", 2, "unclosed token"},
      {"", 1, "no element"},
      {"<?xml version=\"1.0\"?>\n<!DOCTYPE a [\n<!ENTITY x \"xxxxxxxx\">\n]>\n<a>&x;</a>", 2, "document type"},
      {"<!DOCTYPE a SYSTEM \"file:///etc/passwd\">\n<a/>", 1, "document type"},
      {"<a>&undeclared;</a>", 1, "undefined entity"},
  };
  for (const Cas& c : cas) {
    try {
      LitXmlTexte(c.texte, "bad.lpi");
      ADD_FAILURE() << c.texte << ": accepted";
    } catch (const XmlError& e) {
      EXPECT_EQ(e.Fichier(), "bad.lpi");
      EXPECT_EQ(e.Ligne(), c.ligne) << c.texte << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.dit), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).rfind("bad.lpi:" + std::to_string(c.ligne) + ": ", 0), 0u) << e.what();
    }
  }
}

TEST(XmlTree, ReadsAFileAndNamesOneThatIsMissing) {
  test::ScopedTempDir dir;
  const std::string fichier = dir.Write("p.lpk", "<CONFIG><Package Version=\"5\"/></CONFIG>");
  EXPECT_EQ(*LitXml(fichier)->Enfant("Package")->Attribut("Version"), "5");
  try {
    LitXml(dir.path() + "/none.lpi");
    ADD_FAILURE() << "a missing file was read";
  } catch (const IoError& e) {
    EXPECT_NE(std::string(e.what()).find("none.lpi"), std::string::npos) << e.what();
  }
}

TEST(XmlTree, RefusesAFileLargerThanAnyProjectFile) {
  const std::string enorme = "<a>" + std::string(kTailleMaxXml, ' ') + "</a>";
  EXPECT_THROW(LitXmlTexte(enorme, "huge.dproj"), XmlError);
}

// Neither a pipe nor a device is read as a project file: either would hold
// the reading without end.
TEST(XmlTree, ReadsOnlyRegularFiles) {
  test::ScopedTempDir dir;
  const std::string tube = dir.path() + "/p.lpi";
  ASSERT_EQ(::mkfifo(tube.c_str(), 0600), 0);
  for (const std::string& chemin : {tube, std::string("/dev/zero"), dir.path()}) {
    try {
      LitXml(chemin);
      ADD_FAILURE() << chemin << " was read";
    } catch (const IoError& e) {
      EXPECT_NE(std::string(e.what()).find(chemin), std::string::npos) << e.what();
    }
  }
}

// Millions of nested elements fit in a few megabytes; such a file is
// refused at the first level too deep, not read into a tree that would
// exhaust the stack.
TEST(XmlTree, RefusesElementsNestedDeeperThanAnyProjectFile) {
  std::string profond;
  for (int i = 0; i < 1000000; ++i) profond += "<a>\n";
  try {
    LitXmlTexte(profond, "deep.lpk");
    ADD_FAILURE() << "a document nested a million deep was read";
  } catch (const XmlError& e) {
    EXPECT_EQ(e.Ligne(), static_cast<long>(kProfondeurMaxXml) + 1) << e.what();
    EXPECT_NE(std::string(e.what()).find("nested deeper"), std::string::npos) << e.what();
  }
  std::string juste;
  for (std::size_t i = 0; i < kProfondeurMaxXml; ++i) juste += "<a>";
  for (std::size_t i = 0; i < kProfondeurMaxXml; ++i) juste += "</a>";
  EXPECT_NO_THROW(LitXmlTexte(juste, "deep.lpk"));
}

}  // namespace
}  // namespace quillmap
