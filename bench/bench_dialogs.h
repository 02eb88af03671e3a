#pragma once
// The answers of a benchmark: nobody sits before it, so every question the
// window asks through the dialog service is answered at once, as the command
// line answers its hooks, and nothing waits for a person. Each message box
// answered is written on stderr (bench_answers.h).

#include <QDialog>
#include <QMessageBox>
#include <QString>
#include <optional>

#include "bench_answers.h"
#include "ui/dialog_service.h"

namespace quillmap::bench {

// Installed for the life of the object.
class TReponsesScriptees : public DialogService {
 public:
  TReponsesScriptees() : precedent_(InstallDialogs(this)) {}
  ~TReponsesScriptees() override { InstallDialogs(precedent_); }
  TReponsesScriptees(const TReponsesScriptees&) = delete;
  TReponsesScriptees& operator=(const TReponsesScriptees&) = delete;

  // Files, colours, input: cancelled. Nothing is printed.
  std::optional<QString> OuvreFichier(QWidget*, const FileDialogSpec&) override { return std::nullopt; }
  std::optional<QString> SauveFichier(QWidget*, const FileDialogSpec&) override { return std::nullopt; }
  bool Imprime(QWidget*, QPrinter&) override { return false; }
  bool RegleImprimante(QWidget*, QPrinter&) override { return false; }
  std::optional<QColor> Couleur(QWidget*, const QColor&) override { return std::nullopt; }
  std::optional<QString> Saisie(QWidget*, const QString&, const QString&, const QString&) override {
    return std::nullopt;
  }
  // The answer that lets the work go on: the first of OK, Yes, No, Cancel
  // offered, as the command line's hooks answer OK.
  QMessageBox::StandardButton Message(QWidget*, QMessageBox::Icon, const QString&, const QString& texte,
                                      QMessageBox::StandardButtons boutons, bool) override {
    QMessageBox::StandardButton reponse = QMessageBox::NoButton;
    for (auto b : {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}) {
      if (boutons.testFlag(b)) {
        reponse = b;
        break;
      }
    }
    EcritReponse(texte, reponse);
    return reponse;
  }
  // Our own windows are closed at once, as Escape closes them.
  int Execute(QDialog&) override { return QDialog::Rejected; }
  bool OuvreUrl(const QUrl&) override { return false; }

 private:
  DialogService* precedent_;
};

}  // namespace quillmap::bench
