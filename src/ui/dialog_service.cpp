#include "ui/dialog_service.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QPrinter>
#include <QWidget>
#include <memory>

#include "ui/app_state.h"
#include "ui/diagram_window.h"
#include "ui/print_module.h"

namespace quillmap {

namespace {

QtDialogService& ServiceQt() {
  static QtDialogService s;
  return s;
}

DialogService* g_service = nullptr;

// The welcome window stays above every other window for its five seconds,
// and a warning of the first load comes up in that time: a dialog opened
// under it would leave the program looking frozen. While a window that stays
// on top is visible, a dialog joins that layer for as long as it is up, and
// being the newer and active one it opens above.
class AuPremierPlan {
 public:
  explicit AuPremierPlan(QWidget& dialogue) : dialogue_(dialogue) {
    if (dialogue.windowFlags().testFlag(Qt::WindowStaysOnTopHint)) return;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w != &dialogue && w->isVisible() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
        dialogue.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        pose_ = true;
        return;
      }
    }
  }
  // Our own windows are shown again later: they go back to their layer.
  ~AuPremierPlan() {
    if (pose_) dialogue_.setWindowFlag(Qt::WindowStaysOnTopHint, false);
  }
  AuPremierPlan(const AuPremierPlan&) = delete;
  AuPremierPlan& operator=(const AuPremierPlan&) = delete;

 private:
  QWidget& dialogue_;
  bool pose_ = false;
};

int ExecuteAuPremierPlan(QDialog& dialogue) {
  AuPremierPlan premier_plan(dialogue);
  return dialogue.exec();
}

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
    if (ExecuteAuPremierPlan(*d) != QDialog::Accepted || d->selectedFiles().isEmpty()) return std::nullopt;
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
  return ExecuteAuPremierPlan(*NouveauDialogueImpression(printer, parent)) == QDialog::Accepted;
}

bool QtDialogService::RegleImprimante(QWidget* parent, QPrinter& printer) {
  return ExecuteAuPremierPlan(*NouveauDialogueMiseEnPage(printer, parent)) == QDialog::Accepted;
}

std::optional<QColor> QtDialogService::Couleur(QWidget* parent, const QColor& initiale) {
  QColorDialog d(initiale, parent);
  if (ExecuteAuPremierPlan(d) != QDialog::Accepted || !d.selectedColor().isValid()) return std::nullopt;
  return d.selectedColor();
}

std::optional<QString> QtDialogService::Saisie(QWidget* parent, const QString& titre, const QString& invite,
                                               const QString& proposition) {
  QInputDialog d(parent);
  d.setWindowTitle(titre);
  d.setLabelText(invite);
  d.setTextValue(proposition);
  if (ExecuteAuPremierPlan(d) != QDialog::Accepted) return std::nullopt;
  return d.textValue();
}

QMessageBox::StandardButton QtDialogService::Message(QWidget* parent, QMessageBox::Icon icone, const QString& titre,
                                                     const QString& texte, QMessageBox::StandardButtons boutons,
                                                     bool bip) {
  if (bip) QApplication::beep();
  // A carriage return alone breaks the line, as in the platform's boxes.
  QString lignes = texte;
  lignes.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QMessageBox box(icone, titre, lignes, boutons, parent);
  ExecuteAuPremierPlan(box);
  auto b = box.standardButton(box.clickedButton());
  if (b == QMessageBox::NoButton) b = boutons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::No;
  return b;
}

int QtDialogService::Execute(QDialog& fenetre) { return ExecuteAuPremierPlan(fenetre); }

bool QtDialogService::OuvreUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

}  // namespace quillmap
