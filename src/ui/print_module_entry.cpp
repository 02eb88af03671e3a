// The print module (print_module.h): the one part of the program that links
// Qt's print support.

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <cstring>

#include "platform/module.h"
#include "ui/print_module.h"

namespace quillmap {
namespace {

// Entries are matched by position, so their order must follow TableImpression's members: Fichier
// and Nom share a signature, as do both dialogs, and a swap would still compile. The dialog
// lambdas spell out QDialog* because function pointers do not convert between return types.
const TableImpression kTable = {
    [](QPrinter::PrinterMode mode) { return new QPrinter(mode); },
    [](QPrinter* printer) { delete printer; },
    [](const QPrinter& printer) { return printer.resolution(); },
    [](const QPrinter& printer) { return printer.pageRect(QPrinter::DevicePixel); },
    [](const QPrinter& printer) { return printer.outputFileName(); },
    [](const QPrinter& printer) { return printer.printerName(); },
    [](QPrinter& printer, const QString& nom) { printer.setDocName(nom); },
    [](QPrinter& printer, QWidget* parent) -> QDialog* { return new QPrintDialog(&printer, parent); },
    [](QPrinter& printer, QWidget* parent) -> QDialog* { return new QPageSetupDialog(&printer, parent); },
};

}  // namespace
}  // namespace quillmap

// C linkage keeps the symbol unmangled. A version string that differs from VersionModules() gets
// null instead of the table.
extern "C" __attribute__((visibility("default"))) const void* quillmap_module_entry(const char* version) {
  return std::strcmp(version, quillmap::VersionModules()) == 0 ? &quillmap::kTable : nullptr;
}
