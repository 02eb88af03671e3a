// "Word.Application" on Writer: each behaviour of the Word 97 object model
// the documentation generator uses, checked on the document it makes.

#include <gtest/gtest.h>

#include "office_fixture.h"
#include "word/office/word97.h"
#include "word/office/writer_document.h"

namespace quillmap::test {
namespace {

TVariant N(int32_t v) { return TVariant(v); }
const TVariant kVrai{int32_t(-1)};

TEST(Word97, Smoke) {
  Word97 w = NouveauDocument97();
  TVariant sel = Lit(w.application, "Selection");
  Appelle(sel, "TypeText", {"Hello\rWorld"});
  EXPECT_EQ(Lit(sel, "Start").Entier(), 11);
  const std::string pdf = DossierDeTest().path() + "/smoke.pdf";
  Appelle(w.document, "SaveAs", {}, {{"FileName", pdf}, {"FileFormat", N(0)}});
  EXPECT_NE(TextePdf(pdf).find("World"), std::string::npos);
}

}  // namespace
}  // namespace quillmap::test
