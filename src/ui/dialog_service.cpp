#include "ui/dialog_service.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>
#include <memory>

#include "ui/app_state.h"
#include "ui/diagram_window.h"

namespace quillmap {

namespace {

QtDialogService& ServiceQt() {
  static QtDialogService s;
  return s;
}

DialogService* g_service = nullptr;

QFileDialog* PrepareDialogue(QWidget* parent, const FileDialogSpec& spec, QFileDialog::AcceptMode mode) {
  auto* d = new QFileDialog(parent, spec.Titre);
  d->setAcceptMode(mode);
  d->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  QStringList filtres = FiltresQt(spec.Filtre);
  d->setNameFilters(filtres);
  if (spec.IndexFiltre >= 1 && spec.IndexFiltre <= filtres.size()) d->selectNameFilter(filtres[spec.IndexFiltre - 1]);
  if (!spec.ExtensionParDefaut.isEmpty()) d->setDefaultSuffix(spec.ExtensionParDefaut);
  d->setOption(QFileDialog::DontConfirmOverwrite, !spec.ConfirmeEcrasement);
  if (!spec.NomFichier.isEmpty()) {
    QFileInfo info(spec.NomFichier);
    if (info.isAbsolute()) d->setDirectory(info.absolutePath());
    d->selectFile(info.fileName());
  }
  return d;
}

std::optional<QString> Choix(QFileDialog* d, const FileDialogSpec& spec) {
  std::unique_ptr<QFileDialog> garde(d);
  for (;;) {
    if (d->exec() != QDialog::Accepted || d->selectedFiles().isEmpty()) return std::nullopt;
    QString f = d->selectedFiles().first();
    if (spec.CheminDoitExister && !QFileInfo(f).absoluteDir().exists()) {
      Dialogs().Message(d, QMessageBox::Warning, d->windowTitle(),
                        QStringLiteral("The folder of %1 does not exist.").arg(f), QMessageBox::Ok);
      continue;
    }
    return f;
  }
}

}  // namespace

DialogService& Dialogs() { return g_service != nullptr ? *g_service : ServiceQt(); }

DialogService* InstallDialogs(DialogService* s) {
  DialogService* previous = g_service;
  g_service = s;
  return previous;
}

QWidget* FenetreActive() {
  if (QWidget* w = QApplication::activeModalWidget()) return w;
  if (QWidget* w = QApplication::activeWindow()) return w;
  return fQuillmap;
}

QStringList FiltresQt(const QString& filtre) {
  QStringList out;
  const QStringList parts = filtre.split(QLatin1Char('|'));
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QStringList motifs;
    // Linux names keep their letter case: offer both spellings of each pattern.
    for (const QString& m : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      QString t = m.trimmed();
      motifs << t;
      if (t != QLatin1String("*.*")) {
        if (t.toLower() != t) motifs << t.toLower();
        if (t.toUpper() != t) motifs << t.toUpper();
      } else {
        motifs.last() = QStringLiteral("*");
      }
    }
    motifs.removeDuplicates();
    out << QStringLiteral("%1 (%2)").arg(parts[i].trimmed(), motifs.join(QLatin1Char(' ')));
  }
  return out;
}

std::optional<QString> QtDialogService::OuvreFichier(QWidget* parent, const FileDialogSpec& spec) {
  return Choix(PrepareDialogue(parent, spec, QFileDialog::AcceptOpen), spec);
}

std::optional<QString> QtDialogService::SauveFichier(QWidget* parent, const FileDialogSpec& spec) {
  return Choix(PrepareDialogue(parent, spec, QFileDialog::AcceptSave), spec);
}

bool QtDialogService::Imprime(QWidget* parent, QPrinter& printer) {
  QPrintDialog d(&printer, parent);
  return d.exec() == QDialog::Accepted;
}

bool QtDialogService::RegleImprimante(QWidget* parent, QPrinter& printer) {
  QPageSetupDialog d(&printer, parent);
  return d.exec() == QDialog::Accepted;
}

std::optional<QColor> QtDialogService::Couleur(QWidget* parent, const QColor& initiale) {
  QColor c = QColorDialog::getColor(initiale, parent);
  if (!c.isValid()) return std::nullopt;
  return c;
}

std::optional<QString> QtDialogService::Saisie(QWidget* parent, const QString& titre, const QString& invite,
                                               const QString& proposition) {
  bool ok = false;
  QString t = QInputDialog::getText(parent, titre, invite, QLineEdit::Normal, proposition, &ok);
  if (!ok) return std::nullopt;
  return t;
}

QMessageBox::StandardButton QtDialogService::Message(QWidget* parent, QMessageBox::Icon icone, const QString& titre,
                                                     const QString& texte, QMessageBox::StandardButtons boutons,
                                                     bool bip) {
  if (bip) QApplication::beep();
  QMessageBox box(icone, titre, texte, boutons, parent);
  box.exec();
  auto b = box.standardButton(box.clickedButton());
  if (b == QMessageBox::NoButton) b = boutons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::No;
  return b;
}

int QtDialogService::Execute(QDialog& fenetre) { return fenetre.exec(); }

bool QtDialogService::OuvreUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

}  // namespace quillmap
