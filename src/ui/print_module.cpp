/*
 * Forwards each printer or dialog request to one entry of the print module's function table,
 * fetched anew through Impression() on every call, and wraps the raw pointers that come back in
 * owning ones.
 */
#include "ui/print_module.h"

#include <QDialog>

#include "platform/module.h"

namespace quillmap {

namespace {

// The pointer arrives untyped, so this cast relies on the module's table having exactly the
// TableImpression layout.
const TableImpression& Impression() {
  return *static_cast<const TableImpression*>(ChargeModule(kModuleImpression));
}

}  // namespace

void FinImprimante::operator()(QPrinter* printer) const { Impression().Detruit(printer); }

TImprimante NouvelleImprimante(QPrinter::PrinterMode mode) { return TImprimante(Impression().Cree(mode)); }

int ResolutionImprimante(const QPrinter& printer) { return Impression().Resolution(printer); }

QRectF ZoneImprimable(const QPrinter& printer) { return Impression().ZoneImprimable(printer); }

QString FichierImprimante(const QPrinter& printer) { return Impression().Fichier(printer); }

QString NomImprimante(const QPrinter& printer) { return Impression().Nom(printer); }

void NommeDocumentImprime(QPrinter& printer, const QString& nom) { Impression().NommeDocument(printer, nom); }

// QDialog's virtual destructor lets the default deleter end it, unlike a printer, which needs
// FinImprimante.
std::unique_ptr<QDialog> NouveauDialogueImpression(QPrinter& printer, QWidget* parent) {
  return std::unique_ptr<QDialog>(Impression().DialogueImpression(printer, parent));
}

std::unique_ptr<QDialog> NouveauDialogueMiseEnPage(QPrinter& printer, QWidget* parent) {
  return std::unique_ptr<QDialog>(Impression().DialogueMiseEnPage(printer, parent));
}

}  // namespace quillmap
