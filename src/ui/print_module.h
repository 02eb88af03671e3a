#pragma once
// Qt's print support in a module of its own (platform/module.h), loaded at
// the first print or printer setup. libQt6PrintSupport is one more shared
// object for the dynamic loader to map and bind at every start (about 0.3
// ms, a tenth of the loader's work), and a run that never prints needs
// none of it; through it a printer brings up the system's print service
// (CUPS).
//
// The program's printers are QPrinter objects all the same, made and ended
// by the module: a QPainter paints on one, and what a QPrinter does through
// its virtual functions (its paint engine, a new page, its page layout and
// orientation) needs no link with the library. Those are called through its
// base classes (QPagedPaintDevice): a sanitizer's check of the dynamic type
// names the class of the call, and QPrinter's type information is the
// library's. What is asked of a printer by name goes through the functions
// below, each of which loads the module at its first call and throws
// ModuleError when it cannot be loaded.

#include <QPrinter>
#include <QRectF>
#include <QString>
#include <memory>

class QDialog;
class QWidget;

namespace quillmap {

inline constexpr const char* kModuleImpression = "quillmap-print";

// The module's table of functions.
struct TableImpression {
  QPrinter* (*Cree)(QPrinter::PrinterMode mode);
  void (*Detruit)(QPrinter* printer);
  int (*Resolution)(const QPrinter& printer);
  QRectF (*ZoneImprimable)(const QPrinter& printer);
  QString (*Fichier)(const QPrinter& printer);
  QString (*Nom)(const QPrinter& printer);
  void (*NommeDocument)(QPrinter& printer, const QString& nom);
  QDialog* (*DialogueImpression)(QPrinter& printer, QWidget* parent);
  QDialog* (*DialogueMiseEnPage)(QPrinter& printer, QWidget* parent);
};

// A printer the module made, which it ends.
struct FinImprimante {
  void operator()(QPrinter* printer) const;
};
using TImprimante = std::unique_ptr<QPrinter, FinImprimante>;

TImprimante NouvelleImprimante(QPrinter::PrinterMode mode = QPrinter::ScreenResolution);
// Its resolution (dots per inch); its printable area in device pixels.
int ResolutionImprimante(const QPrinter& printer);
QRectF ZoneImprimable(const QPrinter& printer);
// The file it prints to (PDF), empty for a real printer; the printer's name.
QString FichierImprimante(const QPrinter& printer);
QString NomImprimante(const QPrinter& printer);
// The name the print service shows for the job.
void NommeDocumentImprime(QPrinter& printer, const QString& nom);
// Qt's print and page setup dialogs on printer, owned by the caller; on
// acceptance they apply the user's choices to printer.
std::unique_ptr<QDialog> NouveauDialogueImpression(QPrinter& printer, QWidget* parent);
std::unique_ptr<QDialog> NouveauDialogueMiseEnPage(QPrinter& printer, QWidget* parent);

}  // namespace quillmap
