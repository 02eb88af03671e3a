#pragma once
// "Word.Application": the Word 97 object model, as far as the documentation
// generator reaches into it, carried out on Writer documents. Each object is
// a small automation object over the Writer object it stands for: the
// application and its documents, a document, the selection (Writer's view
// cursor), ranges (text cursors, whose ends are character positions in the
// main text), page setup and columns, fields, the footer's page numbers,
// picture shapes, tables of contents, styles and their fonts, paragraphs,
// and the window with its panes and views, where "seeking" the footer moves
// the selection into the footer's text.
//
// Values follow Word's constants: units (1 character, 2 word, 5 line, 6
// story), breaks (7 page, 8 column), collapse directions (0 end, 1 start),
// alignments (0 left, 1 centre, 2 right, 3 justified), built-in styles (-1
// Normal, -2 to -10 Heading 1 to 9), seek views (0 main text, 4 and 10 the
// footer), lengths in points, True as -1.

#include <memory>

#include <com/sun/star/text/XTextRange.hpp>

#include "word/office/dispatch_table.h"

namespace quillmap::office {

class TWriterDocument;
class TImage;

class TApplication97 : public TObjetOffice {
 public:
  explicit TApplication97(std::shared_ptr<TOfficeSession> session);
};

class TDocument97 : public TObjetOffice {
 public:
  TDocument97(std::shared_ptr<TOfficeSession> session, std::shared_ptr<TWriterDocument> document);
  TWriterDocument& Writer() const { return *document_; }

 private:
  std::shared_ptr<TWriterDocument> document_;
};

// The objects reached from the application and the document, each made for
// the document it belongs to (word97_selection.cpp, word97_document.cpp).
TVariant Selection97(const std::shared_ptr<TOfficeSession>& session, const std::shared_ptr<TWriterDocument>& document);
TVariant Range97(const std::shared_ptr<TOfficeSession>& session, const std::shared_ptr<TWriterDocument>& document,
                 const TextRange& plage);
// The page setup of the document's pages; its columns are those of the
// section at point, or of a section made over plage (from its start to its
// end) when plage is given.
TVariant PageSetup97(const std::shared_ptr<TOfficeSession>& session, const std::shared_ptr<TWriterDocument>& document,
                     const TextRange& point, const TextRange& plage);
TVariant Sections97(const std::shared_ptr<TOfficeSession>& session, const std::shared_ptr<TWriterDocument>& document,
                    const TextRange& point);
// A range's or the selection's paragraphs (the first one is reached).
TVariant Paragraphs97(const std::shared_ptr<TOfficeSession>& session, const std::shared_ptr<TWriterDocument>& document,
                      const TextRange& plage);
// The style value a range or the selection is given: a style object of the
// document, a built-in style's number, or a style's name.
void AppliqueStyle97(TWriterDocument& document, const TextRange& plage, const TVariant& style);

}  // namespace quillmap::office
