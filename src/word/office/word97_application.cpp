// The application, its documents, and the window with its panes and views.

#include "word/office/word97.h"
#include "word/office/writer_document.h"

namespace quillmap::office {

namespace {

using Session = std::shared_ptr<TOfficeSession>;
using Document = std::shared_ptr<TWriterDocument>;

// The pane's view: its type, and where the selection is (the main text or
// the footer).
TVariant VuePanneau(const Session& session, const Document& document) {
  auto o = std::make_shared<TObjetGenerique>(session);
  o->DeclarePropriete(
      "Type", [document] { return TVariant(document->TypeDeVue()); },
      [document](const TVariant& v) { document->DefinitTypeDeVue(v.Entier()); });
  o->DeclarePropriete(
      "SeekView", [document] { return TVariant(int32_t(document->DansPiedDePage() ? 10 : 0)); },
      [document](const TVariant& v) {
        switch (v.Entier()) {
          case 0:
            document->FermePiedDePage();
            break;
          case 4:   // the primary footer
          case 10:  // the current page's footer: the same one here
            document->OuvrePiedDePage();
            break;
          default:
            throw AutomationError("Seek view " + std::to_string(v.Entier()) + " is not available.");
        }
      });
  o->DeclarePropriete("SplitSpecial", [] { return TVariant(int32_t(0)); });
  return TVariant(std::shared_ptr<TDispatch>(o));
}

TVariant Panneau(const Session& session, const Document& document) {
  auto o = std::make_shared<TObjetGenerique>(session);
  o->DeclarePropriete("View", [session, document] { return VuePanneau(session, document); });
  o->DeclareMethode("Close", {}, [](const TParametres&) -> TVariant {
    throw AutomationError("The only pane of a window cannot be closed.");
  });
  return TVariant(std::shared_ptr<TDispatch>(o));
}

// The window of the document: one pane, never split.
TVariant Fenetre(const Session& session, const Document& document) {
  auto o = std::make_shared<TObjetGenerique>(session);
  o->DeclarePropriete("View", [session, document] { return VuePanneau(session, document); });
  o->DeclarePropriete("ActivePane", [session, document] { return Panneau(session, document); });
  o->DeclarePropriete("Panes", [session, document] {
    auto panes = std::make_shared<TObjetGenerique>(session);
    panes->DeclarePropriete("Count", [] { return TVariant(int32_t(1)); });
    panes->DeclareMethode("Item", {"Index"}, [session, document](const TParametres& p) {
      if (p.Exige(0).Entier() != 1) throw AutomationError("The requested member of the collection does not exist.");
      return Panneau(session, document);
    });
    return TVariant(std::shared_ptr<TDispatch>(panes));
  });
  return TVariant(std::shared_ptr<TDispatch>(o));
}

TVariant Documents(const Session& session) {
  auto o = std::make_shared<TObjetGenerique>(session);
  o->DeclareMethode("Add", {"Template", "NewTemplate", "DocumentType", "Visible"}, [session](const TParametres& p) {
    if (p.Donne(0) && !p.Texte(0).empty()) throw AutomationError("Documents based on a template are not supported.");
    std::shared_ptr<TWriterDocument> document = session->NouveauDocument();
    return TVariant(std::shared_ptr<TDispatch>(std::make_shared<TDocument97>(session, document)));
  });
  return TVariant(std::shared_ptr<TDispatch>(o));
}

}  // namespace

TApplication97::TApplication97(std::shared_ptr<TOfficeSession> session) : TObjetOffice(session) {
  // The objects are read afresh at each call, for the document active then.
  DeclarePropriete("Documents", [session] { return Documents(session); });
  DeclarePropriete("ActiveDocument", [session] {
    session->DocumentActif();
    return TVariant(std::shared_ptr<TDispatch>(std::make_shared<TDocument97>(session, session->DocumentActifPartage())));
  });
  DeclarePropriete("Selection", [session] {
    session->DocumentActif();
    return Selection97(session, session->DocumentActifPartage());
  });
  DeclarePropriete("ActiveWindow", [session] {
    session->DocumentActif();
    return Fenetre(session, session->DocumentActifPartage());
  });
  DeclarePropriete(
      "Visible", [session] { return TVariant(session->Visible()); },
      [session](const TVariant& v) {
        if (v.Booleen()) session->RendVisible();
      });
}

}  // namespace quillmap::office
